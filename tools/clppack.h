// clp-pack: builds a sprite file from a small text description (format in
// tools/README.md).
#pragma once

#include <string>

#include "tools/clpwriter.h"

namespace tools {

// Parses a description; picture file names are relative to `baseDir`.
// False with "LINE: reason".
bool ParseClpDescription(const std::string& text, const std::string& baseDir, ClpFile& out,
                         std::string& error);

// datatool clp-pack DESC OUT
int ClpPackCommand(int argc, char** argv);

}  // namespace tools
