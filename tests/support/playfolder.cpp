#include "tests/support/playfolder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "tests/support/datatool.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// `entry` as `target`: a folder made anew with its entries taken the same
// way, a file linked. A link shares the file's data, which the game never
// writes in place: it writes a new file and renames it over the old name,
// so only the scratch folder's name changes.
void Take(const fs::directory_entry& entry, const fs::path& target) {
  if (entry.is_symlink()) {
    fs::copy_symlink(entry.path(), target);
  } else if (entry.is_directory()) {
    fs::create_directory(target);
    for (const fs::directory_entry& e : fs::directory_iterator(entry.path())) Take(e, target / e.path().filename());
  } else {
    std::error_code linked;
    fs::create_hard_link(entry.path(), target, linked);
    if (linked) fs::copy_file(entry.path(), target);  // another file system
  }
}

}  // namespace

fs::path BuiltData() {
  const char* build = std::getenv("VMQ_BUILD_DIR");
  return fs::absolute(fs::path(build ? build : ".") / "play");
}

fs::path EnterPlayCopy(const std::string& name, std::initializer_list<std::string> own) {
  const fs::path dir = ScratchDir(name);
  for (const fs::directory_entry& e : fs::directory_iterator(BuiltData())) {
    const std::string entry = e.path().filename().string();
    if (entry == "velmoquin.dat" || entry.starts_with(".") || std::find(own.begin(), own.end(), entry) != own.end())
      continue;
    Take(e, dir / entry);
  }
  if (chdir(dir.c_str()) != 0) throw std::runtime_error("cannot enter " + dir.string());
  return dir;
}

}  // namespace testsupport
