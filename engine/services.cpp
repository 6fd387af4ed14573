#include "engine/services.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace {
plat::Platform* g_host = nullptr;
std::set<std::string> g_shownOnce;  // texts of ShowMessageOnce for this host
}  // namespace

void SetHostPlatform(plat::Platform* platform) {
  g_host = platform;
  g_shownOnce.clear();
}

int ShowMessage(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  std::string text;
  const int n = std::vsnprintf(nullptr, 0, format, args);
  if (n > 0) {
    text.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<size_t>(n));
  }
  va_end(again);
  va_end(args);
  if (g_host) g_host->ShowMessage(text);
  else std::fprintf(stderr, "%s\n", text.c_str());
  return 1;
}

void ShowMessageOnce(const std::string& text) {
  if (g_shownOnce.insert(text).second) ShowMessage("%s", text.c_str());
}

bool OpenDocument(const char* address) { return g_host && address && g_host->OpenAddress(address); }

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
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void ExitProgram(int code) {
  if (g_host) g_host->Exit(code);
  std::exit(code);
}
