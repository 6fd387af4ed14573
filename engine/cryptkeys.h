// Key texts of the enciphered file kinds. They are build settings
// (VMQ_KEY_* in CMake) so the game and the data tool always agree; they keep
// casual readers out and protect nothing.
#pragma once

#include <string_view>

enum class CryptKind { Config, Options, Level, Help, ClipImage };

std::string_view CryptKey(CryptKind kind);
