#include "platform/files.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

FileRead FromErrno(int err) {
  return err == ENOENT || err == ENOTDIR ? FileRead::Missing : FileRead::Unreadable;
}

// rename() that fails with EEXIST instead of replacing the target.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: look first, then rename.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

constexpr std::string_view kTemporaryMark = ".tmp.";
constexpr std::size_t kTemporaryLetters = 6;  // mkostemp's XXXXXX

// The folder a path's name stands in, for the flush after a rename.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out) {
  // Look before opening: opening a device can have effects of its own.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FromErrno(errno);
  if (!S_ISREG(st.st_mode)) return FileRead::NotRegular;
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) return FileRead::TooLarge;
  // O_NONBLOCK: should the name be swapped for a pipe after the look, the
  // open still returns at once and the second look refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  FileRead result = FileRead::Ok;
  std::string data;
  if (::fstat(fd, &st) != 0) {
    result = FileRead::Unreadable;
  } else if (!S_ISREG(st.st_mode)) {
    result = FileRead::NotRegular;
  } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    result = FileRead::TooLarge;
  } else {
    // The file may still grow while it is read: one byte past the limit tells.
    data.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    while (true) {
      if (got == data.size()) {
        if (data.size() > maxBytes) {
          result = FileRead::TooLarge;
          break;
        }
        data.resize(std::min(maxBytes + 1, data.size() * 2 + 4096));
      }
      const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result = FileRead::Unreadable;
        break;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (result == FileRead::Ok && got > maxBytes) result = FileRead::TooLarge;
    data.resize(got);
  }
  ::close(fd);
  if (result == FileRead::Ok) out = std::move(data);
  return result;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsReadableFile(const std::string& path) {
  return IsRegularFile(path) && ::access(path.c_str(), R_OK) == 0;
}

const char* FileKindText(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "nothing";
  if (S_ISREG(st.st_mode)) return "a file";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISFIFO(st.st_mode)) return "a named pipe";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "not a file";
}

const char* FileReadText(FileRead result) {
  switch (result) {
    case FileRead::Ok: return "was read";
    case FileRead::Missing: return "is missing";
    case FileRead::NotRegular: return "is not a regular file";
    case FileRead::TooLarge: return "is too large";
    case FileRead::Unreadable: return "cannot be read";
  }
  return "cannot be read";
}

bool ReplaceFile(const std::string& path, std::string_view data) {
  // mkostemp creates with O_EXCL: a planted file or link of the same name is
  // never opened, and the temporary stays in the target's folder so the
  // rename cannot cross file systems.
  std::string tmp = path + ".tmp.XXXXXX";
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // mkostemp makes the file private; give it the mode a plain create would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
  for (std::size_t done = 0; ok && done < data.size();) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    errno = err;
    return false;
  }
  // The rename lives in the folder: flushed too, or a power cut can bring
  // the old file back. The new file is in place whatever this gives, so a
  // folder that cannot be flushed does not make the write a failure.
  const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

std::string TemporaryTarget(std::string_view name) {
  const std::size_t tail = kTemporaryMark.size() + kTemporaryLetters;
  if (name.size() <= tail) return "";
  const std::size_t mark = name.size() - tail;
  if (name.substr(mark, kTemporaryMark.size()) != kTemporaryMark) return "";
  for (char c : name.substr(mark + kTemporaryMark.size()))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return "";
  return std::string(name.substr(0, mark));
}

std::vector<std::string> RemoveTemporaries(const std::string& folder,
                                           const std::function<bool(const std::string&)>& ours) {
  std::vector<std::string> removed;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return removed;
  const int fd = ::dirfd(dir);
  while (const dirent* e = ::readdir(dir)) {
    const std::string target = TemporaryTarget(e->d_name);
    if (target.empty() || !ours(target)) continue;
    struct stat st {};
    if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlinkat(fd, e->d_name, 0) == 0) removed.emplace_back(e->d_name);
  }
  ::closedir(dir);
  return removed;
}

namespace {

// The descriptor of the lock held now. A forked child closes its copy, so
// a child that outlives the game (a message box's process) never keeps the
// folder locked; the game's own descriptor keeps the lock.
std::atomic<int> g_heldLock{-1};

void CloseLockInChild() {
  const int fd = g_heldLock;
  if (fd >= 0) ::close(fd);
}

}  // namespace

FolderLock::Result FolderLock::Take(const std::string& folder) {
  static const bool watched = pthread_atfork(nullptr, nullptr, CloseLockInChild) == 0;
  (void)watched;
  Release();
  // Close-on-exec: a browser started later must not keep the folder locked.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Result::Failed;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return err == EWOULDBLOCK ? Result::InUse : Result::Failed;
  }
  fd_ = fd;
  g_heldLock = fd;
  return Result::Held;
}

void FolderLock::Release() {
  if (fd_ < 0) return;
  int held = fd_;
  g_heldLock.compare_exchange_strong(held, -1);
  ::close(fd_);  // the lock goes with the last descriptor of its open
  fd_ = -1;
}

std::string KeepAside(const std::string& path, const std::string& suffix) {
  for (int n = 1; n <= kMaxKeptAside; ++n) {
    std::string aside = path + suffix + (n == 1 ? "" : std::to_string(n));
    if (RenameNoReplace(path, aside)) return aside;
    if (errno != EEXIST) return "";
  }
  return "";
}

}  // namespace plat
