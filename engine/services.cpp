/*
 * Carries messages, browser requests and exits from free functions to the platform through one
 * file-local host record. SetHostPlatform sets the platform and the title, and forgets which
 * once-only texts were shown; SetHostWindow names the window to take out of full screen. Until a
 * platform is set, messages go to stderr and OpenDocument returns false.
 */
#include "engine/services.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

#include "engine/owindow.h"
#include "platform/text1252.h"

namespace {
struct Host {
  plat::Platform* platform = nullptr;
  OWindow* window = nullptr;
  std::string messageTitle;
  std::set<std::string> shownOnce;  // texts of ShowMessageOnce for this platform
} g_host;
}  // namespace

void SetHostPlatform(plat::Platform* platform, std::string messageTitle) {
  g_host.platform = platform;
  g_host.messageTitle = std::move(messageTitle);
  g_host.shownOnce.clear();
}
void SetHostWindow(OWindow* window) { g_host.window = window; }

int ShowMessage(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  std::string text;
  // Measures first, then formats from the second copy of the arguments, because the measuring call
  // uses up the first list; the extra byte holds the terminator and is trimmed afterwards.
  const int n = std::vsnprintf(nullptr, 0, format, args);
  if (n > 0) {
    text.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<size_t>(n));
  }
  va_end(again);
  va_end(args);
  if (!g_host.platform) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return 1;
  }
  // A box over a full screen may never be seen; the window steps out of
  // full screen for it and goes back when it is closed.
  OWindow* window = g_host.window;
  const bool backToFullScreen = window && window->fullScreen;
  if (backToFullScreen) window->LeaveFullScreen();
  g_host.platform->ShowMessage(g_host.messageTitle, text);
  if (backToFullScreen) window->EnterFullScreen();
  return 1;
}

void ShowMessageOnce(const std::string& text) {
  // insert reports false for a text already in the set, so a repeat shows nothing.
  if (g_host.shownOnce.insert(text).second) ShowMessage("%s", text.c_str());
}

bool OpenDocument(const char* address) {
  if (!g_host.platform || !address) return false;
  // The browser comes as another window, which a full screen would cover.
  if (g_host.window && g_host.window->fullScreen && plat::CanOpenAddress(address)) g_host.window->LeaveFullScreen();
  return g_host.platform->OpenAddress(address);
}

std::string PercentEncode(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // Each byte becomes two upper-case hex digits: a space (0x20) gives %20.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void ExitProgram(int code) {
  if (g_host.platform) g_host.platform->Exit(code);
  // Reached when no platform is set or when its Exit returns.
  std::exit(code);
}
