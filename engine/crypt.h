// Enciphered files: a DES variant in CBC mode with a zero initial vector,
// a count byte in the final block, and a CRC-32 of the plaintext after the
// body. Only the first 8 bytes of a key text are used; shorter keys are
// refused. Everything here is reentrant: each call builds its own key
// schedule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Negative results of the buffer routines and reasons a file is refused.
enum CryptError : int {
  CryptOk = 0,
  CryptDamaged = -1,    // count byte above 7 in the final block
  CryptNoRoom = -2,     // the output buffer is too small
  CryptBadKey = -3,     // key text shorter than 8 bytes
  CryptTooShort = -4,   // file shorter than its 4-byte trailer
  CryptBadCrc = -5,     // CRC-32 of the plaintext differs from the trailer
  CryptTooLarge = -6,   // file above CryptMaxFileSize
  CryptNoFile = -7,     // no file of that name
  CryptUnreadable = -8, // there, but not a regular file, or it cannot be read
};

inline constexpr std::uint32_t Crc32Poly = 0x04C11DB7;
inline constexpr std::size_t CryptMaxFileSize = 64u << 20;

// Body length for n plaintext bytes: 8 x (floor(n / 8) + 1).
constexpr std::size_t CryptBodySize(std::size_t n) { return (n / 8 + 1) * 8; }

// Enciphers n bytes into out; returns the body length, or CryptNoRoom when it
// exceeds cap (nothing written), or CryptBadKey.
long DesEncryptBuffer(const void* in, std::size_t n, void* out, std::size_t cap,
                      std::string_view key);

// Deciphers the whole blocks of a body (a trailing remainder of fewer than
// 8 bytes is ignored; fewer than 8 bytes give 0); returns the plaintext
// length, or CryptDamaged, CryptNoRoom (cap below the whole-block length,
// nothing written) or CryptBadKey.
long DesDecryptBuffer(const void* in, std::size_t n, void* out, std::size_t cap,
                      std::string_view key);

// CRC-32, most significant bit first, initial value and final mask all ones.
std::uint32_t Crc32(const void* data, std::size_t n, std::uint32_t poly = Crc32Poly);

// A body without the CRC trailer, as sprite files store their JPEG images.
// Decipher returns false on a damaged count byte or a short key and leaves
// out empty then.
std::vector<std::uint8_t> EncipherBody(const void* data, std::size_t n, std::string_view key);
bool DecipherBody(const void* body, std::size_t n, std::vector<std::uint8_t>& out,
                  std::string_view key);

// Whole enciphered files held in memory; text is replaced only on CryptOk.
std::string EncipherFile(std::string_view text, std::string_view key);
CryptError DecipherFile(std::string_view file, std::string& text, std::string_view key);

// Reads a regular file (at most maxBytes, never above CryptMaxFileSize),
// without blocking on a pipe or device and checking the size before reading;
// text is replaced only on success. The ...Status form tells why it refused.
CryptError LoadCryptFileStatus(const std::string& path, std::string& text,
                               std::string_view key, std::size_t maxBytes = CryptMaxFileSize);
bool LoadCryptFile(const std::string& path, std::string& text, std::string_view key);

// Writes through a new temporary file beside the target (created
// exclusively, never through a link), renamed over it only when every write
// and the flush succeeded; the old file survives a failure.
bool SaveCryptFile(const std::string& path, std::string_view text, std::string_view key);

// One-line description of a CryptError, for messages.
const char* CryptErrorText(CryptError e);
