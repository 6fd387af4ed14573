// The art manifest: a small text file that says how one sprite file is made
// from SVG sources (format in data/art/README.md).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace art {

// Frame action codes of the sprite format.
enum FrameAction : int {
  ActionNext = 0,
  ActionStop = 1,
  ActionDie = 2,
  ActionGoto = 3,
  ActionGotoStop = 4,
  ActionEvent = 5,
};

// Frame records use this key when nothing is transparent.
inline constexpr std::int32_t kNoKey = -2;

// One distinct picture: rendered once, shared by every frame that shows it.
struct ArtImage {
  std::string source;                         // SVG path relative to the art folder
  std::map<std::string, std::string> params;  // fills ${name} in the source
  std::string layer;                          // element id, "" for the whole document
  int width = 0, height = 0;                  // 0: the document's own size
  bool jpeg = false;                          // stored as enciphered JPEG
  int quality = 90;
  bool keyed = false;
  std::uint32_t key = 0;    // 0xRRGGBB, when keyed
  std::uint32_t matte = 0;  // what edges blend on
  bool operator==(const ArtImage&) const = default;
};

struct ArtFrame {
  int image = 0;  // index into ArtManifest::images
  int x = 0, y = 0;
  std::int32_t key = kNoKey;
  int action = ActionNext, a = 0, b = 0;
};

struct ArtManifest {
  std::vector<ArtImage> images;
  std::vector<std::vector<ArtFrame>> states;  // one sequence each
};

// Reads an included file's text by its path relative to the art folder; on
// failure it may say why in `why` ("cannot read PATH" when it does not).
using IncludeReader = std::function<bool(const std::string& path, std::string& text, std::string& why)>;

// Parses a manifest; name prefixes error messages ("name:line: ...").
bool ParseManifest(const std::string& text, const std::string& name, const IncludeReader& include,
                   ArtManifest& out, std::string& error);

// Replaces every ${name} in text by its parameter; false naming the first
// placeholder that has no value.
bool FillTemplate(const std::string& text, const std::map<std::string, std::string>& params,
                  std::string& out, std::string& error);

}  // namespace art
