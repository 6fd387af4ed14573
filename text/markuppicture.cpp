#include "text/markuppicture.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/clipfile.h"
#include "engine/oclip.h"

namespace {

namespace fs = std::filesystem;

// Relative, without "..", NUL or an empty name.
bool InsideFolder(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

bool ReadBounded(const fs::path& file, std::size_t maxBytes, std::vector<std::uint8_t>& bytes, std::string& why) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    why = "no such file";
    return false;
  }
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    why = "cannot open it";
    return false;
  }
  bytes.clear();
  std::uint8_t chunk[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() <= maxBytes)
    bytes.insert(bytes.end(), chunk, chunk + got);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    why = "cannot read it";
    return false;
  }
  if (bytes.size() > maxBytes) {
    why = "larger than " + std::to_string(maxBytes) + " bytes";
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<OBitmap> LoadMarkupPicture(const std::string& folder, std::string_view path, bool jpeg,
                                           std::size_t maxBytes, std::string& why) {
  if (!InsideFolder(path)) {
    why = "the path leaves the data folder";
    return nullptr;
  }
  const fs::path file = folder.empty() ? fs::path(path) : fs::path(folder) / fs::path(path);
  std::vector<std::uint8_t> bytes;
  if (!ReadBounded(file, maxBytes, bytes, why)) return nullptr;

  auto picture = std::make_unique<OBitmap>();
  if (jpeg) {
    if (picture->LoadJpegMemory(bytes.data(), bytes.size(), nullptr) && picture->HasPixels()) return picture;
    why = "not a readable JPEG file";
    return nullptr;
  }
  OClip clip(nullptr);
  std::string error;
  if (!LoadClipMemory(clip, bytes.data(), bytes.size(), &error)) {
    why = error.empty() ? "not a readable sprite file" : error;
    return nullptr;
  }
  const OClip& first = clip.states.empty() ? clip : *clip.states[0];
  if (first.frames.empty() || !first.frames[0]->HasPixels()) {
    why = "the sprite file holds no picture";
    return nullptr;
  }
  picture->Share(first.frames[0].get());
  return picture;
}
