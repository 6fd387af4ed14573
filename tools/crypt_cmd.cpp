// datatool encrypt / decrypt: enciphered files to and from plain text.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"
#include "platform/files.h"
#include "tools/commands.h"

namespace {

constexpr const char* kEncryptUsage =
    "encrypt (--kind K | --key-text TEXT) IN OUT\n  K: config, options, level, help, clp";
constexpr const char* kDecryptUsage =
    "decrypt (--kind K | --key-text TEXT) IN OUT\n  K: config, options, level, help, clp";

// key holds the key text, taken either from CryptKey for a kind or straight from the command line;
// in and out are argv[3] and argv[4].
struct Args {
  std::string key, in, out;
};

// Parses "--kind K IN OUT" or "--key-text TEXT IN OUT"; prints why it fails.
std::optional<Args> ParseArgs(int argc, char** argv, const char* usage) {
  // argv[0] is the subcommand, then the option, its value, IN and OUT, as in "encrypt --kind level
  // a.txt b.cfg".
  if (argc != 5) {
    tools::Usage(usage);
    return std::nullopt;
  }
  // The key stays empty until the branch chosen by argv[1] fills it.
  Args a{"", argv[3], argv[4]};
  if (std::strcmp(argv[1], "--kind") == 0) {
    const auto kind = tools::KindByName(argv[2]);
    if (!kind) {
      std::fprintf(stderr, "datatool: unknown kind %s\n", argv[2]);
      return std::nullopt;
    }
    a.key = CryptKey(*kind);
  } else if (std::strcmp(argv[1], "--key-text") == 0) {
    a.key = argv[2];
    // A literal key shorter than 8 characters is refused with the crypt library's bad-key text, so
    // "secret" (6 characters) fails.
    if (a.key.size() < 8) {
      std::fprintf(stderr, "datatool: %s\n", CryptErrorText(CryptBadKey));
      return std::nullopt;
    }
  } else {
    tools::Usage(usage);
    return std::nullopt;
  }
  return a;
}

// True only when every byte is written and the file then closes without error.
bool WriteFile(const std::string& path, const std::string& data) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // fclose runs even after a short write so the handle is released, and a failed close, such as a
  // failed flush, also counts as failure.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace

int tools::Encrypt(int argc, char** argv) {
  const auto a = ParseArgs(argc, argv, kEncryptUsage);
  // 2 means bad arguments, 1 means a file could not be read or written, and 0 means success.
  if (!a) return 2;
  std::string text;
  // The input is read as a regular file of at most CryptMaxFileSize bytes; any result other than
  // Ok is reported as unreadable.
  if (plat::ReadRegularFile(a->in, CryptMaxFileSize, text) != plat::FileRead::Ok) {
    std::fprintf(stderr, "datatool: cannot read %s\n", a->in.c_str());
    return 1;
  }
  if (!SaveCryptFile(a->out, text, a->key)) {
    std::fprintf(stderr, "datatool: cannot write %s\n", a->out.c_str());
    return 1;
  }
  return 0;
}

int tools::Decrypt(int argc, char** argv) {
  const auto a = ParseArgs(argc, argv, kDecryptUsage);
  if (!a) return 2;
  std::string text;
  // The status form of the load names the exact crypt error in the message.
  const CryptError e = LoadCryptFileStatus(a->in, text, a->key);
  if (e != CryptOk) {
    std::fprintf(stderr, "datatool: %s: %s\n", a->in.c_str(), CryptErrorText(e));
    return 1;
  }
  // The deciphered text is written out as-is, in binary mode.
  if (!WriteFile(a->out, text)) {
    std::fprintf(stderr, "datatool: cannot write %s\n", a->out.c_str());
    return 1;
  }
  return 0;
}
