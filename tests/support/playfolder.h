// The game's data folder for a test: a scratch folder that becomes the
// current folder, holding the built data set as hard links in folders of
// its own, so the program reads the data there (a path checked to stay in
// the data folder does), and whatever it writes or replaces stays there.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

namespace testsupport {

// The built data folder, $VMQ_BUILD_DIR/play.
std::filesystem::path BuiltData();

// A fresh scratch folder (see ScratchDir) with every entry of the built
// data folder but those named in `own`, which the test makes itself; the
// options file "velmoquin.dat" is never taken. Folders are made anew, files
// are hard links (copies where a link cannot be made). Returns its path.
std::filesystem::path EnterPlayCopy(const std::string& name, std::initializer_list<std::string> own = {});

}  // namespace testsupport
