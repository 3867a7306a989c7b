#include "game/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace pumo {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// One line of the text, as offsets into it.
struct Line {
  std::size_t begin = 0;
  std::size_t end = 0;   // end of the content: before the CR LF or LF, or the text's end
  std::size_t next = 0;  // start of the next line: after the LF, or the text's end
  bool terminated = false;
};

enum class Kind { Other, Section, Key };

// What a line means, by the rules of the header; names and values point into the text.
struct Meaning {
  Kind kind = Kind::Other;
  std::string_view name;
  std::size_t valueBegin = 0, valueEnd = 0;  // offsets of the trimmed value in the text
};

// Walks the lines of a text, the byte order mark left out of the first.
class Lines {
 public:
  explicit Lines(std::string_view text)
      : text_(text), at_(text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? 3 : 0) {}

  bool Next(Line* line) {
    if (at_ >= text_.size()) return false;
    const std::size_t lf = text_.find('\n', at_);
    line->begin = at_;
    line->terminated = lf != std::string_view::npos;
    line->next = line->terminated ? lf + 1 : text_.size();
    line->end = line->terminated ? lf : text_.size();
    // A CR at the very end is what is left of a CR LF cut short; it ends the line as well.
    if (line->end > line->begin && text_[line->end - 1] == '\r') --line->end;
    at_ = line->next;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_;
};

Meaning Understand(std::string_view text, const Line& line) {
  Meaning m;
  const std::string_view content = text.substr(line.begin, line.end - line.begin);
  const std::string_view trimmed = Trim(content);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') return m;
  if (trimmed.front() == '[') {
    m.kind = Kind::Section;
    const std::string_view inside = trimmed.substr(1);
    m.name = Trim(inside.substr(0, inside.find(']')));
    return m;
  }
  const std::size_t eq = content.find('=');
  if (eq == std::string_view::npos) return m;
  m.kind = Kind::Key;
  m.name = Trim(content.substr(0, eq));
  // The value starts after the '=' and its blanks; an empty one is written there too.
  const std::string_view after = content.substr(eq + 1);
  std::size_t lead = 0;
  while (lead < after.size() && IsBlank(after[lead])) ++lead;
  const std::string_view value = Trim(after);
  m.valueBegin = line.begin + eq + 1 + lead;
  m.valueEnd = m.valueBegin + value.size();
  return m;
}

// The first line of `key` in `section`, if any.
std::optional<Meaning> FindKey(std::string_view text, std::string_view section,
                               std::string_view key) {
  Lines lines(text);
  Line line;
  bool inSection = false;
  while (lines.Next(&line)) {
    const Meaning m = Understand(text, line);
    if (m.kind == Kind::Section) inSection = SameName(m.name, section);
    else if (m.kind == Kind::Key && inSection && SameName(m.name, key)) return m;
  }
  return std::nullopt;
}

// The line end new lines get: the one the file's first line has.
std::string_view LineEndOf(std::string_view text) {
  const std::size_t lf = text.find('\n');
  return lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

// What ends the last line of the file, which has no line end, before a line is added after it:
// the LF that completes a CR LF cut short, else the file's own line end.
std::string LineEndAfter(const Line& last, std::string_view eol) {
  return std::string(last.next > last.end ? "\n" : eol);
}

}  // namespace

std::optional<std::string> IniText::Value(std::string_view section, std::string_view key) const {
  const std::optional<Meaning> m = FindKey(bytes_, section, key);
  if (!m) return std::nullopt;
  return bytes_.substr(m->valueBegin, m->valueEnd - m->valueBegin);
}

void IniText::Set(std::string_view section, std::string_view key, std::string_view value) {
  value = value.substr(0, value.find_first_of("\r\n"));
  if (const std::optional<Meaning> m = FindKey(bytes_, section, key)) {
    bytes_.replace(m->valueBegin, m->valueEnd - m->valueBegin, value);
    return;
  }
  const std::string eol(LineEndOf(bytes_));
  const std::string entry = std::string(key) + "=" + std::string(value);

  // Where the first appearance of the section ends its keys: after its last key line, else
  // after its own line.
  std::optional<Line> after;
  {
    Lines lines(bytes_);
    Line line;
    bool inSection = false;
    while (lines.Next(&line)) {
      const Meaning m = Understand(bytes_, line);
      if (m.kind == Kind::Section) {
        if (inSection) break;
        inSection = SameName(m.name, section);
        if (inSection) after = line;
      } else if (m.kind == Kind::Key && inSection) {
        after = line;
      }
    }
  }
  if (after) {
    if (after->terminated) bytes_.insert(after->next, entry + eol);
    else bytes_.insert(after->next, LineEndAfter(*after, eol) + entry);
    return;
  }

  // A new section at the end, set off by a blank line from what is above it.
  std::string added;
  Lines lines(bytes_);
  Line line, last;
  bool any = false;
  while (lines.Next(&line)) {
    last = line;
    any = true;
  }
  bool endsTerminated = true;
  if (any) {
    if (!last.terminated) added += LineEndAfter(last, eol);
    if (!Trim(std::string_view(bytes_).substr(last.begin, last.end - last.begin)).empty())
      added += eol;
    endsTerminated = last.terminated;
  }
  added += "[" + std::string(section) + "]" + eol + entry;
  if (endsTerminated) added += eol;
  bytes_ += added;
}

std::optional<int> ParseDecimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n, 10);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

IniLoad LoadIni(const std::string& path) {
  IniLoad load;
  // Non-blocking, so a FIFO put in the file's place cannot hold the dialog up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT) load.error = errno;
    return load;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    load.error = errno;
    ::close(fd);
    return load;
  }
  if (!S_ISREG(st.st_mode)) {
    load.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return load;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      load.error = errno;
      ::close(fd);
      return load;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  load.text = IniText(std::move(bytes));
  return load;
}

WriteResult UpdateIni(const std::string& path, const std::vector<IniEntry>& entries) {
  IniLoad load = LoadIni(path);
  if (load.error != 0) return {load.error};
  for (const IniEntry& e : entries) load.text.Set(e.section, e.key, e.value);
  const std::string& bytes = load.text.bytes();
  return ReplaceFile(path, bytes.data(), bytes.size());
}

}  // namespace pumo
