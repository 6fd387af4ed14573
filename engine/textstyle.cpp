/*
 * Holds the one shared text style and resets it to its defaults.
 */
#include "engine/textstyle.h"

TextStyle g_TextStyle;

void InitTextStyle() { g_TextStyle = TextStyle{}; }
