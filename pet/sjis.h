#pragma once
// The pet's name is kept in the save file as Shift-JIS (code page 932) so that a file written
// by the Windows game loads with its name intact.
#include <cstddef>
#include <optional>
#include <string>

namespace pumo {

// UTF-8 to code page 932; nothing when a character has no code-page-932 form.
std::optional<std::string> Utf8ToCp932(const std::string& utf8);
// Code page 932 to UTF-8, reading at most `size` bytes and stopping at the first NUL;
// bytes that are not valid Shift-JIS become U+FFFD.
std::string Cp932ToUtf8(const char* bytes, std::size_t size);
// Bytes the text takes in code page 932, or -1 when it cannot be written in it.
int Cp932Length(const std::string& utf8);

}  // namespace pumo
