// config-check: parses a configuration text as the game does and lists what
// it stored, one escaped "key TAB value" line per key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/cryptkeys.h"
#include "store/oconfig.h"

namespace tools {
// Backslash as "\\", LF, TAB and CR as "\n", "\t", "\r", any other byte
// below 32 or above 126 as "\xHH" (upper-case hex).
std::string EscapeBytes(std::string_view s);
// "result N" and then one line per stored key in ascending byte order.
std::string ConfigReport(const OConfig& cfg, int result);
// A configuration text from a plain file, or deciphered from a file of the
// given kind; at most OConfig::kMaxText bytes. On failure error says why.
bool ReadConfigText(const char* path, std::optional<CryptKind> kind, std::string& text,
                    std::string& error);
}  // namespace tools
