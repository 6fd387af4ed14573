// Machine services that free functions reach: message boxes, the browser
// and ending the program. The platform and the window are handed over once
// at start.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

class OWindow;

// messageTitle: the caption of every message box (the game's name).
void SetHostPlatform(plat::Platform* platform, std::string messageTitle = {});
// The window that message boxes and web pages come over: it leaves full
// screen for them, so that they are seen. May be null.
void SetHostWindow(OWindow* window);

// printf-style text in a modal message box, at any length;
// returns when the box is closed, with the window back in full screen when
// it was.
int ShowMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text in a message box the first time it is asked for since the
// platform was handed over; later calls with the same text show nothing.
void ShowMessageOnce(const std::string& text);
// Opens an http or https address in the user's browser, the window out of
// full screen; anything else is refused by the platform. False when nothing
// was opened.
bool OpenDocument(const char* address);
// Text to stand in an address: every byte but letters, digits and "-._~"
// as %XX, so a name cannot change what the address says.
std::string PercentEncode(std::string_view text);
// Ends the program with an exit code.
[[noreturn]] void ExitProgram(int code);
