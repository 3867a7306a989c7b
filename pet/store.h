#pragma once
// Where the pet lives between runs: its 560-byte record in one file. Loading and saving are
// kept apart from the pet itself, so a pet can be made from a record alone (tests, benchmarks)
// and only the game, which owns the store, touches the disk.
#include <optional>
#include <stdexcept>
#include <string>

#include "base/platform.h"
#include "base/translate.h"
#include "pet/record.h"

namespace pumo {

// The save file exists but cannot be read; it must not be replaced by a new pet.
class SaveFileUnreadable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The name a new pet gets when the player gives none, as the source text marked under the
// context "Pet".
inline constexpr char kDefaultPetName[] = PUMO_TRANSLATABLE("Pet", "ぷも");

// Makes `record` a new pet named `name` (UTF-8, as the window's name dialog returned it; an
// empty name or one that Shift-JIS cannot write gives kDefaultPetName in the player's language,
// through platform.translate, or as it stands where Shift-JIS cannot write that one), born now,
// with the birth values; the dance stage and level and the reserved bytes the birth values leave
// alone keep what the record held. Reads the clock twice.
void MakeNewPet(PumoRecord& record, Platform& platform, const std::string& name);
// MakeNewPet over an empty record; by default the pet gets the default name.
PumoRecord NewPetRecord(Platform& platform, const std::string& name = std::string());

// A loaded record made safe to use: the fly count within the table, the stats within their
// ranges.
void MakeRecordSafe(PumoRecord& record);

struct LoadedPet {
  PumoRecord record{};
  // No record was there: `record` still holds what a short file held (zeros after it), and a
  // new pet is to be made over it with MakeNewPet once the player has named it; the player
  // should see the help once.
  bool isNew = false;
  std::string keptCopy;  // where a short file's bytes were kept, or empty
  // The box that tells where the short file's bytes were kept (ShortFileNotice), for the window
  // to show before it asks the new pet's name.
  std::optional<Notice> notice;
};

// The box that tells the player a short save file at `path` was kept as `kept` and a new pet
// is being made, in the player's language (context "SaveFile").
Notice ShortFileNotice(const std::string& path, const std::string& kept,
                       const Translate& translate = Untranslated);

class PetStore {
 public:
  PetStore(Platform& platform, std::string path);

  const std::string& path() const { return path_; }

  // The record in the file, made safe to use. Without one (no file, or a file shorter than a
  // record) the result says isNew and the caller makes the new pet (MakeNewPet) over what the
  // short file held. A short file that is not empty is first kept under the first free name of
  // "<path>.bak", "<path>.bak.1", "<path>.bak.2", ..., and the result carries the box that says
  // so (ShortFileNotice). Asks the player nothing.
  // Throws SaveFileUnreadable when the file exists but cannot be read, or when a short file's
  // copy cannot be written: the file is then left as it is.
  // Before reading, removes the temporary files that saves of a game killed midway left beside
  // the file and its backup (RemoveLeftoverTemps).
  LoadedPet Load();
  // Load, and a new pet named `newPetName` (by default the default name) where there was no
  // record (its notice is left in the result, unshown).
  LoadedPet LoadOrCreate(const std::string& newPetName = std::string());
  // Writes the record atomically over the file the path names; when that is a symbolic link
  // the file it leads to is replaced and the link stays. The file keeps its permission bits (a
  // new one follows the umask). Returns false and fills error when it could not.
  bool Save(const PumoRecord& record, std::string* error = nullptr);
  // Save, and the box that tells the player when saving starts to fail: once per run of
  // failures, not every minute. The tick hands the box to the window.
  struct Report {
    bool saved = false;
    std::optional<Notice> notice;
  };
  Report SaveReporting(const PumoRecord& record);
  // The save at the end of a run: a failure always comes back as the box to show.
  std::optional<Notice> SaveOnExit(const PumoRecord& record);

 private:
  Notice SaveFailure(const std::string& error) const;

  Platform& platform_;
  std::string path_;
  bool lastSaveFailed_ = false;
};

}  // namespace pumo
