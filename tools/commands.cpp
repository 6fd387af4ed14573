// Helpers shared by the data tool's subcommands (kept in toollib so tests
// that link a subcommand find them).
#include "tools/commands.h"

#include <cstdio>

int tools::Usage(const char* usage) {
  std::fprintf(stderr, "usage: datatool %s\n", usage);
  return 2;
}
