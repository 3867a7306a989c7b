// A diary file of any content, as a damaged disk, a crash mid-write or a hand edit could leave
// it: the game's store opens it (setting it aside when it is damaged or another pet's), writes
// a day of samples and a few events and waits for them; then the diary window's reader reads a
// range of it and exports it as CSV. Nothing may crash, hang or leak, whatever the file holds.
//
// Input: 1 byte of controls (bit 0: a new pet; bits 1-2: the range read; bit 3: a log file
// beside it, the rest of the input cut in two), then the file's bytes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/diary.h"
#include "diary/diary_reader.h"
#include "diary/sql_diary.h"
#include "fuzz/fuzz_support.h"

namespace {

using pumo::fuzz::InputReader;

constexpr double kBirthday = 46373.375;  // 2026-12-17 09:00
constexpr long long kBirthdayUtc = 1797465600;

void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void RemoveAll(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm", ".bad", ".bad-wal", ".bad-shm"})
    std::remove((path + suffix).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pumo::fuzz::EnsureApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader input(data, size);
  const std::uint8_t controls = input.Take<std::uint8_t>();
  const std::string folder = pumo::fuzz::ScratchFolder();
  const std::string path = folder + "diary.sqlite";
  RemoveAll(path);
  std::size_t fileSize = input.restSize();
  if (controls & 8) {
    fileSize /= 2;
    WriteBytes(path + "-wal", input.rest() + fileSize, input.restSize() - fileSize);
  }
  WriteBytes(path, input.rest(), fileSize);

  pumo::DiaryOpening opening;
  opening.path = path;
  opening.birthday = kBirthday;
  opening.newPet = controls & 1;
  opening.now = kBirthday + 1;
  {
    auto store = pumo::OpenSqlDiary(opening);
    pumo::DiaryBatch batch;
    for (long long h = 1; h <= 24; ++h) {
      pumo::DiarySample s;
      s.hour = h;
      s.time = kBirthday + h / 24.0;
      s.weight = 100 + h;
      batch.samples.push_back(s);
    }
    pumo::DiaryEvent meal;
    meal.kind = pumo::DiaryEventKind::Meal;
    meal.time = kBirthday + 0.5;
    batch.events.push_back(meal);
    store->Write(std::move(batch));
    store->WaitWritten(30000);
    store->TakeTrouble();
  }
  const auto range = static_cast<pumo::DiaryRange>((controls >> 1) & 3);
  const pumo::DiaryPage page = pumo::ReadDiary(path, range, kBirthdayUtc + 2 * 86400, 50);
  std::string error;
  pumo::ExportDiaryCsv(path, folder + "diary.csv", &error);
  std::remove((folder + "diary.csv").c_str());
  std::remove(pumo::DiaryEventsCsvPath(folder + "diary.csv").c_str());
  // Whatever was set aside with a new pet.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().rfind("diary-", 0) == 0)
      std::filesystem::remove(entry.path());
  return page.points.size() > 1000000;  // never: keeps the read from being optimised away
}
