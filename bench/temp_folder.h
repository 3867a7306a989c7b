#pragma once
// A fresh folder for the pet file a benchmark's game keeps, removed afterwards. The benchmarks
// build without the tests, so they carry their own.
#include <filesystem>
#include <random>
#include <string>

namespace pumo::bench {

class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    const auto base =
        std::filesystem::temp_directory_path() / ("pumo-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(base);
    path_ = base.string() + "/";
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }  // with a trailing '/'

 private:
  std::string path_;
};

}  // namespace pumo::bench
