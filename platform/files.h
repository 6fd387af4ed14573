// Reading and replacing the files the game keeps in its data folder. Every
// such file may have been swapped by the player or a download, so a reader
// never blocks on it, never reads more than it allows, and a writer never
// follows a planted link.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class FileRead {
  Ok,
  Missing,     // nothing of that name (or a folder on the way is missing)
  NotRegular,  // a folder, named pipe, device or socket
  TooLarge,    // larger than the reader allows; nothing was read
  Unreadable,  // there, but it cannot be opened or read (permissions, I/O)
};

// Reads the regular file at path whole into out when it holds at most
// maxBytes. A named pipe or device is refused without waiting on it, and the
// size is checked before anything is read. out is replaced only on Ok.
FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out);

// True when path names a regular file (links followed), without opening it.
bool IsRegularFile(const std::string& path);
// The same, and one this process may read: "does it open", asked without
// opening it.
bool IsReadableFile(const std::string& path);

// What stands at path, for a message: "a folder", "a named pipe", "a device",
// "a socket", "a file", or "nothing".
const char* FileKindText(const std::string& path);

// A short text for a result, e.g. "is too large".
const char* FileReadText(FileRead result);

// Writes data to a new temporary file beside path (path + ".tmp.XXXXXX"),
// created exclusively (so never through a link or over another file),
// flushes it to disk, renames it over path and flushes the folder, so the
// new name outlives a power cut. A failure leaves path as it was, removes
// the temporary and leaves errno telling why.
bool ReplaceFile(const std::string& path, std::string_view data);

// The name a temporary of ReplaceFile stands in for ("velmoquin.dat" for
// "velmoquin.dat.tmp.a1B2c3"), or "" when name is no such temporary.
std::string TemporaryTarget(std::string_view name);
// Removes the regular files of folder that are temporaries of ReplaceFile
// for a name that ours accepts: left by a write that was killed before its
// rename. Links, folders and every other name stay. Returns the names removed.
std::vector<std::string> RemoveTemporaries(const std::string& folder,
                                           const std::function<bool(const std::string&)>& ours);

// An advisory lock on a folder, held until Release or the object's end, and
// let go by the kernel however the process ends (kill -9 included). Another
// lock on the same folder, from this process or any other, is refused while
// it is held. The folder itself is locked, not a file in it, so copies of
// its files (hard links) share nothing. A child forked while it is held
// does not hold it (it closes its copy of the descriptor).
class FolderLock {
 public:
  enum class Result { Held, InUse, Failed };  // Failed: errno tells why
  FolderLock() = default;
  ~FolderLock() { Release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  Result Take(const std::string& folder);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Renames whatever stands at path (a file, a pipe, a folder, a link) to the
// first free name of path + suffix, path + suffix + "2", ... up to
// kMaxKeptAside names, never replacing one that exists. Returns the new
// name, or "" when nothing was renamed.
inline constexpr int kMaxKeptAside = 999;
std::string KeepAside(const std::string& path, const std::string& suffix);

}  // namespace plat
