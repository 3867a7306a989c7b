// Writes the seed corpora of the harnesses (fuzz/corpus/<harness>/): a few small inputs each,
// made here by our own code (the save files by the game's own store), so that the fuzzers
// start from inputs that reach deep and no file of anyone else's is ever needed.
//
// Usage: pumo_fuzz_seeds CORPUS_FOLDER
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>

#include "diary/sql_diary.h"
#include "fuzz/fuzz_support.h"
#include "pet/pet.h"
#include "pet/sjis.h"
#include "pet/store.h"
#include "tests/support/test_platform.h"

namespace {

namespace fs = std::filesystem;
std::string root;

void Seed(const std::string& harness, const std::string& name, const std::string& bytes) {
  fs::create_directories(root + "/" + harness);
  std::ofstream(root + "/" + harness + "/" + name, std::ios::binary) << bytes;
}

std::string Bytes(const void* data, std::size_t size) {
  return std::string(static_cast<const char*>(data), size);
}
template <class T>
std::string Field(T value) {
  return Bytes(&value, sizeof value);
}

// A save file as the game writes it, with the catch-up minutes and view controls in front.
std::string SaveSeed(std::uint16_t minutes, std::uint8_t controls, const pumo::PumoRecord& r) {
  return Field(minutes) + Field(controls) + Bytes(&r, sizeof r);
}

void SaveFiles() {
  pumo::testing::TestPlatform tp;
  const std::string path = pumo::fuzz::ScratchFolder() + "pumo.dat";
  pumo::PetStore store(tp.platform, path);
  // A new pet, saved and read back through the store as the game does.
  pumo::PumoRecord fresh = store.LoadOrCreate().record;
  store.Save(fresh);
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Seed("save_file", "new_pet", Field<std::uint16_t>(60) + Field<std::uint8_t>(0) + file);
  // A day older, fed, with flies, clock shown on the largest view.
  {
    pumo::Pet pet(tp.platform, fresh);
    pet.Feed(2);
    tp.clock += 1;
    pet.CatchUp();
    Seed("save_file", "lived_a_day", SaveSeed(1440, 2 | 4 | 16, pet.rec));
  }
  // Stats out of their ranges and time stamps that are not dates.
  pumo::PumoRecord damaged = fresh;
  damaged.weight = std::numeric_limits<float>::infinity();
  damaged.health = std::nanf("");
  damaged.flyCount = -7;
  damaged.lastStep = 1e300;
  damaged.birthday = -1e300;
  std::memset(damaged.name, 0x81, sizeof damaged.name);  // lead bytes with no end, no NUL
  Seed("save_file", "damaged", SaveSeed(5, 4 | 8, damaged));
  // What is left of a file cut short, and nothing at all.
  Seed("save_file", "short",
       Field<std::uint16_t>(3) + Field<std::uint8_t>(1) + file.substr(0, 100));
  Seed("save_file", "empty", Field<std::uint16_t>(0) + Field<std::uint8_t>(0));
}

void Settings() {
  Seed("settings", "all_keys",
       "[Screen]\nSize=640\nShowClock=1\nNoCameraCaution=0\n[Video]\nInputDeviceIndex=1\n"
       "DontUseVideo=0\n[Album]\nAlbumDir=/home/player/写真\n");
  Seed("settings", "odd_values",
       "[Screen]\r\nSize=961\r\nShowClock=yes\r\n[Video]\r\nInputDeviceIndex=-5\r\n"
       "[Album]\r\nAlbumDir=\"C:\\\\My Pictures\"\r\n");
  Seed("settings", "large_view_no_camera", "[Screen]\nSize=960\n[Video]\nDontUseVideo=1\n");
  // As a person edits it: a byte order mark, CRLF, comments, names in any case, a key twice, a
  // key before any section, a line without '=' and no line end at the end.
  Seed("settings", "hand_written",
       "\xEF\xBB\xBF; mine\r\nSize=1\r\n[screen]\r\nsize = 960 \r\nSIZE=320\r\n\r\n# camera\r\n"
       "[Video]\r\nInputDeviceIndex\r\n[Album]\r\nAlbumDir=/home/me/My Photos;old,2010");
}

// A frame header: width, height, row padding in 4-byte steps, controls.
std::string FrameHeader(std::uint16_t w, std::uint16_t h, std::uint8_t pad, std::uint8_t controls) {
  return Field(w) + Field(h) + Field(pad) + Field(controls);
}

void Frames() {
  std::string gradient;
  for (int i = 0; i < 256; ++i) gradient += static_cast<char>(i * 37);
  Seed("frame", "camera_4_3", FrameHeader(64, 48, 0, 3 << 5) + gradient);
  Seed("frame", "odd_size_padded", FrameHeader(321, 241, 3, 1 | 4 | (1 << 5)) + gradient);
  Seed("frame", "one_pixel", FrameHeader(1, 1, 0, 2) + "\x10\x20\x30\x40");
  Seed("frame", "wide_strip", FrameHeader(2000, 2, 1, 16 | (2 << 5)) + gradient);
  Seed("frame", "empty", FrameHeader(0, 0, 0, 0));
}

void Names() {
  const std::string puma = *pumo::Utf8ToCp932("ぷも");
  Seed("name", "stored_default", std::string("\x00\x00", 2) + puma);
  Seed("name", "stored_cut_lead_byte", std::string("\x00\x00", 2) + puma + "\x82");
  Seed("name", "utf8_mixed", std::string("\x01\x00", 2) + "ﾎﾟﾁ〜Ⅰ①髙\xE2\x80");
  std::string typed("\x02\x05", 2);
  for (char16_t c : std::u16string(u"ぷもぷもぷもぷもぷもx\xD83D\xDE00é"))
    typed += Field<std::uint16_t>(c);
  Seed("name", "typed_overflow", typed);
}

void Keys() {
  auto keys = [](std::uint8_t controls, const std::u16string& codes) {
    std::string bytes = Field(controls);
    for (char16_t c : codes) bytes += Field<std::uint16_t>(c);
    return bytes;
  };
  const char16_t tick = 0x7FFF;
  Seed("keys", "access_code", keys(0, std::u16string(u"GRAVELPATH\r") + tick + tick));
  Seed("keys", "motions", keys(2, std::u16string(u"1") + tick + tick + u"7" + tick + u"4 "));
  Seed("keys", "help_alt_enter", keys(1, std::u16string(u"\x70\x12\x0D") + tick));
}

// Diaries as the game's own store writes them, after a controls byte (see the harness).
void Diaries() {
  const std::string path = pumo::fuzz::ScratchFolder() + "diary.sqlite";
  const auto written = [&](long long hours, bool events) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
    pumo::DiaryOpening opening;
    opening.path = path;
    opening.birthday = 46373.375;
    {
      auto store = pumo::OpenSqlDiary(opening);
      pumo::DiaryBatch batch;
      for (long long h = 0; h < hours; ++h) {
        pumo::DiarySample s;
        s.hour = h;
        s.time = opening.birthday + h / 24.0;
        s.weight = 100 + static_cast<float>(h % 30);
        s.happiness = static_cast<float>(h % 100);
        batch.samples.push_back(s);
      }
      if (events)
        for (int kind = 1; kind <= 7; ++kind) {
          pumo::DiaryEvent e;
          e.kind = static_cast<pumo::DiaryEventKind>(kind);
          e.time = opening.birthday + kind / 10.0;
          e.value = kind;
          e.text = kind == 6 ? "20261217_120000.jpg" : kind == 7 ? "ぷも" : "";
          batch.events.push_back(e);
        }
      store->Write(std::move(batch));
      store->WaitWritten(60000);
    }
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  Seed("diary_file", "empty_diary", Field<std::uint8_t>(6) + written(0, false));
  Seed("diary_file", "a_day", Field<std::uint8_t>(0) + written(24, true));
  Seed("diary_file", "a_month_new_pet", Field<std::uint8_t>(1 | 4) + written(24 * 30, true));
  Seed("diary_file", "no_file", Field<std::uint8_t>(2));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " CORPUS_FOLDER\n";
    return 2;
  }
  root = argv[1];
  SaveFiles();
  Settings();
  Frames();
  Names();
  Keys();
  Diaries();
  return 0;
}
