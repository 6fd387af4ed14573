// The game's data folder for a test: the built data set linked into a
// scratch folder that becomes the current folder, so the program reads the
// data there and writes its options file where no other test looks.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

namespace testsupport {

// The built data folder, $VMQ_BUILD_DIR/play.
std::filesystem::path BuiltData();

// A fresh scratch folder (see ScratchDir) with a link to every entry of the
// built data folder but those named in `own`, which the test makes itself;
// the options file "velmoquin.dat" is never linked. Returns its path.
std::filesystem::path EnterPlayCopy(const std::string& name, std::initializer_list<std::string> own = {});

}  // namespace testsupport
