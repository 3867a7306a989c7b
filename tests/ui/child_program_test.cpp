// The programs the game starts keep their own names in the mixer: the variables that name the
// game's sound streams are set for the game alone, and a program it starts does not see them,
// while one the player had set is the player's and stays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcessEnvironment>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "audio/portaudio_input.h"
#include "base/identity.h"
#include "tests/support/test_platform.h"
#include "ui/child_program.h"

namespace pumo {
namespace {

TEST(ChildProgram, StartsWithoutTheGamesStreamNamesButWithThePlayersOwn) {
  // The player named the PipeWire stream; the game names the rest, as at the top of main.
  setenv("PIPEWIRE_PROPS", "{ application.name = mine }", 1);
  unsetenv("PULSE_PROP_OVERRIDE_application.name");
  unsetenv("PULSE_PROP_OVERRIDE_application.icon_name");
  NameSoundStreamsInEnvironment();
  ASSERT_STREQ(std::getenv("PULSE_PROP_OVERRIDE_application.name"), "pumo");
  ASSERT_STREQ(std::getenv("PULSE_PROP_OVERRIDE_application.icon_name"), kApplicationId);
  ASSERT_STREQ(std::getenv("PIPEWIRE_PROPS"), "{ application.name = mine }");

  const QProcessEnvironment child = ChildEnvironment();
  EXPECT_FALSE(child.contains(QStringLiteral("PULSE_PROP_OVERRIDE_application.name")));
  EXPECT_FALSE(child.contains(QStringLiteral("PULSE_PROP_OVERRIDE_application.icon_name")));
  EXPECT_EQ(child.value(QStringLiteral("PIPEWIRE_PROPS")),
            QStringLiteral("{ application.name = mine }"));
  EXPECT_EQ(child.value(QStringLiteral("HOME")), QString::fromUtf8(std::getenv("HOME")));

  // A program started the game's way sees just that.
  testing::TempFolder folder;
  const std::string out = folder.path() + "env.txt";
  ASSERT_TRUE(StartChildProgram(
      QStringLiteral("/bin/sh"),
      {QStringLiteral("-c"), QStringLiteral("env > \"$0.part\" && mv \"$0.part\" \"$0\""),
       QString::fromStdString(out)}));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::string env = testing::ReadFile(out);
  ASSERT_NE(env, "");
  EXPECT_EQ(env.find("PULSE_PROP_OVERRIDE"), std::string::npos) << env;
  EXPECT_NE(env.find("PIPEWIRE_PROPS={ application.name = mine }"), std::string::npos) << env;

  // A program that is not there does not start, and the caller learns so.
  EXPECT_FALSE(StartChildProgram(QString::fromStdString(folder.path() + "missing"), {}));
}

}  // namespace
}  // namespace pumo
