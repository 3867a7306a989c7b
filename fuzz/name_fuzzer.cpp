// Name bytes into code page 932 and back, as the save file and the name dialog carry them, and
// the name dialog's byte limit on any text typed or pasted.
//
// Input: 1 byte choosing the path, 1 byte of cursor position, then the bytes.
//  - Path 0: the bytes as a stored name, read as the game reads the record's name (the first
//    32 bytes, up to a NUL) and written back. The text read must be valid UTF-8, and a name
//    read, written and read again reads the same.
//  - Path 1: the bytes as UTF-8 text (any bytes, valid or not) into code page 932 and back:
//    what was written reads as valid UTF-8 that writes the same bytes again.
//  - Path 2: the bytes as UTF-16 code units (lone surrogates included) typed into the name
//    box over the default name; what is kept fits the limit, holds only characters code
//    page 932 can write, and the cursor stays within it.
#include <QString>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "pet/sjis.h"
#include "ui/name_dialog.h"

namespace {

using pumo::fuzz::InputReader;

bool ValidUtf8(const std::string& text) {
  // Round-trips through Qt's decoder only when every sequence is valid and shortest-form (an
  // invalid one becomes U+FFFD, which encodes differently).
  return QString::fromUtf8(text).toUtf8() == QByteArray::fromStdString(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader input(data, size);
  const std::uint8_t path = input.Take<std::uint8_t>() % 3;
  const int cursorSeed = input.Take<std::uint8_t>();
  const std::string bytes(reinterpret_cast<const char*>(input.rest()), input.restSize());

  if (path == 0) {
    const std::string text =
        pumo::Cp932ToUtf8(bytes.data(), std::min<std::size_t>(32, bytes.size()));
    if (!ValidUtf8(text)) std::abort();
    if (const auto written = pumo::Utf8ToCp932(text)) {
      const std::string again = pumo::Cp932ToUtf8(written->data(), written->size());
      if (again != text) std::abort();
    }
  } else if (path == 1) {
    if (const auto written = pumo::Utf8ToCp932(bytes)) {
      const std::string text = pumo::Cp932ToUtf8(written->data(), written->size());
      if (!ValidUtf8(text)) std::abort();
      // Code page 932 has several codes for some characters; writing picks one, and what was
      // written reads back to text that writes the same bytes again (up to the first NUL,
      // where a stored name ends).
      const std::string stored = written->substr(0, written->find('\0'));
      if (pumo::Utf8ToCp932(text) != stored) std::abort();
    }
  } else {
    QString typed;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
      typed += QChar(static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                           static_cast<std::uint8_t>(bytes[i + 1]) << 8));
    const QString lastGood = QString::fromUtf8("ぷも");
    const int cursor = typed.isEmpty() ? 0 : cursorSeed % (typed.size() + 1);
    const pumo::FittedName fitted =
        pumo::FitPetName(typed, cursor, lastGood, pumo::NameDialog::kMaxNameBytes);
    const int kept = pumo::Cp932Length(fitted.text.toStdString());
    if (kept < 0 || kept > pumo::NameDialog::kMaxNameBytes) std::abort();
    if (fitted.cursor < 0 || fitted.cursor > fitted.text.size()) std::abort();
  }
  return 0;
}
