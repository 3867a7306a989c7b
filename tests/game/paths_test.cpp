// Where the pet lives: decided by the program's layout, with a pet (and its diary) beside a
// read-only portable program carried over to the user's XDG folders.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>

#include "game/paths.h"
#include "pet/pet.h"
#include "tests/pet/pet_fixture.h"
#include "tests/support/test_platform.h"

namespace pumo {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempFolder;
using testing::TestPlatform;
using testing::UmaskScope;
using testing::WriteFile;

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

using testing::Entries;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// A program folder under a fresh root, with the XDG folders and HOME pointing into it too.
class FoldersTest : public ::testing::Test {
 protected:
  FoldersTest() { fs::create_directories(program); }

  // Makes the layout of an installed program: ../share/pumo/ beside its folder.
  void Install() { fs::create_directories(base + "prefix/share/pumo"); }
  // A check that answers for the program's folder as told and fails any other question.
  WritableCheck ProgramWritable(bool writable) {
    return [this, writable](const std::string& folder) {
      EXPECT_EQ(folder, program);
      return writable;
    };
  }

  TempFolder root;
  // Resolved, so that names the game canonicalises compare equal.
  const std::string base = fs::canonical(root.path()).string() + "/";
  const std::string program = base + "prefix/bin/";
  const std::string xdgData = base + "xdg-data/pumo/";
  const std::string xdgConfig = base + "xdg-config/pumo/";
  ScopedEnv dataHome{"XDG_DATA_HOME", base + "xdg-data"};
  ScopedEnv configHome{"XDG_CONFIG_HOME", base + "xdg-config"};
  ScopedEnv home{"HOME", base + "home"};
};

struct LayoutCase {
  const char* name;
  bool installed;
  bool programWritable;
  bool keptBesideProgram;  // else in the XDG folders
  bool petCopied;          // the pet beside the program reaches the XDG data folder
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class LayoutTest : public FoldersTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, DecidesEveryFolderAndCopiesOnlyForAReadOnlyPortableProgram) {
  const LayoutCase& c = GetParam();
  if (c.installed) Install();
  WriteFile(program + "pumo.dat", std::string(560, 'P'));
  WriteFile(program + "setting.ini", "[Video]\n");

  const Folders f = ResolveFolders(program, ProgramWritable(c.programWritable));

  EXPECT_EQ(f.program, program);
  EXPECT_EQ(f.resources, c.installed ? base + "prefix/share/pumo/" : program);
  EXPECT_EQ(f.data, c.keptBesideProgram ? program : xdgData);
  EXPECT_EQ(f.config, c.keptBesideProgram ? program : xdgConfig);
  if (!c.keptBesideProgram) {
    EXPECT_TRUE(fs::is_directory(xdgData));
    EXPECT_TRUE(fs::is_directory(xdgConfig));
  }
  EXPECT_EQ(fs::exists(xdgData + "pumo.dat"), c.petCopied);
  EXPECT_EQ(fs::exists(xdgConfig + "setting.ini"), c.petCopied);
  if (c.petCopied) {
    EXPECT_EQ(ReadFile(xdgData + "pumo.dat"), std::string(560, 'P'));
    EXPECT_EQ(ReadFile(xdgConfig + "setting.ini"), "[Video]\n");
    // Nothing half-made is left behind.
    EXPECT_EQ(Entries(xdgData), std::set<std::string>{"pumo.dat"});
    EXPECT_EQ(Entries(xdgConfig), std::set<std::string>{"setting.ini"});
  }
  EXPECT_EQ(ReadFile(program + "pumo.dat"), std::string(560, 'P'));
  EXPECT_EQ(Entries(program), (std::set<std::string>{"pumo.dat", "setting.ini"}));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutTest,
    ::testing::Values(LayoutCase{"PortableWritable", false, true, true, false},
                      LayoutCase{"PortableReadOnly", false, false, false, true},
                      LayoutCase{"InstalledWritable", true, true, false, false},
                      LayoutCase{"InstalledReadOnly", true, false, false, false}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// What the XDG folders may already hold when a read-only portable program starts.
enum class AlreadyThere { Nothing, File, DanglingLink };

struct ExistingCase {
  const char* name;
  AlreadyThere pet;
  AlreadyThere settings;
};

void PrintTo(const ExistingCase& c, std::ostream* out) { *out << c.name; }

class ExistingTest : public FoldersTest, public ::testing::WithParamInterface<ExistingCase> {
 protected:
  // Puts what the case says at path.
  static void Place(AlreadyThere what, const std::string& path) {
    fs::create_directories(FolderOf(path));
    if (what == AlreadyThere::File) WriteFile(path, "mine");
    if (what == AlreadyThere::DanglingLink) fs::create_symlink("gone/elsewhere", path);
  }
  static void ExpectLeft(AlreadyThere what, const std::string& path, const std::string& copy) {
    switch (what) {
      case AlreadyThere::Nothing: EXPECT_EQ(ReadFile(path), copy) << path; break;
      case AlreadyThere::File: EXPECT_EQ(ReadFile(path), "mine") << path; break;
      case AlreadyThere::DanglingLink:
        ASSERT_TRUE(fs::is_symlink(path)) << path;
        EXPECT_EQ(fs::read_symlink(path), "gone/elsewhere");
        EXPECT_FALSE(fs::exists(FolderOf(path) + "gone")) << "written through the link";
        break;
    }
  }
  static std::string FolderOf(const std::string& path) {
    return path.substr(0, path.find_last_of('/') + 1);
  }
};

TEST_P(ExistingTest, NeverReplacesWhatTheXdgFoldersHold) {
  const ExistingCase& c = GetParam();
  WriteFile(program + "pumo.dat", std::string(560, 'P'));
  WriteFile(program + "setting.ini", "[Video]\n");
  Place(c.pet, xdgData + "pumo.dat");
  Place(c.settings, xdgConfig + "setting.ini");

  // Every start checks again; the second must change nothing either.
  for (int start = 0; start < 2; ++start) {
    ResolveFolders(program, ProgramWritable(false));
    ExpectLeft(c.pet, xdgData + "pumo.dat", std::string(560, 'P'));
    ExpectLeft(c.settings, xdgConfig + "setting.ini", "[Video]\n");
    WriteFile(program + "pumo.dat", std::string(560, 'Q'));  // the old copy moves on
  }
}

INSTANTIATE_TEST_SUITE_P(
    AlreadyInXdg, ExistingTest,
    ::testing::Values(ExistingCase{"NothingYet", AlreadyThere::Nothing, AlreadyThere::Nothing},
                      ExistingCase{"PetButNoSettings", AlreadyThere::File, AlreadyThere::Nothing},
                      ExistingCase{"SettingsButNoPet", AlreadyThere::Nothing, AlreadyThere::File},
                      ExistingCase{"DanglingLinks", AlreadyThere::DanglingLink,
                                   AlreadyThere::DanglingLink}),
    [](const ::testing::TestParamInfo<ExistingCase>& info) { return info.param.name; });

struct CopyModeCase {
  const char* name;
  mode_t original;
  mode_t umask;
  mode_t copy;
};

void PrintTo(const CopyModeCase& c, std::ostream* out) { *out << c.name; }

class CopyModeTest : public FoldersTest, public ::testing::WithParamInterface<CopyModeCase> {};

TEST_P(CopyModeTest, CopyIsNoMoreOpenThanTheOriginalAndWritableByItsOwner) {
  const CopyModeCase& c = GetParam();
  UmaskScope mask(c.umask);
  WriteFile(program + "pumo.dat", std::string(560, 'P'));
  ASSERT_EQ(::chmod((program + "pumo.dat").c_str(), c.original), 0);
  ResolveFolders(program, ProgramWritable(false));
  EXPECT_EQ(ModeOf(xdgData + "pumo.dat"), c.copy);
  EXPECT_EQ(ModeOf(program + "pumo.dat"), c.original);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CopyModeTest,
    ::testing::Values(CopyModeCase{"Private0600", 0600, 022, 0600},
                      CopyModeCase{"GroupReadable0640", 0640, 022, 0640},
                      CopyModeCase{"ReadOnlyMedia0444", 0444, 022, 0644},
                      CopyModeCase{"OpenOriginalUnderUmask077", 0666, 077, 0600}),
    [](const ::testing::TestParamInfo<CopyModeCase>& info) { return info.param.name; });

TEST_F(FoldersTest, AnUnreadablePetBesideTheProgramIsNotCopied) {
  // A folder where the pet should be cannot be read as one, not even by root.
  fs::create_directory(program + "pumo.dat");
  WriteFile(program + "setting.ini", "[Video]\n");
  ResolveFolders(program, ProgramWritable(false));
  EXPECT_FALSE(fs::exists(xdgData + "pumo.dat"));
  EXPECT_TRUE(Entries(xdgData).empty());
  EXPECT_EQ(ReadFile(xdgConfig + "setting.ini"), "[Video]\n");  // the settings still come

  if (::geteuid() != 0) {  // root reads whatever the permissions say
    fs::remove(program + "pumo.dat");
    WriteFile(program + "pumo.dat", std::string(560, 'P'));
    ::chmod((program + "pumo.dat").c_str(), 0);
    ResolveFolders(program, ProgramWritable(false));
    EXPECT_TRUE(Entries(xdgData).empty());
  }
}

// The diary of a read-only portable program's pet: what beside the program and what in the XDG
// data folder decide which files come over.
struct DiaryCopyCase {
  const char* name;
  bool petBeside, journalBeside;  // the diary itself is always beside the program
  bool petInXdg, diaryInXdg;      // already there before the start, as "mine"
  bool diaryCopied, journalCopied;
};

void PrintTo(const DiaryCopyCase& c, std::ostream* out) { *out << c.name; }

class DiaryCopyTest : public FoldersTest, public ::testing::WithParamInterface<DiaryCopyCase> {};

TEST_P(DiaryCopyTest, TheDiaryComesOnlyWithItsPetAndNeverOverAnother) {
  const DiaryCopyCase& c = GetParam();
  const std::string diary(3000, 'D'), journal(5000, 'W');
  if (c.petBeside) WriteFile(program + "pumo.dat", std::string(560, 'P'));
  WriteFile(program + "diary.sqlite", diary);
  if (c.journalBeside) WriteFile(program + "diary.sqlite-wal", journal);
  fs::create_directories(xdgData);
  if (c.petInXdg) WriteFile(xdgData + "pumo.dat", "mine");
  if (c.diaryInXdg) WriteFile(xdgData + "diary.sqlite", "mine");

  ResolveFolders(program, ProgramWritable(false));

  std::set<std::string> expected;
  if (c.petBeside || c.petInXdg) expected.insert("pumo.dat");
  if (c.diaryInXdg || c.diaryCopied) expected.insert("diary.sqlite");
  if (c.journalCopied) expected.insert("diary.sqlite-wal");
  EXPECT_EQ(Entries(xdgData), expected) << "nothing else, nothing half-made";
  if (c.diaryInXdg) {
    EXPECT_EQ(ReadFile(xdgData + "diary.sqlite"), "mine");
  }
  if (c.diaryCopied) {
    EXPECT_EQ(ReadFile(xdgData + "diary.sqlite"), diary);
  }
  if (c.journalCopied) {
    EXPECT_EQ(ReadFile(xdgData + "diary.sqlite-wal"), journal);
  }
  // The program's own are only read.
  EXPECT_EQ(ReadFile(program + "diary.sqlite"), diary);
}

INSTANTIATE_TEST_SUITE_P(
    DiaryBesideAReadOnlyProgram, DiaryCopyTest,
    ::testing::Values(
        DiaryCopyCase{"WithItsJournal", true, true, false, false, true, true},
        DiaryCopyCase{"WithoutAJournal", true, false, false, false, true, false},
        // Beside a pet already there, it would be another pet's diary.
        DiaryCopyCase{"PetAlreadyInXdg", true, true, true, false, false, false},
        DiaryCopyCase{"NoPetBesideTheProgram", false, true, false, false, false, false},
        // The pet comes, the diary there stays, and no journal joins a file not its own.
        DiaryCopyCase{"DiaryAlreadyInXdg", true, true, false, true, false, false}),
    [](const ::testing::TestParamInfo<DiaryCopyCase>& info) { return info.param.name; });

TEST_F(FoldersTest, XdgVariablesThatAreRelativeOrUnsetFallBackToHome) {
  ScopedEnv relative{"XDG_DATA_HOME", "relative"};
  ::unsetenv("XDG_CONFIG_HOME");  // the fixture puts it back
  const Folders f = ResolveFolders(program, ProgramWritable(false));
  EXPECT_EQ(f.data, base + "home/.local/share/pumo/");
  EXPECT_EQ(f.config, base + "home/.config/pumo/");
  EXPECT_TRUE(fs::is_directory(f.data));
  EXPECT_TRUE(fs::is_directory(f.config));
}

// Makes a folder read-only for real: for root, whom permission bits do not stop, by mounting
// it read-only over itself in a mount namespace of this thread alone; for anyone else by
// taking its write permission away.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& folder) : folder_(folder) {
    if (::geteuid() != 0) {
      if (::chmod(folder.c_str(), 0555) != 0) failure = std::strerror(errno);
      return;
    }
    // Private propagation first, so that the mount never shows outside this namespace.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      failure = std::string("mounts not permitted: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      failure = std::string("read-only remount not permitted: ") + std::strerror(errno);
  }
  ~ReadOnlyFolder() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    else if (::geteuid() != 0) ::chmod(folder_.c_str(), 0755);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  std::string failure;  // empty when the folder is read-only now

 private:
  std::string folder_;
  bool mounted_ = false;
};

TEST_F(FoldersTest, PetOfAProgramOnReadOnlyMediaLivesOnInTheXdgFolder) {
  std::string bytes(560, '\0');
  std::memcpy(bytes.data(), "Tama", 4);
  const float health = 1.0f, weight = 1.5f;
  std::memcpy(bytes.data() + 116, &health, 4);
  std::memcpy(bytes.data() + 128, &weight, 4);
  WriteFile(program + "pumo.dat", bytes);
  ReadOnlyFolder readOnly(program);
  if (!readOnly.failure.empty()) GTEST_SKIP() << readOnly.failure;
  ASSERT_FALSE(FolderIsWritable(program));
  ASSERT_TRUE(FolderIsWritable(base));

  const Folders f = ResolveFolders(program);  // the real check
  ASSERT_EQ(f.data, xdgData);
  TestPlatform tp;
  {
    testing::FiledPet filed(tp, f.data + "pumo.dat");
    Pet& pet = filed.pet;
    EXPECT_EQ(tp.nameAsked, 0);  // the old pet, not a new one
    EXPECT_EQ(pet.Name(), "Tama");
    pet.rec.weight = 2.0f;
  }
  EXPECT_EQ(ReadFile(program + "pumo.dat"), bytes);
  float saved = 0;
  std::memcpy(&saved, ReadFile(xdgData + "pumo.dat").data() + 128, 4);
  EXPECT_EQ(saved, 2.0f);
}

TEST_F(FoldersTest, DiaryOfAProgramOnReadOnlyMediaComesWithItsPet) {
  const std::string pet(560, 'P'), diary(4096, 'D'), journal(8192, 'W');
  WriteFile(program + "pumo.dat", pet);
  WriteFile(program + "diary.sqlite", diary);
  WriteFile(program + "diary.sqlite-wal", journal);
  WriteFile(program + "diary.sqlite-shm", std::string(100, 'S'));  // rebuilt from the journal
  ReadOnlyFolder readOnly(program);
  if (!readOnly.failure.empty()) GTEST_SKIP() << readOnly.failure;
  ASSERT_FALSE(FolderIsWritable(program));

  const Folders f = ResolveFolders(program);  // the real check
  ASSERT_EQ(f.data, xdgData);
  EXPECT_EQ(Entries(xdgData),
            (std::set<std::string>{"pumo.dat", "diary.sqlite", "diary.sqlite-wal"}));
  EXPECT_EQ(ReadFile(xdgData + "pumo.dat"), pet);
  EXPECT_EQ(ReadFile(xdgData + "diary.sqlite"), diary);
  EXPECT_EQ(ReadFile(xdgData + "diary.sqlite-wal"), journal);
  // The next start finds them there and changes nothing.
  WriteFile(xdgData + "diary.sqlite", "grown since");
  ResolveFolders(program);
  EXPECT_EQ(ReadFile(xdgData + "diary.sqlite"), "grown since");
}

}  // namespace
}  // namespace pumo
