#include "engine/services.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
plat::Platform* g_host = nullptr;
}

void SetHostPlatform(plat::Platform* platform) { g_host = platform; }

int ShowMessage(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (g_host) g_host->ShowMessage(text);
  else std::fprintf(stderr, "%s\n", text);
  return 1;
}

void OpenDocument(const char* address) {
  if (g_host && address) g_host->OpenAddress(address);
}

void ExitProgram(int code) {
  if (g_host) g_host->Exit(code);
  std::exit(code);
}
