// Windows-1252 text, the byte form every game text uses.
#pragma once

#include <string>

namespace plat {

// UTF-8 to Windows-1252; characters with no Windows-1252 byte are dropped.
std::string Utf8To1252(const std::string& utf8);
std::string Cp1252ToUtf8(const std::string& text);
// The Unicode code point of a Windows-1252 byte (0 for the five unused ones).
char32_t Cp1252ToCodePoint(unsigned char byte);
// True for an http:// or https:// address (scheme case-insensitive).
bool IsWebAddress(const std::string& address);
// An address a platform hands to the browser: a web address that fits in
// one program argument (128 KiB with its terminating byte).
bool CanOpenAddress(const std::string& address);

}  // namespace plat
