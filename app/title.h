#pragma once
// The application's title: the name the desktop and the About box give the program. Windows
// never carry it in their captions; each window's caption is its own.
namespace pumo {
inline constexpr const char* kApplicationTitle = "ぷも育成シュミレーション AR (Version 4.01.005)";
}  // namespace pumo
