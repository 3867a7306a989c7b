#pragma once
// What the harnesses share: reading fields off the front of an input, a folder of their own
// for the files the game writes, and the Qt application the drawing and the dialogs need.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pumo::fuzz {

// Takes fixed-size fields off the front of the input; a field past the end reads as zeros, so
// every input, however short, means something.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  template <class T>
  T Take() {
    T value{};
    const std::size_t n = std::min(sizeof value, size_);
    std::memcpy(&value, data_, n);
    data_ += n;
    size_ -= n;
    return value;
  }
  const std::uint8_t* rest() const { return data_; }
  std::size_t restSize() const { return size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// A folder made once per process under $TMPDIR, removed at exit; with a trailing '/'.
const std::string& ScratchFolder();

// Makes the QApplication on the offscreen platform, once, with the game's own set-up.
void EnsureApplication();

}  // namespace pumo::fuzz
