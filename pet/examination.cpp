#include <string>
#include <vector>

#include "pet/pet.h"
#include "pet/reports.h"

namespace pumo {

namespace {

using Block = std::vector<const char*>;

// The percent sign is single-byte in the sick and unhealthy advice and double-byte in the
// moisture advice, as the texts were always written.
const Block kSick = {
    "病気の値が80%を超えると、病気になります。",
    "病気の状態が続くと、体重が急速に減少します。",
    "病気を治すには、良い健康状態を保つことが大切です。",
    "また、ぷもはデリケートな生き物であるため、",
    "寂しさ、怒り、幸せ度といった精神状態の影響も大きいようです。",
    "これらの事に気をつけていれば、病気は数日で自然治癒するはずですす。",
};
const Block kUnhealthy = {
    "健康状態が良くないまま放置しておくと、病気にかかりやすくなります。",
    "健康状態を良くするには、野菜、牛乳など体に良い食事を与えます。",
    "水分は50%前後に保つようにするとよいでしょう。",
};
const Block kUnhappy = {
    "ぷもの幸せ度は、人に遊んでもらえると上がるようです。",
    "ただし、ぷもはデリケートな生き物であるため、",
    "どうしたら幸せになれるのかは一概には言えないようです。",
};
const Block kAngry = {
    "ぷもはあまり乱暴に触られると、怒ってしまうようです。",
    "下から優しく撫でてあげることで、ぷもの怒りは収まります。",
};
const Block kLonely = {
    "ぷもに寂しい思いをさせないためには、まずはこまめな世話が大切です。",
    "少し遊んでやることで、ぷもはすぐに元気を取り戻します。",
};
const Block kTooManyFlies = {
    "ぷもはハエが多すぎると、ストレスで怒ってしまうようです。",
    "ハエは臭いが強いほどたかりやすいようです。",
    "ぷもを触っていると、時々ハエが減ることがあるようです。",
};
const Block kTooFewFlies = {
    "ぷもはハエが少なすぎると、寂しく感じてしまうようです。",
    "ハエは臭いが強いほどたかりやすいようです。",
};
const Block kStrongSmell = {
    "臭いが強いと、ハエがたかりやすくなります。",
    "水分や怒りが大きいと、臭いがつきやすくなるようです。",
    "臭いを和らげるには、果物や魚、特に牛乳を与えます。",
};
const Block kWeakSmell = {
    "臭いが弱いと、ハエがたかりにくくなります。",
    "臭いを強くするには、肉や麺、特にお菓子を与えます。",
};
const Block kTooWet = {
    "健康のためには水分は50％前後が良いとされています。",
    "水分を下げるには、魚や肉、特にお菓子を与えます。",
};
const Block kTooDry = {
    "健康のためには水分は50％前後が良いとされています。",
    "水分を上げるには、麺や果物、特に牛乳を与えます。",
};

int Percent(float value) { return RoundNear(static_cast<double>(value) * 100); }

// The blocks by Advice, in the enum's order.
const Block* const kBlocks[] = {&kSick,      &kUnhealthy,    &kUnhappy,     &kAngry,
                                &kLonely,    &kTooManyFlies, &kTooFewFlies, &kStrongSmell,
                                &kWeakSmell, &kTooWet,       &kTooDry};
static_assert(std::size(kBlocks) == static_cast<std::size_t>(Advice::TooDry) + 1);

std::string PercentText(int percent) { return std::to_string(percent) + "%"; }

}  // namespace

std::string ExaminationQuestion(const std::string& name) {
  return name + "の体を1g採取し、精密な検査を行います。" + "\n" +
         "検査を行うことにより、細かい体調を知ることができます。" + "\n" + "検査を行いますか？";
}

Examination Pet::Examine() {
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
  for (int i = 0; i < static_cast<int>(std::size(rules)); ++i) {
    if (i >= 2 && e.advice.size() >= 2) break;
    if (rules[i].holds) e.advice.push_back(rules[i].advice);
  }
  return e;
}

std::string ExaminationText(const Examination& e) {
  std::string text;
  text += "寂しさ\t" + PercentText(e.lonelinessPercent) + "\n";
  text += "怒り\t" + PercentText(e.angerPercent) + "\n";
  text += "幸せ度\t" + PercentText(e.happinessPercent) + "\n";
  text += "健康\t" + PercentText(e.healthPercent) + "\n";
  text += "病気\t" + PercentText(e.sicknessPercent) + "\n";
  text += "\n";
  text += "臭い\t" + PercentText(e.smellPercent) + "\n";
  text += "水分\t" + PercentText(e.moisturePercent) + "\n";
  text += "ハエ\t" + std::to_string(e.flies) + "匹\n";
  text += "\n";
  text += "アドバイス:";
  for (const Advice advice : e.advice) {
    text += "\n";
    for (const char* line : *kBlocks[static_cast<int>(advice)]) text += std::string("\n") + line;
  }
  if (e.advice.empty()) text += "\n\nアドバイスは特にありません。";
  return text;
}

}  // namespace pumo
