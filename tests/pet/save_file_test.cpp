// Saving the pet keeps what the player arranged around its file: the permission bits, the owner
// where allowed, and symbolic links that put the file somewhere else; and the temporary files of
// saves cut short by a killed game do not pile up beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "pet/pet.h"
#include "pet/safe_file.h"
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

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path << ": " << std::strerror(errno);
  return st;
}

float WeightIn(const std::string& path) {
  const std::string bytes = ReadFile(path);
  EXPECT_EQ(bytes.size(), 560u) << path;
  float weight = 0;
  if (bytes.size() >= 132) std::memcpy(&weight, bytes.data() + 128, sizeof weight);
  return weight;
}

using testing::Entries;

// Every file and link below folder, relative to it (links are not followed).
std::set<std::string> Tree(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_symlink() || !entry.is_directory())
      names.insert(entry.path().lexically_relative(folder).string());
  return names;
}

// A pet saved by the game under the name "Tama".
void WriteSavedPet(const std::string& path) {
  TestPlatform tp;
  tp.petName = "Tama";
  testing::FiledPet filed(tp, path);
}

struct ModeCase {
  const char* name;
  int existing;  // mode of the file there before, or -1 for none
  mode_t umask;
  mode_t saved;
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class SaveModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SaveModeTest, ReplacedFileKeepsItsModeAndANewOneFollowsTheUmask) {
  const ModeCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.path() + "pumo.dat";
  if (c.existing >= 0) {
    WriteSavedPet(path);
    ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.existing)), 0);
  }
  UmaskScope mask(c.umask);
  TestPlatform tp;
  testing::FiledPet filed(tp, path);
  Pet& pet = filed.pet;
  pet.rec.weight = 1.25f;
  std::string error;
  ASSERT_TRUE(filed.store.Save(pet.rec, &error)) << error;
  EXPECT_EQ(StatOf(path).st_mode & 07777, c.saved);
  EXPECT_EQ(WeightIn(path), 1.25f);
  EXPECT_EQ(Entries(folder.path()), std::set<std::string>{"pumo.dat"});
  filed.saveOnExit = false;
}

INSTANTIATE_TEST_SUITE_P(Modes, SaveModeTest,
                         ::testing::Values(ModeCase{"Kept0600", 0600, 022, 0600},
                                           ModeCase{"Kept0640", 0640, 022, 0640},
                                           ModeCase{"Kept0640WhateverTheUmask", 0640, 077, 0640},
                                           ModeCase{"Kept0444ReadOnly", 0444, 022, 0444},
                                           ModeCase{"NewUnderUmask022", -1, 022, 0644},
                                           ModeCase{"NewUnderUmask077", -1, 077, 0600}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                           return info.param.name;
                         });

// Names are relative to the test folder; a link text starting with "@/" is made absolute there.
struct Link {
  const char* at;
  const char* text;
};

struct LinkCase {
  const char* name;
  std::vector<Link> links;  // "game/pumo.dat" first
  const char* target;       // the file the chain ends at
  bool targetExists;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class SaveLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SaveLinkTest, TheFileAtTheEndOfTheLinksIsReplacedAndTheLinksStay) {
  const LinkCase& c = GetParam();
  TempFolder folder;
  const std::string target = folder.path() + c.target;
  fs::create_directories(fs::path(target).parent_path());
  if (c.targetExists) {
    WriteSavedPet(target);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  }
  std::vector<std::pair<std::string, std::string>> links;
  for (const Link& link : c.links) {
    std::string text = link.text;
    if (text.rfind("@/", 0) == 0) text = folder.path() + text.substr(2);
    const std::string at = folder.path() + link.at;
    fs::create_directories(fs::path(at).parent_path());
    fs::create_symlink(text, at);
    links.emplace_back(at, text);
  }
  std::set<std::string> before = Tree(folder.path());
  if (!c.targetExists) before.insert(c.target);

  UmaskScope mask(022);
  TestPlatform tp;
  {
    testing::FiledPet filed(tp, links.front().first);
    Pet& pet = filed.pet;
    EXPECT_EQ(tp.nameAsked, c.targetExists ? 0 : 1);
    if (c.targetExists) {
      EXPECT_EQ(pet.Name(), "Tama");
    }
    pet.rec.weight = 1.75f;
    std::string error;
    ASSERT_TRUE(filed.store.Save(pet.rec, &error)) << error;
    filed.saveOnExit = false;
  }

  for (const auto& [at, text] : links) {
    ASSERT_TRUE(fs::is_symlink(at)) << at << " was replaced by a file";
    EXPECT_EQ(fs::read_symlink(at).string(), text);
  }
  EXPECT_EQ(WeightIn(target), 1.75f);
  EXPECT_EQ(WeightIn(links.front().first), 1.75f);  // read through the links
  EXPECT_EQ(StatOf(target).st_mode & 07777, c.targetExists ? 0640u : 0644u);
  // No temporary file anywhere, and nothing new beside the links.
  EXPECT_EQ(Tree(folder.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Links, SaveLinkTest,
    ::testing::Values(
        LinkCase{"RelativeLinkIntoAnotherFolder",
                 {{"game/pumo.dat", "../pets/tama.dat"}},
                 "pets/tama.dat",
                 true},
        LinkCase{"AbsoluteLink", {{"game/pumo.dat", "@/pets/tama.dat"}}, "pets/tama.dat", true},
        // Each relative link counts from the folder it sits in, not from the first one.
        LinkCase{"ChainThroughThreeFolders",
                 {{"game/pumo.dat", "hop"},
                  {"game/hop", "../links/pet"},
                  {"links/pet", "@/pets/next"},
                  {"pets/next", "tama.dat"}},
                 "pets/tama.dat",
                 true},
        LinkCase{"DanglingLinkMakesTheTarget",
                 {{"game/pumo.dat", "../pets/new.dat"}},
                 "pets/new.dat",
                 false}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

TEST(SaveLinks, ALinkLoopIsNeverReadNorWritten) {
  TempFolder folder;
  const std::string path = folder.path() + "pumo.dat";
  fs::create_symlink("other.dat", path);
  fs::create_symlink("pumo.dat", folder.path() + "other.dat");
  TestPlatform tp;
  EXPECT_THROW(PetStore(tp.platform, path).LoadOrCreate(), SaveFileUnreadable);
  EXPECT_EQ(tp.nameAsked, 0);

  const std::string bytes(560, 'x');
  EXPECT_EQ(ReplaceFile(path, bytes.data(), bytes.size()).error, ELOOP);
  EXPECT_EQ(fs::read_symlink(path), "other.dat");
  EXPECT_EQ(Entries(folder.path()), (std::set<std::string>{"other.dat", "pumo.dat"}));
}

TEST(SaveLinks, AFailedSaveThroughALinkLeavesTheLinkAndCreatesNothing) {
  TempFolder folder;
  const std::string path = folder.path() + "pumo.dat";
  fs::create_symlink("missing/pet.dat", path);
  const std::string bytes(560, 'x');
  EXPECT_EQ(ReplaceFile(path, bytes.data(), bytes.size()).error, ENOENT);
  EXPECT_EQ(fs::read_symlink(path), "missing/pet.dat");
  EXPECT_EQ(Entries(folder.path()), std::set<std::string>{"pumo.dat"});
}

TEST(SaveOwner, RootSavingAPlayersPetLeavesItTheirs) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to someone else";
  TempFolder folder;
  const std::string path = folder.path() + "pumo.dat";
  WriteSavedPet(path);
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  TestPlatform tp;
  testing::FiledPet filed(tp, path);
  Pet& pet = filed.pet;
  ASSERT_TRUE(filed.store.Save(pet.rec));
  const struct stat st = StatOf(path);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  filed.saveOnExit = false;
}

// --- Leftovers of a game killed while it saved -------------------------------------------------

// The id of a process that has ended (a child that exited and was reaped).
pid_t DeadProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST(SaveLeftovers, TheNextLoadRemovesTheTemporaryFilesOfDeadWritersOnly) {
  TempFolder folder;
  const std::string dead = std::to_string(DeadProcess());
  const std::string alive = std::to_string(::getppid());  // whoever runs the tests
  WriteSavedPet(folder.path() + "pumo.dat");
  const std::string before = ReadFile(folder.path() + "pumo.dat");
  const std::set<std::string> removed = {
      "pumo.dat.tmp" + dead + "-0-123", "pumo.dat.tmp" + dead + "-17-99999",
      "pumo.dat.bak.tmp" + dead + "-3-4",  // the backup of a short file, cut short too
  };
  const std::set<std::string> kept = {
      "pumo.dat",
      "pumo.dat.tmp" + alive + "-0-1",  // a save still being written
      "pumo.dat.tmp" + dead,            // not a name a save makes
      "pumo.dat.tmp" + dead + "-0",
      "pumo.dat.tmp" + dead + "-0-1x",
      "pumo.dat.tmp-" + dead + "-0-1",
      "pumo.dat.tmpx" + dead + "-0-1",
      "other.dat.tmp" + dead + "-0-1",  // another file's
      "setting.ini.tmp" + dead + "-0-1",
      "20101231_235959.jpg.tmp" + dead + "-0-1",
  };
  for (const auto& name : removed) WriteFile(folder.path() + name, "half a pet");
  for (const auto& name : kept)
    if (name != "pumo.dat") WriteFile(folder.path() + name, "not ours to remove");
  // A folder under a leftover's name is the player's, whatever it is called.
  const std::string folderLikeATemp = "pumo.dat.tmp" + dead + "-5-5";
  fs::create_directory(folder.path() + folderLikeATemp);

  TestPlatform tp;
  const LoadedPet loaded = PetStore(tp.platform, folder.path() + "pumo.dat").LoadOrCreate();
  EXPECT_FALSE(loaded.isNew);
  EXPECT_EQ(tp.nameAsked, 0);
  std::set<std::string> expected = kept;
  expected.insert(folderLikeATemp);
  EXPECT_EQ(Entries(folder.path()), expected);
  EXPECT_EQ(ReadFile(folder.path() + "pumo.dat"), before);
}

TEST(SaveLeftovers, ThroughALinkTheyAreRemovedBesideTheFileItLeadsTo) {
  TempFolder folder;
  fs::create_directory(folder.path() + "pets");
  fs::create_symlink("pets/tama.dat", folder.path() + "pumo.dat");
  WriteSavedPet(folder.path() + "pumo.dat");
  const std::string dead = std::to_string(DeadProcess());
  WriteFile(folder.path() + "pets/tama.dat.tmp" + dead + "-0-1", "half a pet");
  EXPECT_EQ(RemoveLeftoverTemps(folder.path() + "pumo.dat"), 1);
  EXPECT_EQ(Tree(folder.path()), (std::set<std::string>{"pumo.dat", "pets/tama.dat"}));
}

}  // namespace
}  // namespace pumo
