// The save file: byte layout, new pets, damaged and unreadable files, and saving safely.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "pet/pet.h"
#include "pet/sjis.h"
#include "tests/pet/pet_fixture.h"
#include "tests/support/test_platform.h"

namespace pumo {
namespace {

using testing::FiledPet;
using testing::ReadFile;
using testing::TempFolder;
using testing::TestPlatform;
using testing::WriteFile;

// Reads a T from the raw record bytes through memcpy, so any offset works whatever its alignment;
// nothing checks that offset plus sizeof(T) stays inside the string, and the value comes out in
// the host's byte order.
template <typename T>
T At(const std::string& bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Overwrites sizeof value bytes in place without growing the string, so the caller keeps offset
// plus that size within bytes; used to plant chosen values before the file is written.
template <typename T>
void Put(std::string& bytes, std::size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

class RecordTest : public ::testing::Test {
 protected:
  TestPlatform tp;
  TempFolder folder;
  std::string path = folder.path() + "pumo.dat";
};

// With no file at path the store makes a new pet and asks the name once, and the save at the end
// of the inner scope writes the record that the checks below read.
TEST_F(RecordTest, NewPetIsWrittenWithTheBirthValuesAtTheirOffsets) {
  tp.clock = 40242.25;  // 2010-03-05 06:00
  {
    FiledPet filed(tp, path);
    EXPECT_EQ(tp.nameAsked, 1);
    EXPECT_TRUE(filed.loaded.isNew);
  }
  const std::string b = ReadFile(path);
  // The checks below index straight into the bytes, so the ASSERT stops the test before any read
  // past a shorter file.
  ASSERT_EQ(b.size(), 560u);
  EXPECT_EQ(b.substr(0, 5), std::string("\x82\xD5\x82\xE0\0", 5));  // ぷも in Shift-JIS
  // The name field is 32 bytes: the encoded name and its terminator, then zero padding up to
  // offset 32.
  EXPECT_EQ(b.substr(5, 27), std::string(27, '\0'));

  struct Float {
    std::size_t offset;
    float value;
  };
  for (const Float& f :
       {Float{76, 0}, Float{80, 0}, Float{92, 0}, Float{100, 0}, Float{108, 0.5f}, Float{116, 1.0f},
        Float{120, 0.5f}, Float{124, 0}, Float{128, 0.8f}, Float{132, 0}, Float{136, 0.5f},
        Float{140, 0}, Float{144, 0}, Float{148, 36.0f}})
    EXPECT_EQ(At<float>(b, f.offset), f.value) << "offset " << f.offset;
  struct Int {
    std::size_t offset;
    std::int32_t value;
  };
  for (const Int& i : {Int{48, 0}, Int{52, 0}, Int{56, 0}, Int{64, 0}, Int{84, 0}, Int{88, 4224},
                       Int{96, 0}, Int{104, 0}, Int{112, 8320}, Int{152, 3}})
    EXPECT_EQ(At<std::int32_t>(b, i.offset), i.value) << "offset " << i.offset;
  EXPECT_EQ(At<double>(b, 32), 40242.25);
  EXPECT_EQ(At<double>(b, 40), 40242.25);
  // Everything from offset 156 to the end, 404 bytes, is zero in a new record.
  EXPECT_EQ(b.substr(156, 256), std::string(256, '\0'));
  EXPECT_EQ(b.substr(412, 148), std::string(148, '\0'));
}

// A complete, valid file must load without the name dialog and, since FiledPet saves when its
// scope ends, come back byte for byte.
TEST_F(RecordTest, FullRecordLoadsWithoutAskingAndIsWrittenBackByteForByte) {
  std::string bytes(560, '\0');
  // Filling with i * 7 + 1 gives neighbouring bytes different values (1, 8, 15, ...), so a byte
  // that loading clears or moves shows up in the final comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 1);
  std::memcpy(bytes.data(), "Tama\0", 5);
  // Valid stats, so that loading leaves every byte as it was.
  for (std::size_t off : {108, 116, 120, 124, 132, 136, 140, 144}) Put<float>(bytes, off, 0.25f);
  Put<float>(bytes, 128, 1.5f);
  Put<std::int32_t>(bytes, 152, 7);
  Put<double>(bytes, 32, 40000.0);
  Put<double>(bytes, 40, 40001.0);
  WriteFile(path, bytes);
  {
    FiledPet filed(tp, path);
    Pet& pet = filed.pet;
    EXPECT_EQ(tp.nameAsked, 0);
    EXPECT_FALSE(filed.loaded.isNew);
    EXPECT_EQ(pet.Name(), "Tama");
    EXPECT_EQ(pet.figure.shownFullness, 0.25f);
    EXPECT_EQ(pet.figure.stretch, pet.rec.restStretch);
  }
  EXPECT_EQ(ReadFile(path), bytes);
}

// A 559-byte file is one short of a record and counts as no pet: a new one is made and named, yet
// the dance fields at 56 and 64 carry over and the original is copied to path.bak.
TEST_F(RecordTest, ShortFileMakesANewPetKeepsTheKeptBytesAndIsBackedUp) {
  std::string bytes(559, '\x11');
  Put<std::int32_t>(bytes, 56, 2);   // danceStage
  Put<std::int32_t>(bytes, 64, 40);  // danceLevel
  WriteFile(path, bytes);
  tp.petName = "ポチ";
  {
    FiledPet filed(tp, path);
    Pet& pet = filed.pet;
    EXPECT_EQ(tp.nameAsked, 1);
    EXPECT_EQ(pet.rec.danceStage, 2);
    EXPECT_EQ(pet.rec.danceLevel, 40);
    EXPECT_EQ(pet.Name(), "ポチ");
  }
  const std::string saved = ReadFile(path);
  ASSERT_EQ(saved.size(), 560u);
  EXPECT_EQ(saved.substr(60, 4), std::string(4, '\x11'));     // reserved, kept
  EXPECT_EQ(saved.substr(68, 8), std::string(8, '\x11'));     // reserved, kept
  EXPECT_EQ(saved.substr(412, 144), std::string(144, '\0'));  // reserved, cleared
  EXPECT_EQ(saved.substr(556, 3), std::string(3, '\x11'));    // last four kept (one never read)
  // Offset 128 holds the new pet's 0.8, not the file's 0x11 bytes, so the stats are reset while
  // the reserved bytes are kept.
  EXPECT_EQ(At<float>(saved, 128), 0.8f);
  EXPECT_EQ(ReadFile(path + ".bak"), bytes);
}

// Each iteration loads and saves one short file: the first backup takes .bak, the next goes to
// .bak.1 because .bak exists, and the empty file gets neither a backup nor a box, hence two
// messages but three name dialogs.
TEST_F(RecordTest, EachShortFileIsKeptUnderAFreeNameAndToldBeforeTheNameIsAsked) {
  tp.logEvents = true;
  for (const std::string& bytes : {std::string(100, 'a'), std::string(1, 'b'), std::string()}) {
    WriteFile(path, bytes);
    FiledPet filed(tp, path);
  }
  EXPECT_EQ(ReadFile(path + ".bak"), std::string(100, 'a'));
  EXPECT_EQ(ReadFile(path + ".bak.1"), "b");
  EXPECT_FALSE(std::filesystem::exists(path + ".bak.2")) << "an empty file holds nothing to keep";
  ASSERT_EQ(tp.messages.size(), 2u);
  EXPECT_EQ(tp.messages[1].caption, "セーブファイル");
  EXPECT_NE(tp.messages[1].text.find(path + ".bak.1"), std::string::npos) << tp.messages[1].text;
  EXPECT_EQ(tp.messages[1].buttons, MsgButtons::Ok);
  EXPECT_EQ(tp.nameAsked, 3);
  // std::search looks for the two names as adjacent events, so anything logged between the box and
  // the dialog fails the check.
  const std::vector<std::string> told = {"messageBox", "askPetName"};
  EXPECT_NE(std::search(tp.events.begin(), tp.events.end(), told.begin(), told.end()),
            tp.events.end())
      << "the box comes before the name dialog";
}

// Only the first 560 of 600 bytes are read, the name is not asked, and the save truncates the file
// to exactly those bytes.
TEST_F(RecordTest, LongFileLoadsItsFirst560BytesAndIsRewrittenAs560) {
  std::string bytes(600, '\0');
  std::memcpy(bytes.data(), "Long", 4);
  Put<float>(bytes, 128, 0.9f);
  Put<float>(bytes, 116, 1.0f);
  WriteFile(path, bytes);
  { FiledPet filed(tp, path); }
  EXPECT_EQ(tp.nameAsked, 0);
  EXPECT_EQ(ReadFile(path), bytes.substr(0, 560));
}

TEST_F(RecordTest, UnreadableFileIsNeverReplaced) {
  // A folder where the file should be cannot be read as a pet.
  std::filesystem::create_directory(path);
  // A directory at path cannot be read, so LoadOrCreate throws SaveFileUnreadable rather than
  // making a new pet, and the directory is left in place.
  EXPECT_THROW(PetStore(tp.platform, path).LoadOrCreate(), SaveFileUnreadable);
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(tp.nameAsked, 0);

  if (::geteuid() != 0) {  // root reads whatever the permissions say
    std::filesystem::remove(path);
    WriteFile(path, std::string(560, '\x22'));
    ::chmod(path.c_str(), 0);
    // With mode 0 the file exists but cannot be opened, which throws too; the permissions are
    // restored so the read-back can show the bytes untouched.
    EXPECT_THROW(PetStore(tp.platform, path).LoadOrCreate(), SaveFileUnreadable);
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(ReadFile(path), std::string(560, '\x22'));
  }
}

// Save reports failure through its return value and the error string; afterwards the folder holds
// exactly one entry, so no temporary file is left.
TEST_F(RecordTest, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  FiledPet filed(tp, path);
  Pet& pet = filed.pet;
  pet.rec.weight = 1.25f;
  std::string error;
  ASSERT_TRUE(filed.store.Save(pet.rec, &error)) << error;
  EXPECT_EQ(At<float>(ReadFile(path), 128), 1.25f);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
    ++files;
  EXPECT_EQ(files, 1);
  filed.saveOnExit = false;
}

// The folder in the path does not exist, so saves fail until it is made; a notice comes only with
// the first failure of each run, and a success starts a new run.
TEST_F(RecordTest, FailedSavesAreShownOncePerRunOfFailures) {
  FiledPet filed(tp, folder.path() + "missing/pumo.dat");
  Pet& pet = filed.pet;
  const PetStore::Report first = filed.store.SaveReporting(pet.rec);
  const PetStore::Report second = filed.store.SaveReporting(pet.rec);
  EXPECT_FALSE(first.saved);
  EXPECT_FALSE(second.saved);
  ASSERT_TRUE(first.notice);
  EXPECT_FALSE(second.notice);
  EXPECT_NE(first.notice->text.find("保存できませんでした"), std::string::npos);
  EXPECT_EQ(first.notice->caption, "保存");
  std::filesystem::create_directory(folder.path() + "missing");
  const PetStore::Report mended = filed.store.SaveReporting(pet.rec);
  EXPECT_TRUE(mended.saved);
  EXPECT_FALSE(mended.notice);
  std::filesystem::remove_all(folder.path() + "missing");
  const PetStore::Report again = filed.store.SaveReporting(pet.rec);
  EXPECT_FALSE(again.saved);
  EXPECT_TRUE(again.notice);
  // The boxes are the caller's to show.
  EXPECT_TRUE(tp.messages.empty());
  // Without this the destructor's failing save would show a box.
  filed.saveOnExit = false;
}

TEST_F(RecordTest, SaveThatFailsOnExitIsShown) {
  { FiledPet filed(tp, folder.path() + "missing/pumo.dat"); }
  // Loading the missing file shows nothing, so the one box comes from the failed save in the
  // destructor.
  ASSERT_EQ(tp.messages.size(), 1u);
}

// Every field is out of range, and loading must make it usable: 32 letters with no terminator read
// as a 32-letter name, a fly count of 1000000 becomes 50, and weight minus infinity becomes 0.5.
TEST_F(RecordTest, DamagedRecordIsMadeSafeToUse) {
  std::string bytes(560, '\0');
  std::memset(bytes.data(), 'A', 32);  // no terminating zero
  const float nan = std::nanf("");
  const float inf = INFINITY;
  for (std::size_t off : {108, 116, 120, 124, 132}) Put<float>(bytes, off, nan);
  Put<float>(bytes, 128, -inf);
  Put<float>(bytes, 136, inf);
  Put<std::int32_t>(bytes, 152, 1000000);
  Put<double>(bytes, 40, std::nan(""));
  WriteFile(path, bytes);
  FiledPet filed(tp, path);
  Pet& pet = filed.pet;
  EXPECT_EQ(pet.Name(), std::string(32, 'A'));
  EXPECT_EQ(pet.rec.flyCount, 50);
  EXPECT_EQ(pet.rec.weight, 0.5f);
  EXPECT_EQ(pet.rec.happiness, 1.0f);
  EXPECT_EQ(pet.rec.moisture, 0.0f);
  EXPECT_EQ(pet.CatchUp(), 0);  // a time stamp that is not a number counts as now
  EXPECT_EQ(pet.rec.lastStep, tp.clock);
  filed.saveOnExit = false;
}

// Cp932Length counts the Shift-JIS bytes of a UTF-8 name, two per kana and one per ASCII letter or
// half-width katakana, or gives -1 when a character has no form.
TEST(Cp932, NamesConvertBothWaysAndCountBytes) {
  EXPECT_EQ(Cp932Length("ぷも"), 4);
  EXPECT_EQ(Cp932Length("abcdefghijklmnop"), 16);
  EXPECT_EQ(Cp932Length("ｱｲｳ"), 3);  // half-width katakana take one byte each
  EXPECT_EQ(Cp932Length("😀"), -1);   // no Shift-JIS form
  EXPECT_EQ(Cp932ToUtf8("\x82\xD5\x82\xE0", 4), "ぷも");
  // A lead byte with its trail cut off becomes a replacement character.
  EXPECT_EQ(Cp932ToUtf8("a\x82", 2), "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace pumo
