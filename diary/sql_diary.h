#pragma once
// The game's diary store: a SQLite file written through Qt SQL on a thread of the store's own,
// so that a year of hours handed over by the catch-up costs the UI thread only a queue push.
// That thread owns the only writing connection; it opens the file, sets a damaged diary or the
// previous pet's diary aside, and writes each batch (or a run of batches queued together) in
// one transaction. Nothing here throws or blocks the caller; what goes wrong is dropped and
// reported once through TakeTrouble.
//
// The file: WAL mode; table `samples` keyed by `hour` (the first row of an hour stays), each
// row with its day time `time` and its `utc` seconds worked out when written; table `events`
// (kind, time, utc, value, text); table `days` with each day of life's sample count and the
// sums of the charts' lines (kept with the samples, so a whole life reads a row a day); table
// `meta` holding the pet's `birthday`.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/diary.h"

namespace pumo {

class SqlDiary : public DiaryStore {
 public:
  // Starts the writer thread, which opens the file; returns at once.
  explicit SqlDiary(const DiaryOpening& opening);
  // Writes what is queued, then ends the thread. A writer still busy kStopWaitMs after the call
  // (the hours of decades away, a slow disk) abandons what it is writing: that transaction is
  // rolled back and what is left of the queue dropped, so the game's end, often a logout, never
  // waits on the diary.
  ~SqlDiary() override;
  static constexpr int kStopWaitMs = 1000;
  SqlDiary(const SqlDiary&) = delete;
  SqlDiary& operator=(const SqlDiary&) = delete;

  // Moves the batch into the queue (no copy of its samples) and wakes the writer.
  void Write(DiaryBatch&& batch) override;
  DiaryTrouble TakeTrouble() override;

  // Waits until the file has been opened (or found unusable) and every batch queued so far has
  // been written or dropped; false when timeoutMs passed first. For tests and benchmarks.
  bool WaitWritten(int timeoutMs);

 private:
  class Writer;
  void Run();
  void Raise(DiaryTrouble trouble);

  const DiaryOpening opening_;  // read by the writer thread only, never changed
  // Everything below up to thread_ is shared by the caller's thread and the writer thread and
  // is read or written only under mutex_.
  std::mutex mutex_;
  std::condition_variable wake_;  // the writer: work queued or stop asked
  std::condition_variable done_;  // the waiters: a run of batches finished
  std::vector<DiaryBatch> queue_;
  std::uint64_t queued_ = 0, finished_ = 0;  // batches handed over / written or dropped
  bool opened_ = false, stop_ = false;
  // Set by the destructor once its wait is over; the writer checks it between rows.
  std::atomic<bool> abandon_{false};
  bool renewedRaised_ = false, unavailableRaised_ = false;
  bool renewedPending_ = false, unavailablePending_ = false;
  std::thread thread_;
};

std::unique_ptr<SqlDiary> OpenSqlDiary(const DiaryOpening& opening);

}  // namespace pumo
