/*
 * Checks that the current folder holds both the configuration file and the clip folder, then locks
 * it for this process, then removes temporaries that interrupted saves left behind, before any
 * picture is read. A failed check or a lock held by another copy is reported on stderr and in a
 * message box, and its exit code goes back through the out parameter. A file system that cannot
 * lock still lets the game go on.
 */
#include "app/takedatafolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/databudget.h"
#include "engine/services.h"
#include "game/datafolder.h"
#include "game/levelsets.h"

namespace {

constexpr int kNotADataFolder = 255;  // as for the data's other missing files
constexpr int kFolderInUse = 1;

bool IsFolder(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a folder counts as a folder.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder's full name, for messages.
std::string CurrentFolder() {
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  // When the name cannot be read, the messages show "." instead.
  return ec ? std::string(".") : here.string();
}

void RemoveKilledSaves() {
  // In the folder itself, only temporaries whose target is the options file are removed. In the
  // custom set's folder, only those whose target has a nonzero level number are removed, and only
  // when SetFolderFault finds nothing wrong with that folder.
  auto removed = plat::RemoveTemporaries(".", [](const std::string& target) { return target == datafolder::kOptionsFile; });
  // Nothing is removed through a link in the custom folder's place.
  if (SetFolderFault(kCustomSet).empty())
    for (const std::string& name : plat::RemoveTemporaries(kCustomSet.folder, [](const std::string& target) {
           return LevelNumberOf(kCustomSet, std::string(kCustomSet.folder) + "/" + target) != 0;
         }))
      removed.push_back(std::string(kCustomSet.folder) + "/" + name);
  for (const std::string& name : removed)
    std::fprintf(stderr, "velmoquin: removed %s, left by a save that did not finish\n", name.c_str());
}

}  // namespace

std::string DataFolderLacks(const std::string& folder) {
  // A name without a trailing slash gets one, so "data" becomes "data/"; "" stays "", so the names
  // are checked in the current folder.
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  const bool config = plat::IsRegularFile(base + datafolder::kConfigFile);
  const bool clips = IsFolder(base + datafolder::kClipFolder);
  const std::string clipFolder = std::string("the folder ") + datafolder::kClipFolder;
  if (config && clips) return "";
  // With both missing, the two names are joined with " and "; with one missing, only that one is
  // named.
  if (!config && !clips) return datafolder::kConfigFile + (" and " + clipFolder);
  return config ? clipFolder : datafolder::kConfigFile;
}

bool TakeDataFolder(plat::FolderLock& lock, int& exitCode) {
  const std::string folder = CurrentFolder();
  const std::string lacks = DataFolderLacks(".");
  if (!lacks.empty()) {
    std::fprintf(stderr, "velmoquin: %s is not the game's data folder: it has no %s; nothing was written there\n",
                 folder.c_str(), lacks.c_str());
    ShowMessage("The game's data was not found.\n%s has no %s.\nPlease start the game in its data folder.",
                folder.c_str(), lacks.c_str());
    exitCode = kNotADataFolder;
    return false;
  }
  switch (lock.Take(".")) {
    case plat::FolderLock::Result::Held:
      break;
    case plat::FolderLock::Result::InUse:
      std::fprintf(stderr, "velmoquin: %s is in use by another copy of the game; this one ends without writing\n",
                   folder.c_str());
      ShowMessage("The game is already running on this data folder:\n%s\nThis copy ends.", folder.c_str());
      exitCode = kFolderInUse;
      return false;
    case plat::FolderLock::Result::Failed:
      // A file system without locks: the game runs as it did without one.
      std::fprintf(stderr, "velmoquin: cannot lock %s (%s); a second copy of the game would not be noticed\n",
                   folder.c_str(), std::strerror(errno));
      break;
  }
  RemoveKilledSaves();
  FolderBudget().Clear();  // its pictures are read from here on
  return true;
}
