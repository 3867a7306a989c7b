#pragma once
// A small file system that only the calling process (and its children) sees, mounted over a
// folder, to meet a full disk or a read-only one for real: the kernel's own errors, the same
// rename and flush as on any disk. Needs the right to mount (root in CI); call it in a forked
// child, which the mount leaves the parent's view of the folder alone for.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace pumo::testing {

// Mounts a 64 KiB tmpfs over folder in a mount namespace of the process's own. Returns "" when
// done, else why it could not (for a skip).
inline std::string MountPrivateDisk(const std::string& folder, unsigned long flags = 0) {
  if (::unshare(CLONE_NEWNS) != 0)
    return std::string("no mount namespace of our own: ") + std::strerror(errno);
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", folder.c_str(), "tmpfs", flags, "size=64k") != 0)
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

}  // namespace pumo::testing
