// Loading and saving the pet's record. A file that exists but cannot be read stops the game
// rather than being replaced: it may be the player's only copy of the pet.
#include "pet/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/translate.h"
#include "pet/pet.h"
#include "pet/safe_file.h"
#include "pet/sjis.h"

namespace pumo {

namespace {

std::string ErrorText(int error) { return std::strerror(error); }

// Reads up to `size` bytes, retrying short reads; -1 on an I/O error.
long ReadFully(int fd, void* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

// The first of "<path>.bak", "<path>.bak.1", "<path>.bak.2", ... that names nothing yet, so a
// second short file never replaces what the first one left.
std::string FreeBackupName(const std::string& path) {
  std::string name = path + ".bak";
  struct stat st {};
  for (int n = 1; ::lstat(name.c_str(), &st) == 0; ++n) name = path + ".bak." + std::to_string(n);
  return name;
}

}  // namespace

void MakeNewPet(PumoRecord& rec, Platform& platform, const std::string& name) {
  std::string bytes = Utf8ToCp932(name).value_or(std::string());
  // The default name in the player's language, or the game's own where the record cannot hold
  // that one.
  if (bytes.empty())
    bytes = Utf8ToCp932(platform.translate("Pet", kDefaultPetName)).value_or(std::string());
  if (bytes.empty()) bytes = *Utf8ToCp932(kDefaultPetName);
  std::memset(rec.name, 0, sizeof rec.name);
  std::memcpy(rec.name, bytes.data(), std::min(bytes.size(), sizeof rec.name));

  rec.birthday = platform.now();
  rec.lastStep = platform.now();
  rec.reserved48 = 0;
  rec.healthDeclining = 0;
  rec.restStretch = 0;
  rec.moistureRate = 0;
  rec.moistureSteps = 0;
  rec.targetColour = 0x00001080;
  rec.healthRate = 0;
  rec.healthSteps = 0;
  rec.smellRate = 0;
  rec.smellSteps = 0;
  rec.moisture = 0.5f;
  rec.bodyColour = 0x00002080;
  rec.health = 1.0f;
  rec.smell = 0.5f;
  rec.fullness = 0.0f;
  rec.weight = 0.8f;
  rec.sickness = 0.0f;
  rec.happiness = 0.5f;
  rec.loneliness = 0.0f;
  rec.anger = 0.0f;
  rec.temperature = 36.0f;
  rec.flyCount = 3;
  std::memset(rec.voicePatterns, 0, sizeof rec.voicePatterns);
  std::memset(rec.reserved412, 0, 144);
}

PumoRecord NewPetRecord(Platform& platform, const std::string& name) {
  PumoRecord record{};
  MakeNewPet(record, platform, name);
  return record;
}

void MakeRecordSafe(PumoRecord& rec) {
  // A damaged record must not break the drawing and life code before the first clamp.
  if (rec.flyCount < 0) rec.flyCount = 0;
  if (rec.flyCount > 50) rec.flyCount = 50;
  ClampStats(rec);
}

Notice ShortFileNotice(const std::string& path, const std::string& kept, const Translate& lookUp) {
  // %1 is the save file, %2 the name its bytes were kept under.
  const char* const text =
      PUMO_TRANSLATABLE("SaveFile",
                        "ぷものセーブファイルが途中までしかなく、読み込めませんでした。\n%1\n\n"
                        "ファイルの中身は次の名前で残しました。\n%2\n\n"
                        "新しいぷもを作ります。");
  return {FillTemplate(lookUp("SaveFile", text), {path, kept}),
          lookUp("SaveFile", PUMO_TRANSLATABLE("SaveFile", "セーブファイル"))};
}

PetStore::PetStore(Platform& platform, std::string path)
    : platform_(platform), path_(std::move(path)) {}

LoadedPet PetStore::LoadOrCreate(const std::string& newPetName) {
  LoadedPet loaded = Load();
  if (loaded.isNew) MakeNewPet(loaded.record, platform_, newPetName);
  return loaded;
}

LoadedPet PetStore::Load() {
  // A game killed while it saved (kill -9, a crash, the power cut) leaves the temporary file of
  // that save behind; nothing else would ever remove it, and every such death would add one.
  // The new file or the old one is whole either way, so the leftovers hold nothing to keep.
  RemoveLeftoverTemps(path_);
  RemoveLeftoverTemps(path_ + ".bak");
  LoadedPet loaded;
  PumoRecord& rec = loaded.record;
  long got = 0;
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) throw SaveFileUnreadable(path_ + ": " + ErrorText(errno));
  } else {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
      ::close(fd);
      throw SaveFileUnreadable(path_ + ": " + ErrorText(EISDIR));
    }
    got = ReadFully(fd, &rec, sizeof rec);
    const int saved = errno;
    ::close(fd);
    if (got < 0) throw SaveFileUnreadable(path_ + ": " + ErrorText(saved));
  }

  if (got == static_cast<long>(sizeof rec)) {
    MakeRecordSafe(rec);
    return loaded;
  }

  if (got > 0) {
    // A short file is not a pet, but it may be what is left of one: keep it, and have the
    // player told before the new pet's name is asked, so the old one is not lost without a word.
    // Where no copy can be kept, the file stays as it is and the game does not start.
    const std::string kept = FreeBackupName(path_);
    const WriteResult copy = ReplaceFile(kept, &rec, static_cast<std::size_t>(got));
    if (!copy.ok())
      throw SaveFileUnreadable(path_ + ": " + WriteFailureReason(copy.error, platform_.translate) +
                               " (" + kept + ")");
    loaded.keptCopy = kept;
    loaded.notice = ShortFileNotice(path_, kept, platform_.translate);
  }
  loaded.isNew = true;
  return loaded;
}

bool PetStore::Save(const PumoRecord& record, std::string* error) {
  const WriteResult result = ReplaceFile(path_, &record, sizeof record);
  if (!result.ok() && error) *error = WriteFailureReason(result.error, platform_.translate);
  return result.ok();
}

Notice PetStore::SaveFailure(const std::string& error) const {
  const Translate& lookUp = platform_.translate;
  // %1 is the save file, %2 why it could not be written.
  const char* const text = PUMO_TRANSLATABLE("SaveFile", "ぷもを保存できませんでした。\n%1\n%2");
  return {FillTemplate(lookUp("SaveFile", text), {path_, error}),
          lookUp("SaveFile", PUMO_TRANSLATABLE("SaveFile", "保存"))};
}

PetStore::Report PetStore::SaveReporting(const PumoRecord& record) {
  std::string error;
  Report report;
  report.saved = Save(record, &error);
  // Tell the player once when saving starts failing, not every minute.
  if (!report.saved && !lastSaveFailed_) report.notice = SaveFailure(error);
  lastSaveFailed_ = !report.saved;
  return report;
}

std::optional<Notice> PetStore::SaveOnExit(const PumoRecord& record) {
  std::string error;
  if (Save(record, &error)) return std::nullopt;
  return SaveFailure(error);
}

}  // namespace pumo
