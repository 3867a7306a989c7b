// Crash-safe replacement and copying of the game's files; see safe_file.h for the guarantees.
#include "pet/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include "base/translate.h"

namespace pumo {

namespace {

// The kernel gives up after 40 links as well; a longer chain is almost surely a loop.
constexpr int kMaxLinks = 40;

bool WriteFully(int fd, const void* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, static_cast<const char*>(buffer) + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads the text of the symbolic link at path; false with errno set when it cannot.
bool ReadLink(const std::string& path, std::string* text) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      *text = std::move(buffer);
      return true;
    }
    buffer.resize(buffer.size() * 2);  // possibly cut off: try again with more room
  }
}

// Temporary names are the target's followed by this, the writer's process id, a counter and a
// random number: "pumo.dat.tmp1234-5-6789".
constexpr char kTempMark[] = ".tmp";

// Whether `text` is one or more decimal digits; its value in *value.
bool Digits(const std::string& text, long long* value) {
  if (text.empty() || text.size() > 18) return false;
  long long v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

// The process id in a temporary name made for the target `base` by CreateTempBeside, or -1 when
// `name` is no such name.
long long WriterOfTemp(const std::string& name, const std::string& base) {
  const std::string prefix = base + kTempMark;
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  const std::string rest = name.substr(prefix.size());
  const auto first = rest.find('-');
  const auto second = first == std::string::npos ? first : rest.find('-', first + 1);
  if (second == std::string::npos) return -1;
  long long pid = 0, counter = 0, random = 0;
  if (!Digits(rest.substr(0, first), &pid) ||
      !Digits(rest.substr(first + 1, second - first - 1), &counter) ||
      !Digits(rest.substr(second + 1), &random) || pid <= 0) {
    return -1;
  }
  return pid;
}

bool ProcessRuns(long long pid) {
  if (pid == ::getpid()) return true;
  // EPERM: it runs, under someone else.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// An open temporary file beside `target`, named so that it can never be taken for the target.
struct TempFile {
  int fd = -1;
  std::string path;
};

// Creates a new file next to target as open() would with 0666, so that the umask and the
// folder's default ACL decide its first mode. O_EXCL refuses an existing name, even a planted
// link, and another name is tried.
TempFile CreateTempBeside(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  thread_local std::minstd_rand random{std::random_device{}()};
  TempFile temp;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp.path = target + kTempMark + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
                "-" + std::to_string(random() % 100000);
    temp.fd = ::open(temp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (temp.fd >= 0 || errno != EEXIST) return temp;
  }
  return temp;
}

// Flushes the folder's entry list, so that a completed rename survives a power cut.
void SyncFolder(const std::string& path) {
  const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// Flushes and closes the temporary file; on any failure removes it and returns the errno.
int FinishTemp(TempFile& temp, bool written) {
  int error = written ? 0 : errno;
  if (error == 0 && ::fsync(temp.fd) != 0) error = errno;
  if (::close(temp.fd) != 0 && error == 0) error = errno;
  temp.fd = -1;
  if (error != 0) ::unlink(temp.path.c_str());
  return error;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

LinkTarget FollowLinks(const std::string& path) {
  LinkTarget result{path, 0};
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(result.path.c_str(), &st) != 0) {
      // Nothing there yet: this is the name to create.
      if (errno != ENOENT) result.error = errno;
      return result;
    }
    if (!S_ISLNK(st.st_mode)) return result;
    if (links == kMaxLinks) {
      result.error = ELOOP;
      return result;
    }
    std::string text;
    if (!ReadLink(result.path, &text)) {
      result.error = errno;
      return result;
    }
    if (text.empty()) {
      result.error = ENOENT;
      return result;
    }
    result.path = text.front() == '/' ? text : FolderOf(result.path) + text;
  }
}

WriteResult ReplaceFile(const std::string& path, const void* bytes, std::size_t size) {
  const LinkTarget target = FollowLinks(path);
  if (target.error != 0) return {target.error};

  struct stat old {};
  const bool replacing = ::stat(target.path.c_str(), &old) == 0;

  TempFile temp = CreateTempBeside(target.path);
  if (temp.fd < 0) return {errno};
  bool written = true;
  if (replacing) {
    // Who may read the pet is the player's choice; a save must not widen or narrow it. Owner
    // and group only follow where the system lets us (root saving a user's pet, say).
    if (::fchown(temp.fd, old.st_uid, old.st_gid) != 0) {
      [[maybe_unused]] const int ignored = ::fchown(temp.fd, static_cast<uid_t>(-1), old.st_gid);
    }
    // After chown, which may clear the set-id bits.
    written = ::fchmod(temp.fd, old.st_mode & 07777) == 0;
  }
  written = written && WriteFully(temp.fd, bytes, size);
  if (const int error = FinishTemp(temp, written)) return {error};

  if (::rename(temp.path.c_str(), target.path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.path.c_str());
    return {error};
  }
  SyncFolder(target.path);
  return {};
}

CopyResult CopyFileNoClobber(const std::string& from, const std::string& to) {
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return {CopyOutcome::TargetExists, 0};

  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return {CopyOutcome::SourceUnreadable, errno};
  struct stat source {};
  if (::fstat(in, &source) != 0 || !S_ISREG(source.st_mode)) {
    const int error = S_ISREG(source.st_mode) ? errno : EINVAL;
    ::close(in);
    return {CopyOutcome::SourceUnreadable, error};
  }

  TempFile temp = CreateTempBeside(to);
  if (temp.fd < 0) {
    const int error = errno;
    ::close(in);
    return {CopyOutcome::Failed, error};
  }
  // The umask gave the new file its first mode; it never ends up more open than the original
  // for group and others, while its owner keeps what the umask allows (it is theirs now).
  struct stat created {};
  bool written = ::fstat(temp.fd, &created) == 0 &&
                 ::fchmod(temp.fd, created.st_mode & 0777 & (source.st_mode | 0600)) == 0;
  char buffer[65536];
  while (written) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = n == 0;
      break;
    }
    written = WriteFully(temp.fd, buffer, static_cast<std::size_t>(n));
  }
  const int readError = errno;
  ::close(in);
  errno = readError;
  if (const int error = FinishTemp(temp, written)) return {CopyOutcome::Failed, error};

  // Moved in only while the name is still free: another copy of the game starting at the same
  // moment may have put a pet there meanwhile, and that one wins.
  int error = 0;
  if (::renameat2(AT_FDCWD, temp.path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    error = errno;
    if (error == EINVAL || error == ENOSYS) {
      // A file system without the no-replace rename: a hard link refuses an existing name too.
      error = ::link(temp.path.c_str(), to.c_str()) == 0 ? 0 : errno;
      ::unlink(temp.path.c_str());
    }
  }
  if (error != 0) {
    ::unlink(temp.path.c_str());
    return {error == EEXIST ? CopyOutcome::TargetExists : CopyOutcome::Failed, error};
  }
  SyncFolder(to);
  return {CopyOutcome::Copied, 0};
}

namespace {

// Removes from `folder` the regular files whose name `writerOf` gives the id of a writer that no
// longer runs (negative: not a temporary file of ours).
int RemoveDeadWritersTemps(const std::string& folder,
                           const std::function<long long(const std::string&)>& writerOf) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const long long writer = writerOf(name);
    if (writer < 0 || ProcessRuns(writer)) continue;
    // Never a folder or anything else the player may have put there under such a name.
    struct stat st {};
    const std::string full = folder + name;
    if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(full.c_str()) == 0)
      ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace

int RemoveLeftoverTemps(const std::string& path) {
  const LinkTarget target = FollowLinks(path);
  if (target.error != 0) return 0;
  const std::string folder = FolderOf(target.path);
  const std::string base = target.path.substr(folder.size());
  return RemoveDeadWritersTemps(
      folder, [&base](const std::string& name) { return WriterOfTemp(name, base); });
}

int RemoveLeftoverTempsIn(const std::string& folder, const std::string& extension) {
  std::string dir = folder;
  if (dir.empty()) dir = "./";
  if (dir.back() != '/') dir += '/';
  return RemoveDeadWritersTemps(dir, [&extension](const std::string& name) -> long long {
    const std::size_t mark = name.rfind(kTempMark);
    if (mark == std::string::npos || mark < extension.size() ||
        name.compare(mark - extension.size(), extension.size(), extension) != 0) {
      return -1;
    }
    return WriterOfTemp(name, name.substr(0, mark));
  });
}

std::string WriteFailureReason(int error, const Translate& translate) {
  const auto lookUp = [&translate](const char* source) {
    return translate("WriteFailure", source);
  };
  switch (error) {
    case ENOENT: return lookUp(PUMO_TRANSLATABLE("WriteFailure", "フォルダが見つかりません。"));
    case ENOTDIR:
      return lookUp(PUMO_TRANSLATABLE("WriteFailure", "フォルダではなくファイルです。"));
    case EACCES:
    case EPERM:
      return lookUp(PUMO_TRANSLATABLE("WriteFailure", "フォルダに書き込む権限がありません。"));
    case EROFS: return lookUp(PUMO_TRANSLATABLE("WriteFailure", "読み取り専用の場所です。"));
    case ENOSPC:
    case EDQUOT:
      return lookUp(PUMO_TRANSLATABLE("WriteFailure", "ディスクの空き容量が足りません。"));
    case ENAMETOOLONG:
      return lookUp(PUMO_TRANSLATABLE("WriteFailure", "フォルダの名前が長すぎます。"));
    case EIO:
      return lookUp(PUMO_TRANSLATABLE("WriteFailure", "ディスクの読み書きでエラーが起きました。"));
    default:
      // No words of our own for it: the system's, which the player can look up.
      return FillTemplate(lookUp(PUMO_TRANSLATABLE("WriteFailure", "書き込めませんでした（%1）。")),
                          {std::strerror(error)});
  }
}

}  // namespace pumo
