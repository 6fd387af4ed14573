// The art subcommands of the data tool.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/artbuild.h"
#include "tools/commands.h"
#include "tools/contactsheet.h"

namespace fs = std::filesystem;

// A directory builds every manifest below it, with OUT as the output folder; a single manifest
// writes OUT as one file. Returns 0, or 1 after printing the error.
int tools::ArtBuild(int argc, char** argv) {
  if (argc != 3) return Usage("art-build MANIFEST|ART_DIR OUT");
  std::string error;
  bool ok;
  if (fs::is_directory(argv[1])) {
    ok = BuildArt(argv[1], argv[2], error);
  } else {
    // Sources are relative to the art folder: the nearest parent folder
    // named "art", else the manifest's own folder.
    fs::path dir = fs::absolute(argv[1]).parent_path();
    // E.g. /x/data/art/clp/bg0.art walks up from /x/data/art/clp and stops at /x/data/art; with no
    // folder named art the manifest's folder is kept.
    for (fs::path p = dir; !p.empty() && p != p.root_path(); p = p.parent_path())
      if (p.filename() == "art") {
        dir = p;
        break;
      }
    ok = art::BuildArtFile(dir.string(), argv[1], argv[2], error);
  }
  if (!ok) std::fprintf(stderr, "datatool: %s\n", error.c_str());
  return ok ? 0 : 1;
}

int tools::ContactSheet(int argc, char** argv) {
  // --full is only taken as the fourth argument. Each sheet written is printed on its own line.
  const bool full = argc == 4 && std::string(argv[3]) == "--full";
  if (argc != 3 && !full) return Usage("contact-sheet DIR OUT.png [--full]");
  std::vector<std::string> written;
  std::string error;
  if (!DrawContactSheets(argv[1], argv[2], full, written, error)) {
    std::fprintf(stderr, "datatool: %s\n", error.c_str());
    return 1;
  }
  for (const std::string& w : written) std::printf("%s\n", w.c_str());
  return 0;
}
