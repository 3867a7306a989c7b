// Which bytes written to standard error are PortAudio's debug lines, as a pure stream filter.
#include "audio/debug_line_filter.h"

#include <algorithm>

namespace pumo {
namespace {

constexpr std::string_view kOpening = "Expression '";
constexpr std::string_view kFailed = "' failed in '";
constexpr std::size_t kMostHeld = 4096;

bool IsPortAudioLine(std::string_view line) {
  return line.substr(0, kOpening.size()) == kOpening && line.find(kFailed) != line.npos &&
         line.find("', line: ") != line.npos;
}

}  // namespace

std::string DebugLineFilter::Feed(std::string_view bytes) {
  std::string out;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end == bytes.npos ? bytes.size() : end + 1);
    bytes.remove_prefix(piece.size());
    const bool ends = piece.back() == '\n';
    if (passing_) {
      out += piece;
    } else {
      held_ += piece;
      const std::string_view seen = held_;
      const std::size_t compared = std::min(seen.size(), kOpening.size());
      // While the held line is shorter than kOpening, only its prefix can be compared: "Expr"
      // still matches, so it stays held until a differing byte or the line's end decides it.
      if (seen.substr(0, compared) != kOpening.substr(0, compared) ||
          (!ends && held_.size() > kMostHeld)) {
        out += held_;
        held_.clear();
        passing_ = true;
      } else if (ends) {
        if (!IsPortAudioLine(seen)) out += held_;
        held_.clear();
      }
    }
    // After a newline the next line is undecided again, so its opening bytes are held until they
    // are checked.
    if (ends) passing_ = false;
  }
  return out;
}

}  // namespace pumo
