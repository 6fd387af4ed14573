// Helpers shared by the data tool's subcommands (kept in toollib so tests
// that link a subcommand find them).
#include "tools/commands.h"

#include <cstdio>

#include "platform/files.h"

int tools::Usage(const char* usage) {
  std::fprintf(stderr, "usage: datatool %s\n", usage);
  // Returns 2 so a usage error has a different exit code from the 1 that config-check and
  // config-build return for failed work.
  return 2;
}

bool tools::ReadInput(const std::string& path, std::size_t maxBytes, std::string& text, std::string& error,
                      const std::string& name) {
  const plat::FileRead read = plat::ReadRegularFile(path, maxBytes, text);
  if (read == plat::FileRead::Ok) return true;
  // Only non-regular and oversize files get a detail; other read failures give just "cannot read
  // NAME".
  error = "cannot read " + (name.empty() ? path : name);
  if (read == plat::FileRead::NotRegular) error += std::string(": ") + plat::FileKindText(path) + ", not a file";
  if (read == plat::FileRead::TooLarge) error += ": larger than " + std::to_string(maxBytes) + " bytes";
  return false;
}

std::optional<CryptKind> tools::KindByName(std::string_view name) {
  struct Entry {
    const char* name;
    CryptKind kind;
  };
  static const Entry kKinds[] = {{"config", CryptKind::Config},
                                 {"options", CryptKind::Options},
                                 {"level", CryptKind::Level},
                                 {"help", CryptKind::Help},
                                 {"clp", CryptKind::ClipImage}};
  // Names match exactly and case-sensitively; anything else, an empty name included, yields
  // nullopt.
  for (const Entry& e : kKinds)
    if (name == e.name) return e.kind;
  return std::nullopt;
}

// The views point into line, whose storage must outlive them; runs of blanks give no empty words,
// so " a\t\tb " gives a and b.
std::vector<std::string_view> tools::Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// "a\nb" yields a then b; "a\n" yields only a, because the text is empty afterwards; at most one
// trailing CR is removed.
bool tools::NextLine(std::string_view& text, std::string_view& line) {
  if (text.empty()) return false;
  const size_t lf = text.find('\n');
  line = text.substr(0, lf);
  text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}
