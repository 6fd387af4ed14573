// Builds sprite files from the art manifests in data/art (see its README.md).
#pragma once

#include <string>

#include "tools/artmanifest.h"
#include "tools/clpwriter.h"

namespace art {

// Renders every picture of a parsed manifest; artDir is the folder that
// sources and includes are relative to.
bool RenderManifest(const ArtManifest& m, const std::string& artDir, tools::ClpFile& out,
                    std::string& error);

// One manifest file into one sprite file.
bool BuildArtFile(const std::string& artDir, const std::string& manifestPath,
                  const std::string& outPath, std::string& error);

}  // namespace art

// Every "*.art" manifest below srcDir becomes the sprite file of the same
// relative path with ".clp" below outDir (data/art/clp/bg0.art gives
// OUT/clp/bg0.clp).
bool BuildArt(const std::string& srcDir, const std::string& outDir, std::string& error);
