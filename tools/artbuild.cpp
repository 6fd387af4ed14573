/*
 * Turns art manifests into sprite files. BuildArt finds every .art file below a folder and passes
 * each to BuildArtFile, which reads and parses the manifest. RenderManifest then rasterises each
 * distinct picture and copies the frame states into an in-memory sprite file, which BuildArtFile
 * writes out. Every path a manifest names, source or include, is checked by SafeRelative and
 * joined to the one art folder. Each step stops at the first failure with a message in error
 * naming the manifest or source.
 */
#include "tools/artbuild.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "tools/commands.h"
#include "tools/svgraster.h"

namespace fs = std::filesystem;

namespace art {
namespace {

// Paths in manifests stay inside the art folder.
bool SafeRelative(const std::string& p) {
  // Rejects empty and absolute paths and any path with a ".." part, even one that would land
  // inside the folder again: "ui/../a.svg" is refused, "ui/a.svg" passes.
  fs::path path(p);
  if (p.empty() || path.is_absolute()) return false;
  for (const fs::path& part : path)
    if (part == "..") return false;
  return true;
}

}  // namespace

bool RenderManifest(const ArtManifest& m, const std::string& artDir, tools::ClpFile& out,
                    std::string& error) {
  out = tools::ClpFile{};
  std::map<std::string, std::string> sources;
  for (const ArtImage& img : m.images) {
    if (!SafeRelative(img.source)) {
      error = "source path must stay inside the art folder: " + img.source;
      return false;
    }
    // Sources are cached by manifest path, so an SVG shared by many pictures is read once. The
    // template is still filled per picture, since each may carry its own params.
    auto it = sources.find(img.source);
    if (it == sources.end()) {
      std::string text;
      if (!tools::ReadInput((fs::path(artDir) / img.source).string(), tools::kMaxSourceFile, text, error,
                            img.source))
        return false;
      it = sources.emplace(img.source, std::move(text)).first;
    }
    std::string svg, why;
    if (!FillTemplate(it->second, img.params, svg, why)) {
      error = img.source + ": " + why;
      return false;
    }
    RgbaImage rgba;
    // Relative references inside the SVG resolve against the source's own folder, not the art
    // folder.
    const std::string base = (fs::path(artDir) / img.source).parent_path().string();
    if (!RasterizeSvg(svg, base, img.layer, img.width, img.height, rgba, why)) {
      error = img.source + (img.layer.empty() ? "" : "#" + img.layer) + ": " + why;
      return false;
    }
    BgrImage bgr = img.keyed ? FlattenKeyed(rgba, img.matte, img.key) : Flatten(rgba, img.matte);
    tools::ClpImage ci = tools::ClpImage::FromBgr(bgr.width, bgr.height, std::move(bgr.bgr),
                                                  img.jpeg ? clp::kKindJpeg : clp::kKindRaw);
    ci.jpegQuality = img.quality;
    out.images.push_back(std::move(ci));
  }
  for (const auto& state : m.states) {
    tools::ClpSequence seq;
    for (const ArtFrame& f : state)
      seq.push_back(tools::ClpFrame{f.x, f.y, f.image, f.key, f.action, f.a, f.b});
    out.sequences.push_back(std::move(seq));
  }
  return true;
}

bool BuildArtFile(const std::string& artDir, const std::string& manifestPath,
                  const std::string& outPath, std::string& error) {
  std::string text;
  if (!tools::ReadInput(manifestPath, tools::kMaxSourceFile, text, error)) return false;
  IncludeReader include = [&](const std::string& path, std::string& t, std::string& why) {
    return SafeRelative(path) && tools::ReadInput((fs::path(artDir) / path).string(), tools::kMaxSourceFile, t, why, path);
  };
  ArtManifest m;
  tools::ClpFile clp;
  if (!ParseManifest(text, manifestPath, include, m, error)) return false;
  if (!RenderManifest(m, artDir, clp, error)) {
    // Parse errors already begin with the manifest name; render and write errors get it here.
    error = manifestPath + ": " + error;
    return false;
  }
  std::error_code ec;
  // The error code is not checked here; a folder that cannot be made shows up as a failed write
  // below.
  fs::create_directories(fs::path(outPath).parent_path(), ec);
  if (!tools::WriteClp(clp, outPath, error)) {
    error = manifestPath + ": " + error;
    return false;
  }
  return true;
}

}  // namespace art

bool BuildArt(const std::string& srcDir, const std::string& outDir, std::string& error) {
  std::error_code ec;
  std::vector<fs::path> manifests;
  for (fs::recursive_directory_iterator it(srcDir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".art") manifests.push_back(it->path());
  if (ec) {
    error = "cannot list " + srcDir;
    return false;
  }
  // Sorted so manifests build in the same order on every run and the same first failure is
  // reported.
  std::sort(manifests.begin(), manifests.end());
  for (const fs::path& m : manifests) {
    fs::path out = fs::path(outDir) / fs::relative(m, srcDir);
    out.replace_extension(".clp");
    // Every manifest uses srcDir as its art folder, whatever subfolder it sits in.
    if (!art::BuildArtFile(srcDir, m.string(), out.string(), error)) return false;
  }
  return true;
}
