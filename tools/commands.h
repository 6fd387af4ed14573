// The data tool's subcommands; each takes argv with argv[0] = its own name
// and returns the process exit code.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cryptkeys.h"

namespace tools {
// Prints "usage: datatool USAGE" to stderr and returns 2.
int Usage(const char* usage);

// Takes the next line off the front of text, without its "\n" or "\r\n";
// false once text is empty.
bool NextLine(std::string_view& text, std::string_view& line);
// The words of a line, split at blanks and tabs.
std::vector<std::string_view> Words(std::string_view line);

// The data set's sources (sound recipes, songs, art manifests and their
// includes, SVG pictures, sprite descriptions) are a few kilobytes each.
inline constexpr std::size_t kMaxSourceFile = std::size_t{1} << 20;
// Reads the regular file at path whole when it holds at most maxBytes,
// through the game's bounded reader: a device, pipe or folder is refused
// without waiting on it, a larger file before anything is read. On failure
// error says why, naming the file as `name` (the path when empty): "cannot
// read NAME", then ": a device, not a file" or ": larger than N bytes".
bool ReadInput(const std::string& path, std::size_t maxBytes, std::string& text, std::string& error,
               const std::string& name = {});

// The file kind named on the command line: config, options, level, help, clp.
std::optional<CryptKind> KindByName(std::string_view name);

// config-check FILE [--kind K]: parse a configuration text and list its keys.
int ConfigCheck(int argc, char** argv);
// config-build IN.txt OUT --kind K: a checked configuration text, rewritten
// by the configuration writer and enciphered.
int ConfigBuild(int argc, char** argv);

// level-build IN.txt OUT.cfg: a standard level from its grid source.
// level-check FILE: a level file, read as the game reads it, against the
// rules of the set its "editor.set" names: a custom level by what the game
// plays (all the editor writes), a standard or demo level by the standard
// set's design rules too. Its name must be one the game reads (map001.cfg
// to map9999.cfg, numbered as "editor.num"), not in another set's folder.
int LevelBuild(int argc, char** argv);
int LevelCheck(int argc, char** argv);

// encrypt / decrypt (--kind K | --key-text TEXT) IN OUT: enciphered files.
int Encrypt(int argc, char** argv);
int Decrypt(int argc, char** argv);

// art-build MANIFEST OUT.clp, or art-build ART_DIR OUT_DIR: sprite files
// from art manifests.
int ArtBuild(int argc, char** argv);

// contact-sheet DIR OUT.png [--full]: every frame of every sprite file, for
// review (--full: at 1:1).
int ContactSheet(int argc, char** argv);

// help-render FILE OUT.png [--width N] [--data DIR]: a markup file laid out
// as the help dialog shows the help text, drawn whole into one picture.
int HelpRender(int argc, char** argv);
}  // namespace tools
