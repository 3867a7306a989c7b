#include "pet/pumo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

}  // namespace

TPumo::TPumo(Platform& platform_, std::string path) : platform(platform_) {
  savePath = std::move(path);
  rec.birthday = 0;
  rec.lastStep = 0;
  helpPending = 0;
  LoadOrCreate();
  wavePhase = 0;
  waveSpeed = 0;
  sizeScale = 1;
  shownFullness = rec.fullness;
  stretch = rec.restStretch;
  landingSpeed = landingTimer = 0;
  twistPhase = twistFrequency = twistAmplitude = 0;
  motion = learnMask = learnFrames = 0;
  motionProgress = motionStep = 0;
  for (Fly& fly : flies) {
    fly.x = static_cast<float>(platform.random(320));
    fly.y = static_cast<float>(platform.random(240));
    fly.targetX = static_cast<float>(platform.random(320));
    fly.targetY = static_cast<float>(platform.random(240));
    fly.vx = fly.vy = 0;
  }
}

TPumo::~TPumo() {
  if (!saveOnDestroy) return;
  std::string error;
  if (!Save(&error) && platform.messageBox)
    platform.messageBox("ぷもを保存できませんでした。\n" + savePath + "\n" + error, "保存",
                        MsgButtons::Ok);
}

void TPumo::LoadOrCreate() {
  long got = 0;
  const int fd = ::open(savePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT)
      throw SaveFileUnreadable(savePath + ": " + ErrorText(errno));
  } else {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
      ::close(fd);
      throw SaveFileUnreadable(savePath + ": " + ErrorText(EISDIR));
    }
    got = ReadFully(fd, &rec, sizeof rec);
    const int saved = errno;
    ::close(fd);
    if (got < 0) throw SaveFileUnreadable(savePath + ": " + ErrorText(saved));
  }

  if (got == static_cast<long>(sizeof rec)) {
    // A damaged record must not break the drawing and life code before the first clamp.
    if (rec.flyCount < 0) rec.flyCount = 0;
    if (rec.flyCount > 50) rec.flyCount = 50;
    ClampStats();
    return;
  }

  if (got > 0) {
    // A short file is not a pet, but it may be what is left of one: keep it.
    ReplaceFile(savePath + ".bak", &rec, static_cast<std::size_t>(got));
  }

  std::string name = platform.askPetName ? platform.askPetName() : std::string();
  if (name.empty()) name = "ぷも";
  std::string bytes = Utf8ToCp932(name).value_or(std::string());
  if (bytes.empty()) bytes = *Utf8ToCp932("ぷも");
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
  helpPending = 1;
}

bool TPumo::Save(std::string* error) {
  const WriteResult result = ReplaceFile(savePath, &rec, sizeof rec);
  if (!result.ok() && error) *error = ErrorText(result.error);
  return result.ok();
}

bool TPumo::SaveReporting() {
  std::string error;
  const bool ok = Save(&error);
  // Tell the player once when saving starts failing, not every minute.
  if (!ok && !lastSaveFailed_ && platform.messageBox)
    platform.messageBox("ぷもを保存できませんでした。\n" + savePath + "\n" + error, "保存",
                        MsgButtons::Ok);
  lastSaveFailed_ = !ok;
  return ok;
}

std::string TPumo::Name() const { return Cp932ToUtf8(rec.name, sizeof rec.name); }

}  // namespace pumo
