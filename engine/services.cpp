#include "engine/services.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
plat::Platform* g_host = nullptr;
}

void SetHostPlatform(plat::Platform* platform) { g_host = platform; }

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

void OpenDocument(const char* address) {
  if (g_host && address) g_host->OpenAddress(address);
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
