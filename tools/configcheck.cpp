/*
 * Implements the config-check and config-build subcommands around the game's OConfig parser.
 * config-check reads a plain text, or deciphers it when --kind is given, parses it and prints
 * ConfigReport; it exits 0 only when parsing returned 0. config-build reads a plain text and
 * parses it, then has OConfig write it back out. It parses that output again and enciphers it only
 * if the reparse succeeds with identical key/value pairs. Both exit with 2 for argument problems
 * and 1 for read, parse or write failures.
 */
#include "tools/configcheck.h"

#include <cstdio>
#include <cstring>

#include "engine/crypt.h"
#include "platform/files.h"
#include "tools/commands.h"

namespace {

constexpr const char* kCheckUsage = "config-check FILE [--kind K]\n  K: config, options, level, help";
constexpr const char* kBuildUsage = "config-build IN.txt OUT --kind K\n  K: config, options, level, help";

// The kinds that hold configuration or help texts (not sprite images).
std::optional<CryptKind> TextKind(const char* name) {
  // clp names the sprite-image key, which has no text form, so it is treated like an unknown name.
  std::optional<CryptKind> k = tools::KindByName(name);
  if (k == CryptKind::ClipImage) return std::nullopt;
  return k;
}

}  // namespace

bool tools::ReadConfigText(const char* path, std::optional<CryptKind> kind, std::string& text,
                           std::string& error) {
  // Appended to size errors as " (larger than N bytes)", with N = OConfig::kMaxText.
  const std::string cap = " (larger than " + std::to_string(OConfig::kMaxText) + " bytes)";
  if (kind) {
    CryptError e = LoadCryptFileStatus(path, text, CryptKey(*kind));
    if (e != CryptOk) {
      error = std::string(path) + ": " + CryptErrorText(e);
      return false;
    }
    // For enciphered files the limit applies to the deciphered text, checked after loading.
    if (text.size() > OConfig::kMaxText) {
      error = std::string(path) + ": the deciphered text is too large" + cap;
      return false;
    }
    return true;
  }
  // A plain file larger than the limit is refused before it is read.
  const plat::FileRead read = plat::ReadRegularFile(path, OConfig::kMaxText, text);
  if (read != plat::FileRead::Ok) {
    error = std::string(path) + " " + plat::FileReadText(read) + (read == plat::FileRead::TooLarge ? cap : "");
    return false;
  }
  return true;
}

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
        // Byte 0xE9 becomes "\xE9" and 0x07 becomes "\x07", so every report line stays printable
        // ASCII.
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
  const char* kindName = nullptr;
  for (int i = 1; i < argc; ++i) {
    // --kind takes the following argument; the first other argument is the path, and a second one
    // is a usage error.
    if (std::strcmp(argv[i], "--kind") == 0 && i + 1 < argc) kindName = argv[++i];
    else if (!path) path = argv[i];
    else return Usage(kCheckUsage);
  }
  if (!path) return Usage(kCheckUsage);
  std::optional<CryptKind> kind;
  if (kindName && !(kind = TextKind(kindName))) {
    std::fprintf(stderr, "datatool: unknown kind %s\n", kindName);
    return 2;
  }
  std::string text, error;
  if (!ReadConfigText(path, kind, text, error)) {
    std::fprintf(stderr, "datatool: %s\n", error.c_str());
    return 1;
  }
  OConfig cfg;
  int result = cfg.LoadString(text);
  std::string report = ConfigReport(cfg, result);
  std::fwrite(report.data(), 1, report.size(), stdout);
  // The report is printed even when parsing fails, so the partial result stays visible.
  return result == 0 ? 0 : 1;
}

int tools::ConfigBuild(int argc, char** argv) {
  // Arguments sit at fixed positions: IN, OUT, --kind, K.
  if (argc != 5 || std::strcmp(argv[3], "--kind") != 0) return Usage(kBuildUsage);
  std::optional<CryptKind> kind = TextKind(argv[4]);
  if (!kind) {
    std::fprintf(stderr, "datatool: unknown kind %s\n", argv[4]);
    return 2;
  }
  std::string text, error;
  if (!ReadConfigText(argv[1], std::nullopt, text, error)) {
    std::fprintf(stderr, "datatool: %s\n", error.c_str());
    return 1;
  }
  OConfig cfg;
  if (cfg.LoadString(text) != 0) {
    std::fprintf(stderr, "datatool: %s does not parse (see config-check)\n", argv[1]);
    return 1;
  }
  const std::string out = cfg.SaveText();
  OConfig back;
  // The reparse catches keys or values that SaveText cannot reproduce; comparing the whole map
  // also catches keys that were lost or added.
  if (back.LoadString(out) != 0 || back.values != cfg.values) {
    std::fprintf(stderr, "datatool: %s holds keys or values the writer cannot keep\n", argv[1]);
    return 1;
  }
  if (!SaveCryptFile(argv[2], out, CryptKey(*kind))) {
    std::fprintf(stderr, "datatool: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
