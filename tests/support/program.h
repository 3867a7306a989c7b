#pragma once
// The real program for tests that run it as a player would: copied into a folder of its own (where
// the portable layout keeps its pet beside it), started as a child process, signalled and waited
// for. `Program` needs the including target to define PUMO_PROGRAM, the path of the built
// program; the child process, the shell command's output and the polling serve any program.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace pumo::testing {

// A child process of the test: signalled, waited for, and killed when still running at the end.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  void Signal(int sig) { kill(pid_, sig); }
  // The exit status (128 + the signal for one that killed it), or -1 when it did not end
  // within the limit.
  int WaitForExit(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
    return -1;
  }

 protected:
  pid_t pid_ = -1;

 private:
  bool exited_ = false;
};

#ifdef PUMO_PROGRAM
class Program : public ChildProcess {
 public:
  // Runs the program copied into folder; its standard error goes to errorFile when given, and
  // `environment` runs in the child just before the program starts.
  explicit Program(const std::string& folder, const std::string& errorFile = "",
                   const std::function<void()>& environment = {}) {
    const std::string exe = folder + "pumo";
    std::filesystem::copy_file(PUMO_PROGRAM, exe,
                               std::filesystem::copy_options::overwrite_existing);
    pid_ = fork();
    if (pid_ == 0) {
      if (!errorFile.empty()) {
        const int fd = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) ::dup2(fd, 2);
      }
      if (environment) environment();
      execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
};
#endif

// What a shell command prints, or empty when it fails to run.
inline std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> chunk{};
    std::size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) out.append(chunk.data(), n);
    pclose(pipe);
  }
  return out;
}

// Polls until cond holds or the limit passes.
inline bool Eventually(const std::function<bool()>& cond, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return cond();
}

}  // namespace pumo::testing
