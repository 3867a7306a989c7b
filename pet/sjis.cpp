/*
 * Converts text between UTF-8 and code page 932 through iconv. Each call opens its own conversion
 * descriptor in a Converter, which closes it when the call returns, so no state is shared between
 * calls. Cp932Length is built on Utf8ToCp932.
 */
#include "pet/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace pumo {

namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // iconv_open gives (iconv_t)-1 on failure, so the destructor closes only a descriptor that
  // really opened.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

std::optional<std::string> Utf8ToCp932(const std::string& utf8) {
  Converter cv("CP932", "UTF-8");
  if (!cv.ok()) return std::nullopt;
  // A code-page-932 character takes at most two bytes and a UTF-8 one at least one, so this always
  // has room: "ぷも" is 6 bytes in, 4 out, in a 16-byte buffer.
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  if (iconv(cv.get(), &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
    return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

std::string Cp932ToUtf8(const char* bytes, std::size_t size) {
  const std::size_t length = strnlen(bytes, size);
  Converter cv("UTF-8", "CP932");
  // Without a converter, the bytes come back unconverted rather than not at all.
  if (!cv.ok()) return std::string(bytes, length);
  std::string out;
  char buffer[256];
  char* in = const_cast<char*>(bytes);
  std::size_t inLeft = length;
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t r = iconv(cv.get(), &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    // E2BIG only means the 256-byte buffer filled; the loop goes on with an empty one.
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // A damaged or truncated byte: show a replacement character and go on after it.
      out += "\xEF\xBF\xBD";
      ++in;
      --inLeft;
      iconv(cv.get(), nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

int Cp932Length(const std::string& utf8) {
  const auto bytes = Utf8ToCp932(utf8);
  return bytes ? static_cast<int>(bytes->size()) : -1;
}

}  // namespace pumo
