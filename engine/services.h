// Machine services that free functions reach: message boxes, the browser
// and ending the program. The platform is handed over once at start.
#pragma once

#include "platform/platform.h"

void SetHostPlatform(plat::Platform* platform);

// printf-style text in a modal message box without caption (at most 1023
// characters are shown); returns when the box is closed.
int ShowMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Opens a web address in the user's browser.
void OpenDocument(const char* address);
// Ends the program with an exit code.
[[noreturn]] void ExitProgram(int code);
