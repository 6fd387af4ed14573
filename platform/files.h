// Reading and replacing the files the game keeps in its data folder. Every
// such file may have been swapped by the player or a download, so a reader
// never blocks on it, never reads more than it allows, and a writer never
// follows a planted link.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

// Writes data to a new temporary file beside path, created exclusively (so
// never through a link or over another file), flushes it to disk and renames
// it over path. A failure leaves path as it was and removes the temporary.
bool ReplaceFile(const std::string& path, std::string_view data);

// Renames whatever stands at path (a file, a pipe, a folder, a link) to the
// first free name of path + suffix, path + suffix + "2", ... up to
// kMaxKeptAside names, never replacing one that exists. Returns the new
// name, or "" when nothing was renamed.
inline constexpr int kMaxKeptAside = 999;
std::string KeepAside(const std::string& path, const std::string& suffix);

}  // namespace plat
