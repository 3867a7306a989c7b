#pragma once
// setting.ini as a person writes it: sections in brackets, key=value lines, integers in decimal.
// People open this file in a text editor, add comments, keep old keys around and paste folder
// names with commas and semicolons in them, so it is read as plain text and written back by
// changing only the lines of the keys written, every other byte staying where it was.
//
// The text itself is the only data kept: each look-up scans it, so any bytes at all (no line
// ends, NUL bytes, a megabyte on one line) cost no more memory than the file and a scan.
//
// The reading rules:
// - A line ends at LF; a CR just before the LF (or at the very end of the file) belongs to the
//   line end, not to the line. A CR anywhere else is part of the line. A UTF-8 byte order mark
//   at the start of the file is not part of the first line.
// - Blanks are spaces and tabs.
// - A line whose first non-blank character is '[' starts a section. Its name is what follows
//   the '[' up to the first ']' (or the line's end, when there is none), trimmed of blanks;
//   anything after the ']' is ignored.
// - A line whose first non-blank character is ';' or '#' is a comment.
// - Any other line with a '=' in it is a key: its name is the text before the first '=', its
//   value everything after it, both trimmed of blanks at both ends. The value is taken
//   literally: commas, semicolons, quotes, backslashes and further '=' are part of it.
// - Every other line (blank, or with no '=') is kept but means nothing.
// - Section and key names compare without regard to ASCII case. A key belongs to the section
//   whose line comes last before it; keys before the first section belong to none and are
//   never found. A section may appear more than once; its keys are looked up through all of its
//   appearances in file order. Of a key that appears more than once, the first is the one read
//   and the one rewritten.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pet/safe_file.h"

namespace pumo {

class IniText {
 public:
  IniText() = default;
  explicit IniText(std::string bytes) : bytes_(std::move(bytes)) {}

  // The file's bytes as they now stand.
  const std::string& bytes() const { return bytes_; }

  // The value of `key` in `section` (see the rules above), or nothing when there is no such key.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

  // Sets `key` in `section` to `value`:
  // - An existing key (the first, if repeated) keeps its line, the spelling of its name and the
  //   blanks around its '='; only the value's bytes change (none at all if it is the same).
  // - A new key gets the line "key=value" right after the last key line of the first
  //   appearance of its section, or right after the section's line when it has no keys yet;
  //   blank lines and comments that follow the section's keys stay after the new line.
  // - A new section goes at the end of the file as "[section]" and the key's line, after a
  //   blank line unless the file is empty or already ends with one.
  // New lines end as the file's first line does (CRLF or LF; LF in a file without line ends).
  // A file that does not end with a line end gets one before a line added at its end, and the
  // added line then has none, as the file's last line had none. A byte order mark stays.
  // A value is one line: from its first CR or LF on it is left out. Blanks at its ends are
  // written but read back trimmed. Names must be plain words: no blanks at their ends, no '=',
  // ']' or line ends.
  void Set(std::string_view section, std::string_view key, std::string_view value);

 private:
  std::string bytes_;
};

// An integer written in decimal: an optional sign and the digits, nothing else (the value is
// trimmed already). Nothing for any other text or a number outside int.
std::optional<int> ParseDecimal(std::string_view text);

struct IniLoad {
  IniText text;   // empty when the file does not exist or could not be read
  int error = 0;  // errno when the file exists but could not be read; 0 when it does not exist
};

// Reads the file at path: a regular file (through links), read whole. A missing file is no
// error: it holds no keys. Anything but a regular file is EISDIR (a folder) or EINVAL.
IniLoad LoadIni(const std::string& path);

struct IniEntry {
  std::string section, key, value;
};

// Reads the file at path as it now stands (changes made by hand since it was last read are
// kept), sets the entries in order and writes it back with ReplaceFile, so a crash leaves the
// old file or the new one. A file that exists but cannot be read is not written over (its
// errno is returned): its content would be lost.
WriteResult UpdateIni(const std::string& path, const std::vector<IniEntry>& entries);

}  // namespace pumo
