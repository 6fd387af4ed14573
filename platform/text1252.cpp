/*
 * Converts between UTF-8 and the Windows-1252 single-byte code page, and checks whether a string
 * is a web address short enough to pass on. A table covers bytes 0x80-0x9F, and plain bit
 * arithmetic covers all other bytes. Utf8To1252 decodes each UTF-8 sequence and maps its code
 * point back through ByteFor. Cp1252ToUtf8 maps each byte through Cp1252ToCodePoint and re-encodes
 * it with AppendUtf8.
 */
#include "platform/text1252.h"

namespace plat {

namespace {
// Code points of bytes 0x80-0x9F; 0 where the code page has no character.
constexpr char32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Bytes below 0x80 and from 0xA0 to 0xFF equal their code points. Any other code point is searched
// for in the table, whose zero gaps never match, and -1 means no byte exists.
int ByteFor(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp && cp != 0) return 0x80 + i;
  return -1;
}

// Writes at most three bytes, which covers every code point a single byte or the table yields. For
// example, 0xE9 becomes 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}
}  // namespace

char32_t Cp1252ToCodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
  return byte;
}

std::string Utf8To1252(const std::string& utf8) {
  std::string out;
  size_t i = 0, n = utf8.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp;
    size_t len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
    else { ++i; continue; }
    // A sequence cut off by the end of the input stops the conversion, so everything that remains
    // is dropped.
    if (i + len > n) break;
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
      if ((cc & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // A bad continuation byte skips only the lead byte, so the byte after it is tried as a new
    // lead.
    if (!ok) { ++i; continue; }
    i += len;
    int b = ByteFor(cp);
    if (b >= 0) out += static_cast<char>(b);
  }
  return out;
}

std::string Cp1252ToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char b : text) {
    char32_t cp = Cp1252ToCodePoint(b);
    // Zero marks the bytes with no character, and these are left out of the output.
    if (cp) AppendUtf8(out, cp);
  }
  return out;
}

bool IsWebAddress(const std::string& address) {
  auto starts = [&](const char* scheme) {
    size_t i = 0;
    for (; scheme[i]; ++i) {
      if (i >= address.size()) return false;
      char c = address[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != scheme[i]) return false;
    }
    // The scheme alone does not count: at least one character must follow it.
    return address.size() > i;
  };
  return starts("http://") || starts("https://");
}

bool CanOpenAddress(const std::string& address) {
  constexpr std::size_t kMaxArgument = 128 * 1024;
  // Strictly below the limit, which leaves room for the terminating byte.
  return address.size() < kMaxArgument && IsWebAddress(address);
}

}  // namespace plat
