// The data tool's subcommands; each takes argv with argv[0] = its own name
// and returns the process exit code.
#pragma once

namespace tools {
// Prints "usage: datatool USAGE" to stderr and returns 2.
int Usage(const char* usage);
}  // namespace tools
