// Draws every frame of every sprite file below a folder, labelled, onto PNG
// sheets for review.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One frame of a sprite file as the game would show it.
struct ReviewFrame {
  int state = 0, frame = 0;  // sequence and frame within it
  int x = 0, y = 0;          // offset
  int width = 0, height = 0;
  std::vector<std::uint8_t> bgr;  // decoded pixels, top row first
  std::int32_t key = -2;          // the colour that is not drawn, or -2 for none
  int action = 0, a = 0, b = 0;
};

// Reads a sprite file with the game's own reader (OClip::LoadFile): the
// clip's own frames as state 0, or each state's frames.
bool LoadReviewFrames(const std::string& path, std::vector<ReviewFrame>& frames, std::string& error);

// Writes OUT.png, then OUT-2.png and so on when one sheet is not enough;
// written names the files. Large frames are scaled down and small ones up
// unless fullSize asks for every frame at 1:1; colour-keyed pixels show as
// a checkerboard.
bool DrawContactSheets(const std::string& dir, const std::string& outPng, bool fullSize,
                       std::vector<std::string>& written, std::string& error);
