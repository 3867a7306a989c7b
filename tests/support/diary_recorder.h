#pragma once
// A diary store that keeps what the game hands it in memory, for tests that check what the game
// writes in its diary without a database (which has tests of its own).
#include <deque>
#include <utility>
#include <vector>

#include "base/diary.h"

namespace pumo::testing {

struct DiaryRecorder {
  std::vector<DiaryOpening> openings;
  std::vector<DiaryBatch> batches;
  std::deque<DiaryTrouble> troubles;

  std::vector<long long> Hours() const {
    std::vector<long long> out;
    for (const DiaryBatch& b : batches)
      for (const DiarySample& s : b.samples) out.push_back(s.hour);
    return out;
  }
  std::vector<DiaryEvent> Events() const {
    std::vector<DiaryEvent> out;
    for (const DiaryBatch& b : batches) out.insert(out.end(), b.events.begin(), b.events.end());
    return out;
  }
};

class RecordingStore : public DiaryStore {
 public:
  explicit RecordingStore(DiaryRecorder& recorder) : recorder_(recorder) {}
  void Write(DiaryBatch&& batch) override { recorder_.batches.push_back(std::move(batch)); }
  DiaryTrouble TakeTrouble() override {
    if (recorder_.troubles.empty()) return DiaryTrouble::None;
    const DiaryTrouble t = recorder_.troubles.front();
    recorder_.troubles.pop_front();
    return t;
  }

 private:
  DiaryRecorder& recorder_;
};

}  // namespace pumo::testing
