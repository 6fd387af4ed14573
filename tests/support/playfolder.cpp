#include "tests/support/playfolder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/datatool.h"

namespace fs = std::filesystem;

namespace testsupport {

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
    fs::create_symlink(e.path(), dir / entry);
  }
  if (chdir(dir.c_str()) != 0) throw std::runtime_error("cannot enter " + dir.string());
  return dir;
}

}  // namespace testsupport
