// The text style every text operation draws and measures in. A caller that
// wants another look copies its own TextStyle into g_TextStyle first.
#pragma once

enum TextStyleFlags {
  StyleBold = 1,
  StyleItalic = 2,
  StyleUnderline = 4,
};

// Laid out as the game stores it: five ints and the face name, 52 bytes.
struct TextStyle {
  int textColour = 0x000000;  // 0xRRGGBB of the glyphs
  int backColour = 0xFFFFFF;  // fills every character cell behind them
  int flags = 0;              // TextStyleFlags
  int charset = 1;            // GDI character set number (1: default)
  int points = 10;
  char face[32] = "Arial";    // zero-terminated
};
static_assert(sizeof(TextStyle) == 52);

extern TextStyle g_TextStyle;

// Black 10-point Arial on white, charset 1, no flags.
void InitTextStyle();
