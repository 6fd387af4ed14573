// Draws every frame of every sprite file below a folder, labelled, onto PNG
// sheets for review.
#pragma once

#include <string>
#include <vector>

// Writes OUT.png, then OUT-2.png and so on when one sheet is not enough;
// written names the files. Large frames are scaled down and small ones up
// unless fullSize asks for every frame at 1:1; colour-keyed pixels show as
// a checkerboard.
bool DrawContactSheets(const std::string& dir, const std::string& outPng, bool fullSize,
                       std::vector<std::string>& written, std::string& error);
