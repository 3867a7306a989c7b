/*
 * Builds the pet's examination: the question asked before it, a snapshot of the record as whole
 * percents with up to two advice blocks chosen by fixed thresholds, and the report text. Examine
 * first calls ClampStats, which can change the pet, then fills an Examination. ExaminationText
 * turns that value into "label\tvalue" lines in two groups, followed by the chosen blocks looked
 * up through kBlocks, or a no-advice sentence. Every text goes through Translate with the context
 * "Examination" before its %1 is filled.
 */
#include <string>
#include <vector>

#include "base/translate.h"
#include "pet/pet.h"
#include "pet/reports.h"

namespace pumo {

namespace {

// Each advice block is one text of whole sentences, its lines broken where the box shows them,
// so that a translation breaks its own lines. The percent sign is single-byte in the sick and
// unhealthy advice and double-byte in the moisture advice, as the texts were always written.
const char kAdviceSick[] =
    PUMO_TRANSLATABLE("Examination",
                      "病気の値が80%を超えると、病気になります。\n"
                      "病気の状態が続くと、体重が急速に減少します。\n"
                      "病気を治すには、良い健康状態を保つことが大切です。\n"
                      "また、ぷもはデリケートな生き物であるため、\n"
                      "寂しさ、怒り、幸せ度といった精神状態の影響も大きいようです。\n"
                      "これらの事に気をつけていれば、病気は数日で自然治癒するはずですす。");
const char kAdviceUnhealthy[] =
    PUMO_TRANSLATABLE("Examination",
                      "健康状態が良くないまま放置しておくと、病気にかかりやすくなります。\n"
                      "健康状態を良くするには、野菜、牛乳など体に良い食事を与えます。\n"
                      "水分は50%前後に保つようにするとよいでしょう。");
const char kAdviceUnhappy[] =
    PUMO_TRANSLATABLE("Examination",
                      "ぷもの幸せ度は、人に遊んでもらえると上がるようです。\n"
                      "ただし、ぷもはデリケートな生き物であるため、\n"
                      "どうしたら幸せになれるのかは一概には言えないようです。");
const char kAdviceAngry[] =
    PUMO_TRANSLATABLE("Examination",
                      "ぷもはあまり乱暴に触られると、怒ってしまうようです。\n"
                      "下から優しく撫でてあげることで、ぷもの怒りは収まります。");
const char kAdviceLonely[] =
    PUMO_TRANSLATABLE("Examination",
                      "ぷもに寂しい思いをさせないためには、まずはこまめな世話が大切です。\n"
                      "少し遊んでやることで、ぷもはすぐに元気を取り戻します。");
const char kAdviceTooManyFlies[] =
    PUMO_TRANSLATABLE("Examination",
                      "ぷもはハエが多すぎると、ストレスで怒ってしまうようです。\n"
                      "ハエは臭いが強いほどたかりやすいようです。\n"
                      "ぷもを触っていると、時々ハエが減ることがあるようです。");
const char kAdviceTooFewFlies[] =
    PUMO_TRANSLATABLE("Examination",
                      "ぷもはハエが少なすぎると、寂しく感じてしまうようです。\n"
                      "ハエは臭いが強いほどたかりやすいようです。");
const char kAdviceStrongSmell[] =
    PUMO_TRANSLATABLE("Examination",
                      "臭いが強いと、ハエがたかりやすくなります。\n"
                      "水分や怒りが大きいと、臭いがつきやすくなるようです。\n"
                      "臭いを和らげるには、果物や魚、特に牛乳を与えます。");
const char kAdviceWeakSmell[] =
    PUMO_TRANSLATABLE("Examination",
                      "臭いが弱いと、ハエがたかりにくくなります。\n"
                      "臭いを強くするには、肉や麺、特にお菓子を与えます。");
const char kAdviceTooWet[] =
    PUMO_TRANSLATABLE("Examination",
                      "健康のためには水分は50％前後が良いとされています。\n"
                      "水分を下げるには、魚や肉、特にお菓子を与えます。");
const char kAdviceTooDry[] =
    PUMO_TRANSLATABLE("Examination",
                      "健康のためには水分は50％前後が良いとされています。\n"
                      "水分を上げるには、麺や果物、特に牛乳を与えます。");

// Rounds to the nearest whole percent; for example, 0.372 becomes 37.2 and then 37. Nothing is
// clamped here, so Examine must call ClampStats before using it.
int Percent(float value) { return RoundNear(static_cast<double>(value) * 100); }

// The blocks by Advice, in the enum's order.
const char* const kBlocks[] = {kAdviceSick,        kAdviceUnhealthy,   kAdviceUnhappy,
                               kAdviceAngry,       kAdviceLonely,      kAdviceTooManyFlies,
                               kAdviceTooFewFlies, kAdviceStrongSmell, kAdviceWeakSmell,
                               kAdviceTooWet,      kAdviceTooDry};
// ExaminationText indexes this table by the Advice value's integer. Each value from 0 through
// TooDry therefore needs its block in the same position, and a new value placed before TooDry must
// come with its block.
static_assert(std::size(kBlocks) == static_cast<std::size_t>(Advice::TooDry) + 1);

// Asked of the player before the examination of the pet named %1.
const char kQuestion[] =
    PUMO_TRANSLATABLE("Examination",
                      "%1の体を1g採取し、精密な検査を行います。\n"
                      "検査を行うことにより、細かい体調を知ることができます。\n"
                      "検査を行いますか？");

}  // namespace

std::string ExaminationQuestion(const std::string& name, const Translate& translate) {
  // The text is translated before the name is filled in, so a translation can move %1 wherever its
  // grammar needs the name.
  return FillTemplate(translate("Examination", kQuestion), {name});
}

Examination Pet::Examine() {
  // Runs before any field is read, so the percents and every rule below see the same values.
  ClampStats();
  const PumoRecord& r = rec;
  Examination e;
  e.lonelinessPercent = Percent(r.loneliness);
  e.angerPercent = Percent(r.anger);
  e.happinessPercent = Percent(r.happiness);
  e.healthPercent = Percent(r.health);
  e.sicknessPercent = Percent(r.sickness);
  e.smellPercent = Percent(r.smell);
  e.moisturePercent = Percent(r.moisture);
  // The fly count is shown as a raw count, not as a percent.
  e.flies = r.flyCount;

  // The first two rules are always tried; each later one only while fewer than two blocks
  // have been given, so at most two appear.
  const double weight = r.weight;
  const struct {
    bool holds;
    Advice advice;
  } rules[] = {
      {static_cast<double>(r.sickness) > 0.65, Advice::Sick},
      {static_cast<double>(r.health) < 0.35, Advice::Unhealthy},
      {static_cast<double>(r.happiness) < 0.35, Advice::Unhappy},
      {static_cast<double>(r.anger) > 0.65, Advice::Angry},
      {static_cast<double>(r.loneliness) > 0.65, Advice::Lonely},
      {r.flyCount > 7 * weight, Advice::TooManyFlies},
      {r.flyCount < 3 * weight, Advice::TooFewFlies},
      {static_cast<double>(r.smell) > 0.65, Advice::StrongSmell},
      {static_cast<double>(r.smell) < 0.35, Advice::WeakSmell},
      {static_cast<double>(r.moisture) > 0.65, Advice::TooWet},
      {static_cast<double>(r.moisture) < 0.35, Advice::TooDry},
  };
  // Worked example: with sickness 0.7, happiness 0.2 and anger 0.9, Sick is added, Unhealthy
  // fails, and Unhappy is added at index 2. At index 3 the list already holds two blocks, so the
  // loop stops and Angry is never given.
  for (int i = 0; i < static_cast<int>(std::size(rules)); ++i) {
    if (i >= 2 && e.advice.size() >= 2) break;
    if (rules[i].holds) e.advice.push_back(rules[i].advice);
  }
  return e;
}

std::string ExaminationText(const Examination& e, const Translate& translate) {
  const auto lookUp = [&translate](const char* source) { return translate("Examination", source); };
  const auto line = [&lookUp](const char* pattern, int value) {
    return FillTemplate(lookUp(pattern), {std::to_string(value)}) + "\n";
  };
  std::string text;
  text += line(PUMO_TRANSLATABLE("Examination", "寂しさ\t%1%"), e.lonelinessPercent);
  text += line(PUMO_TRANSLATABLE("Examination", "怒り\t%1%"), e.angerPercent);
  text += line(PUMO_TRANSLATABLE("Examination", "幸せ度\t%1%"), e.happinessPercent);
  text += line(PUMO_TRANSLATABLE("Examination", "健康\t%1%"), e.healthPercent);
  text += line(PUMO_TRANSLATABLE("Examination", "病気\t%1%"), e.sicknessPercent);
  // A blank line separates the mood group from the smell, moisture and flies group, and another
  // separates that group from the advice.
  text += "\n";
  text += line(PUMO_TRANSLATABLE("Examination", "臭い\t%1%"), e.smellPercent);
  text += line(PUMO_TRANSLATABLE("Examination", "水分\t%1%"), e.moisturePercent);
  text += line(PUMO_TRANSLATABLE("Examination", "ハエ\t%1匹"), e.flies);
  text += "\n";
  text += lookUp(PUMO_TRANSLATABLE("Examination", "アドバイス:"));
  // Each block is preceded by an empty line and keeps its own line breaks. It is shown in the
  // order the rules were tried.
  for (const Advice advice : e.advice) text += "\n\n" + lookUp(kBlocks[static_cast<int>(advice)]);
  // Shown only when no rule gave a block, so the advice heading is never left empty.
  if (e.advice.empty())
    text += "\n\n" + lookUp(PUMO_TRANSLATABLE("Examination", "アドバイスは特にありません。"));
  return text;
}

}  // namespace pumo
