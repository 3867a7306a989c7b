// The observation and examination reports: exact texts, rule priorities and rounding.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/datetime.h"
#include "pet/pet.h"
#include "tests/support/test_platform.h"

namespace pumo {
namespace {

using testing::TestPlatform;

// A new pet named ぷも, born on 2010-03-05 at noon.
class ReportTest : public ::testing::Test {
 protected:
  // pet is bound through MakePet, which uses tp and holder; they are declared before pet and so
  // are built first, and reordering the members would break this.
  ReportTest() : pet(MakePet()) {}

  Pet& MakePet() {
    // The clock is set before the record is made, so the birthday becomes this moment.
    tp.clock = EncodeDateTime(2010, 3, 5, 12, 0, 0);
    // No name is passed, and the reports below show ぷも.
    holder = std::make_unique<Pet>(tp.platform, NewPetRecord(tp.platform));
    return *holder;
  }

  // Copies the record before observing and compares its bytes afterwards, so any write by Observe
  // fails the calling test.
  std::string Observe() {
    const PumoRecord before = pet.rec;
    const std::string text = ObservationText(pet.Observe());
    EXPECT_EQ(std::memcmp(&before, &pet.rec, sizeof before), 0) << "an observation changes nothing";
    return text;
  }

  // The sentence after the last line break.
  std::string Sentence() {
    const std::string text = Observe();
    // If the text held no line break, rfind gives npos and npos + 1 wraps to 0, so the whole text
    // comes back.
    return text.substr(text.rfind('\n') + 1);
  }

  std::string Examine() { return ExaminationText(pet.Examine()); }

  TestPlatform tp;
  std::unique_ptr<Pet> holder;
  Pet& pet;
};

// The weight line fits grams = weight × 200: the new pet's 0.8 gives 160, and the rounding cases
// below give 100 for 0.5 and 247 for 1.2345.
TEST_F(ReportTest, ObservationOfANewPet) {
  EXPECT_EQ(Observe(),
            "名前\tぷも\n"
            "誕生日\t2010年3月5日\n"
            "体重\t160g\n"
            "ハエ\t3匹\n"
            "水分\t50%\n"
            "臭い\t50%\n"
            "\n"
            "ぷもはおなかがすいているようです。");
}

// One row: a label for the failure message, a change to a fresh record, and the status phrase
// expected between ぷもは and the full stop.
struct StatusCase {
  const char* what;
  std::function<void(PumoRecord&)> set;
  const char* status;
};

// Each row sets just enough to reach one rule while a lower rule also holds, so the rows pin down
// the order; rows that set fullness to 1 get past the hunger sentence a new pet shows.
TEST_F(ReportTest, ObservationStatusRulesInOrder) {
  // The dance rows vary the time of lastStep on the day after birth, showing the window runs from
  // 01:00:00.000 inclusive to 02:00:00.000 exclusive.
  const auto at = [](int h, int m, int s, int ms) {
    return EncodeDateTime(2010, 3, 6, h, m, s, ms);
  };
  // clang-format off
  const StatusCase cases[] = {
      {"dance over hunger", [&](PumoRecord& r) { r.lastStep = at(1, 30, 0, 0); r.happiness = 0.9f; r.danceStage = 2; },
       "踊っています"},
      {"dance hour begins at 01:00:00.000", [&](PumoRecord& r) { r.lastStep = at(1, 0, 0, 0); r.happiness = 0.9f; r.danceStage = 2; },
       "踊っています"},
      {"dance hour over at 02:00:00.000", [&](PumoRecord& r) { r.lastStep = at(2, 0, 0, 0); r.happiness = 0.9f; r.danceStage = 2; },
       "おなかがすいているようです"},
      {"no dancing without stage 2", [&](PumoRecord& r) { r.lastStep = at(1, 30, 0, 0); r.happiness = 0.9f; r.danceStage = 1; },
       "おなかがすいているようです"},
      {"dancing wildly", [&](PumoRecord& r) { r.lastStep = at(1, 59, 59, 999); r.happiness = 0.8f; r.anger = 0.9f; r.danceStage = 2; r.danceLevel = 36; },
       "踊り狂っています"},
      {"dance level 35 is not wild", [&](PumoRecord& r) { r.lastStep = at(1, 30, 0, 0); r.happiness = 0.9f; r.anger = 0.9f; r.danceStage = 2; r.danceLevel = 35; },
       "踊っています"},
      {"fullness exactly 0.5 is not hungry", [](PumoRecord& r) { r.fullness = 0.5f; }, "元気です"},
      {"sick over unhealthy", [](PumoRecord& r) { r.fullness = 1; r.sickness = 0.85f; r.health = 0.1f; }, "病気です"},
      {"fever", [](PumoRecord& r) { r.fullness = 1; r.temperature = 38.5f; r.health = 0.1f; }, "熱があるようです"},
      {"38 degrees is no fever", [](PumoRecord& r) { r.fullness = 1; r.temperature = 38; }, "元気です"},
      {"poor health", [](PumoRecord& r) { r.fullness = 1; r.health = 0.1f; r.moisture = 0.9f; }, "健康状態があまりよくないようです"},
      {"soggy", [](PumoRecord& r) { r.fullness = 1; r.moisture = 0.85f; r.smell = 0.9f; }, "ふやけているようです"},
      {"dried out", [](PumoRecord& r) { r.fullness = 1; r.moisture = 0.1f; r.smell = 0.9f; }, "乾燥しているようです"},
      {"smelly", [](PumoRecord& r) { r.fullness = 1; r.smell = 0.9f; r.happiness = 0.1f; }, "臭っているようです"},
      {"crying", [](PumoRecord& r) { r.fullness = 1; r.happiness = 0.1f; }, "泣いています"},
      {"happiness 0.2f lies above 0.2", [](PumoRecord& r) { r.fullness = 1; r.happiness = 0.2f; }, "落ち込んでいるようです"},
      {"depressed over furious", [](PumoRecord& r) { r.fullness = 1; r.happiness = 0.3f; r.anger = 0.9f; }, "落ち込んでいるようです"},
      {"furious", [](PumoRecord& r) { r.fullness = 1; r.anger = 0.9f; r.loneliness = 0.9f; }, "激怒しています"},
      {"angry", [](PumoRecord& r) { r.fullness = 1; r.anger = 0.6f; r.loneliness = 0.9f; }, "怒っているようです"},
      {"lonely", [](PumoRecord& r) { r.fullness = 1; r.loneliness = 0.7f; r.happiness = 0.9f; }, "寂しいようです"},
      {"high spirits at 0.8f, which lies above 0.8", [](PumoRecord& r) { r.fullness = 1; r.happiness = 0.8f; }, "ご機嫌です"},
      {"fine", [](PumoRecord& r) { r.fullness = 1; }, "元気です"},
  };
  // clang-format on
  const PumoRecord fresh = pet.rec;
  for (const StatusCase& c : cases) {
    // The record is reset for every row, so no change leaks from one row into the next.
    pet.rec = fresh;
    c.set(pet.rec);
    EXPECT_EQ(Sentence(), std::string("ぷもは") + c.status + "。") << c.what;
  }
}

// A count goes up only when its fraction lies above half: smell 0.125 gives 12.5 and stays 12%,
// while 0.12501 gives 13%.
TEST_F(ReportTest, ObservationRoundsValuesUpFromAboveHalf) {
  const struct {
    float weight, moisture, smell;
    const char* lines;
    // clang-format off
  } cases[] = {
      {0.5f, 0.5f, 0.125f, "体重\t100g\nハエ\t3匹\n水分\t50%\n臭い\t12%\n"},
      {0.8f, 0.0f, 0.12501f, "体重\t160g\nハエ\t3匹\n水分\t0%\n臭い\t13%\n"},
      {1.2345f, 1.0f, 0.0f, "体重\t247g\nハエ\t3匹\n水分\t100%\n臭い\t0%\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    pet.rec.weight = c.weight;
    pet.rec.moisture = c.moisture;
    pet.rec.smell = c.smell;
    EXPECT_NE(Observe().find(c.lines), std::string::npos) << c.lines;
  }
}

// A birthday that is huge, negative, NaN or infinite gives a zero date rather than failing.
TEST_F(ReportTest, ObservationSurvivesADamagedBirthday) {
  for (double birthday : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()}) {
    pet.rec.birthday = birthday;
    EXPECT_NE(Observe().find("誕生日\t0年0月0日\n"), std::string::npos) << birthday;
  }
}

TEST_F(ReportTest, ExaminationOfANewPetGivesNoAdvice) {
  EXPECT_EQ(Examine(),
            "寂しさ\t0%\n"
            "怒り\t0%\n"
            "幸せ度\t50%\n"
            "健康\t100%\n"
            "病気\t0%\n"
            "\n"
            "臭い\t50%\n"
            "水分\t50%\n"
            "ハエ\t3匹\n"
            "\n"
            "アドバイス:\n"
            "\n"
            "アドバイスは特にありません。");
  EXPECT_EQ(ExaminationQuestion(pet.Name()),
            "ぷもの体を1g採取し、精密な検査を行います。\n"
            "検査を行うことにより、細かい体調を知ることができます。\n"
            "検査を行いますか？");
  EXPECT_STREQ(kObservationCaption, "観察");
  EXPECT_STREQ(kExaminationCaption, "検査");
}

// The advice blocks are compared exactly; each starts with two line breaks, so blocks placed one
// after another sit a blank line apart.
const char* const kSick =
    "\n\n病気の値が80%を超えると、病気になります。\n"
    "病気の状態が続くと、体重が急速に減少します。\n"
    "病気を治すには、良い健康状態を保つことが大切です。\n"
    "また、ぷもはデリケートな生き物であるため、\n"
    "寂しさ、怒り、幸せ度といった精神状態の影響も大きいようです。\n"
    "これらの事に気をつけていれば、病気は数日で自然治癒するはずですす。";
const char* const kUnhealthy =
    "\n\n健康状態が良くないまま放置しておくと、病気にかかりやすくなります。\n"
    "健康状態を良くするには、野菜、牛乳など体に良い食事を与えます。\n"
    "水分は50%前後に保つようにするとよいでしょう。";
const char* const kUnhappy =
    "\n\nぷもの幸せ度は、人に遊んでもらえると上がるようです。\n"
    "ただし、ぷもはデリケートな生き物であるため、\n"
    "どうしたら幸せになれるのかは一概には言えないようです。";
const char* const kTooFewFlies =
    "\n\nぷもはハエが少なすぎると、寂しく感じてしまうようです。\n"
    "ハエは臭いが強いほどたかりやすいようです。";
const char* const kTooWet =
    "\n\n健康のためには水分は50％前後が良いとされています。\n"
    "水分を下げるには、魚や肉、特にお菓子を与えます。";
const char* const kTooDry =
    "\n\n健康のためには水分は50％前後が良いとされています。\n"
    "水分を上げるには、麺や果物、特に牛乳を与えます。";

// One row: a label, a change to a fresh record, and the expected text.
struct AdviceCase {
  const char* what;
  std::function<void(PumoRecord&)> set;
  std::string advice;  // everything after "アドバイス:"
};

// Several blocks can appear in a fixed order: sickness with poor health gives the sick and
// unhealthy blocks whatever happiness, anger or flies say, while health 0.5 falls to the unhappy
// block; 0.65f and 0.35f lie just below 0.65 and 0.35, so smell stays quiet and moisture counts as
// too dry.
TEST_F(ReportTest, ExaminationAdviceFromTheFirstRulesThatHold) {
  // clang-format off
  const AdviceCase cases[] = {
      {"two flies at weight 0.8", [](PumoRecord& r) { r.flyCount = 2; }, kTooFewFlies},
      {"sick and unhealthy, whatever else",
       [](PumoRecord& r) { r.sickness = 0.7f; r.health = 0.2f; r.happiness = 0.1f; r.anger = 0.9f; r.flyCount = 0; },
       std::string(kSick) + kUnhealthy},
      {"sick and unhappy, not angry",
       [](PumoRecord& r) { r.sickness = 0.7f; r.health = 0.5f; r.happiness = 0.2f; r.anger = 0.9f; },
       std::string(kSick) + kUnhappy},
      {"too wet", [](PumoRecord& r) { r.moisture = 0.7f; }, kTooWet},
      {"too dry", [](PumoRecord& r) { r.moisture = 0.3f; }, kTooDry},
      {"six flies at weight 0.8 are too many (5.6)", [](PumoRecord& r) { r.flyCount = 6; r.moisture = 0.3f; },
       std::string("\n\nぷもはハエが多すぎると、ストレスで怒ってしまうようです。\n"
                   "ハエは臭いが強いほどたかりやすいようです。\n"
                   "ぷもを触っていると、時々ハエが減ることがあるようです。") + kTooDry},
      {"0.65f lies below 0.65 and 0.35f below 0.35",
       [](PumoRecord& r) { r.smell = 0.65f; r.moisture = 0.35f; }, kTooDry},
      {"strong smell", [](PumoRecord& r) { r.smell = 0.66f; },
       "\n\n臭いが強いと、ハエがたかりやすくなります。\n"
       "水分や怒りが大きいと、臭いがつきやすくなるようです。\n"
       "臭いを和らげるには、果物や魚、特に牛乳を与えます。"},
  };
  // clang-format on
  const PumoRecord fresh = pet.rec;
  for (const AdviceCase& c : cases) {
    pet.rec = fresh;
    c.set(pet.rec);
    const std::string text = Examine();
    // The ASSERT ends the test on a missing heading before substr is reached with npos.
    const auto heading = text.find("アドバイス:");
    ASSERT_NE(heading, std::string::npos) << c.what;
    EXPECT_EQ(text.substr(heading + std::string("アドバイス:").size()), c.advice) << c.what;
  }
}

// Out-of-range stats are clamped and written back before the text is built: happiness 1.5 shows
// 100% and health -0.5 shows 0%, with 1.0 and 0.0 kept in the record, while 0.125 shows 12% and
// 0.12501 13%.
TEST_F(ReportTest, ExaminationShowsTheValuesAfterClamping) {
  pet.rec.loneliness = 0.125f;
  pet.rec.anger = 0.12501f;
  pet.rec.happiness = 1.5f;
  pet.rec.health = -0.5f;
  pet.rec.sickness = 0.994f;
  pet.rec.smell = 0.005f;
  pet.rec.moisture = 0.995f;
  pet.rec.flyCount = 50;
  const std::string text = Examine();
  EXPECT_EQ(text.substr(0, text.find("\nアドバイス:")),
            "寂しさ\t12%\n怒り\t13%\n幸せ度\t100%\n健康\t0%\n病気\t99%\n\n"
            "臭い\t0%\n水分\t99%\nハエ\t50匹\n");
  EXPECT_EQ(pet.rec.happiness, 1.0f);
  EXPECT_EQ(pet.rec.health, 0.0f);
}

// The values come apart from the text, so another language can word them its own way.
TEST_F(ReportTest, ReportsHandBackWhatTheyChoseAndTheirNumbers) {
  // A fullness of 1 keeps the pet from being hungry, so anger 0.9 decides the condition: Furious.
  pet.rec.fullness = 1;
  pet.rec.anger = 0.9f;
  pet.rec.weight = 1.2345f;
  pet.rec.smell = 0.125f;
  // Observe hands back plain numbers and a Condition: weight 1.2345 gives 247 grams and smell
  // 0.125 gives 12.
  const Observation o = pet.Observe();
  EXPECT_EQ(o.name, "ぷも");
  EXPECT_EQ(o.birthYear, 2010);
  EXPECT_EQ(o.birthMonth, 3);
  EXPECT_EQ(o.birthDay, 5);
  EXPECT_EQ(o.weightGrams, 247);
  EXPECT_EQ(o.flies, 3);
  EXPECT_EQ(o.moisturePercent, 50);
  EXPECT_EQ(o.smellPercent, 12);
  EXPECT_EQ(o.condition, Condition::Furious);

  pet.rec.sickness = 0.7f;
  pet.rec.health = 0.2f;
  pet.rec.happiness = 1.5f;
  // Unlike Observe, Examine changes the record: happiness 1.5 is reported as 100 and stored back
  // as 1.0.
  const Examination e = pet.Examine();
  // Sickness 0.7 with health 0.2 gives the same pair as the sick and unhealthy row in the advice
  // test.
  EXPECT_EQ(e.advice, (std::vector<Advice>{Advice::Sick, Advice::Unhealthy}));
  EXPECT_EQ(e.happinessPercent, 100);
  EXPECT_EQ(e.angerPercent, 90);
  EXPECT_EQ(e.sicknessPercent, 70);
  EXPECT_EQ(e.healthPercent, 20);
  EXPECT_EQ(pet.rec.happiness, 1.0f) << "the examination clamps the stats";
}

// A catalogue of a few entries, keyed by context and source as the window's is: what it lacks
// stays as the source text.
Translate Catalogue(std::map<std::pair<std::string, std::string>, std::string> entries) {
  // The map moves into the closure; a lookup hits only when both context and source match, and a
  // miss returns the source, so untranslated lines stay Japanese.
  return [entries = std::move(entries)](const char* context, const char* source) {
    const auto found = entries.find({context, source});
    return found == entries.end() ? std::string(source) : found->second;
  };
}

// Templates number their values %1, %2 and %3, so a translation can reorder them, as the birthday
// line does from year-month-day to day.month.year.
TEST_F(ReportTest, ATranslationPlacesTheValuesWhereItsTemplatesSay) {
  const Translate english = Catalogue({
      {{"Observation", "誕生日\t%1年%2月%3日"}, "Born\t%3.%2.%1"},
      {{"Observation", "体重\t%1g"}, "Weight\t%1 g"},
      {{"Observation", "%1はおなかがすいているようです。"}, "%1 seems to be hungry."},
      // The same source under another context is another text.
      {{"Examination", "ハエ\t%1匹"}, "Flies\t%1"},
      {{"Examination",
        "%1の体を1g採取し、精密な検査を行います。\n"
        "検査を行うことにより、細かい体調を知ることができます。\n"
        "検査を行いますか？"},
       "Examine %1?\nA 1 g sample of %1 is taken."},
      {{"Examination", "アドバイス:"}, "Advice:"},
      // An advice block is one text, whatever lines it breaks into.
      {{"Examination",
        "ぷもはあまり乱暴に触られると、怒ってしまうようです。\n"
        "下から優しく撫でてあげることで、ぷもの怒りは収まります。"},
       "Handled roughly, it gets angry. Stroke it gently from below."},
  });
  Observation o = pet.Observe();
  // The name contains %2 but comes out literally, so values are filled in once and never scanned
  // again.
  o.name = "Mo%2";  // a name is a value, never read as a template
  EXPECT_EQ(ObservationText(o, english),
            "名前\tMo%2\n"
            "Born\t5.3.2010\n"
            "Weight\t160 g\n"
            "ハエ\t3匹\n"
            "水分\t50%\n"
            "臭い\t50%\n"
            "\n"
            "Mo%2 seems to be hungry.");
  // %1 appears twice in the English template and both places are filled.
  EXPECT_EQ(ExaminationQuestion("Mo", english), "Examine Mo?\nA 1 g sample of Mo is taken.");
  // A default Examination gives 0 for every percentage, as the expected text shows; only flies and
  // advice are set.
  Examination e;
  e.flies = 4;
  e.advice = {Advice::Angry};
  // Lines without a catalogue entry stay in the source text, and the Angry block is looked up as
  // one text spanning its two lines.
  EXPECT_EQ(ExaminationText(e, english),
            "寂しさ\t0%\n怒り\t0%\n幸せ度\t0%\n健康\t0%\n病気\t0%\n\n"
            "臭い\t0%\n水分\t0%\nFlies\t4\n\n"
            "Advice:\n\nHandled roughly, it gets angry. Stroke it gently from below.");
}

}  // namespace
}  // namespace pumo
