// Feeds arbitrary bytes to the enciphered-file reader, under a fixed key and
// under a key taken from the input, and checks that what it accepts
// enciphers and reads back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"

namespace {

void Check(std::string_view file, std::string_view key) {
  std::string text = "untouched";
  const CryptError e = DecipherFile(file, text, key);
  if (e != CryptOk) {
    if (text != "untouched") std::abort();
    return;
  }
  if (file.size() < 4 || text.size() > file.size() - 4) std::abort();
  std::string again;
  if (DecipherFile(EncipherFile(text, key), again, key) != CryptOk || again != text)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  Check(in, CryptKey(CryptKind::Options));
  if (size >= 8) Check(in.substr(8), in.substr(0, 8));

  std::vector<std::uint8_t> body;
  if (DecipherBody(data, size, body, CryptKey(CryptKind::ClipImage)) && body.size() > size)
    std::abort();
  return 0;
}
