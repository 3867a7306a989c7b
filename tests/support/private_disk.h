#pragma once
// A small file system that only the calling process (and its children) sees, mounted over a
// folder, to meet a full disk or a read-only one for real: the kernel's own errors, the same
// rename and flush as on any disk. Needs the right to mount (root in CI); call it in a forked
// child, which the mount leaves the parent's view of the folder alone for.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

namespace pumo::testing {

// Mounts a tmpfs of `size` (64 KiB unless given) over folder in a mount namespace of the
// process's own. Returns "" when done, else why it could not (for a skip).
inline std::string MountPrivateDisk(const std::string& folder, unsigned long flags = 0,
                                    const char* size = "64k") {
  if (::unshare(CLONE_NEWNS) != 0)
    return std::string("no mount namespace of our own: ") + std::strerror(errno);
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", folder.c_str(), "tmpfs", flags, (std::string("size=") + size).c_str()) != 0)
    return std::string("cannot mount: ") + std::strerror(errno);
  return "";
}

// Fills the disk that holds `file` to the last byte with that new file.
inline void FillDisk(const std::string& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
  const std::string block(4096, 'x');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  while (::write(fd, block.data(), 1) > 0) {
  }
  ::close(fd);
}

// Runs body in a forked child, where it may mount what it likes and nothing it changes reaches
// the parent, and returns the text body returned, with "the child died\n" added when the child
// did not end normally; "skip: no pipe" when no child could be made.
inline std::string TextFromChild(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "skip: no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const std::string text = body();
    [[maybe_unused]] const ssize_t n = ::write(fds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += "the child died\n";
  return text;
}

}  // namespace pumo::testing
