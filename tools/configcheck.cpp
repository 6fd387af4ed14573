#include "tools/configcheck.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/commands.h"

namespace {

constexpr const char* kUsage = "config-check FILE [--kind K]";

// The whole file, or false when it cannot be read or exceeds the loaders' cap.
bool ReadPlain(const char* path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  f.seekg(0, std::ios::end);
  std::streamoff size = f.tellg();
  if (size < 0 || static_cast<std::size_t>(size) > OConfig::kMaxText) return false;
  f.seekg(0);
  out.assign(static_cast<std::size_t>(size), '\0');
  return static_cast<bool>(f.read(out.data(), size));
}

}  // namespace

std::string tools::EscapeBytes(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 32 || c > 126) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  return out;
}

std::string tools::ConfigReport(const OConfig& cfg, int result) {
  std::string out = "result " + std::to_string(result) + "\n";
  for (const auto& [key, value] : cfg.values) {
    out += EscapeBytes(key);
    out += '\t';
    out += EscapeBytes(value);
    out += '\n';
  }
  return out;
}

int tools::ConfigCheck(int argc, char** argv) {
  const char* path = nullptr;
  const char* kind = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--kind") == 0 && i + 1 < argc) kind = argv[++i];
    else if (!path) path = argv[i];
    else return Usage(kUsage);
  }
  if (!path) return Usage(kUsage);
  std::string text;
  if (kind) {
    std::fprintf(stderr, "datatool: config-check: unknown kind %s\n", kind);
    return 2;
  }
  if (!ReadPlain(path, text)) {
    std::fprintf(stderr, "datatool: cannot read %s (missing, unreadable or larger than %zu bytes)\n",
                 path, OConfig::kMaxText);
    return 1;
  }
  OConfig cfg;
  int result = cfg.LoadString(text);
  std::string report = ConfigReport(cfg, result);
  std::fwrite(report.data(), 1, report.size(), stdout);
  return result == 0 ? 0 : 1;
}
