/*
 * Fills the owned clip list from a folder's numbered files, deleting earlier clips on reload and
 * at destruction.
 */
#include "game/spriteset.h"

#include "engine/oclip.h"
#include "game/datafolder.h"

SpriteSet::~SpriteSet() {
  for (OClip* c : clips) delete c;
}

std::vector<std::string> SpriteSet::Load(const std::string& folder, int count) {
  for (OClip* c : clips) delete c;
  clips.clear();
  std::vector<std::string> missing;
  for (int n = 0; n < count; ++n) {
    const std::string path = datafolder::SpriteSetFile(folder, n);
    auto* clip = new OClip;
    if (!clip->LoadFile(path.c_str())) missing.push_back(path);
    // Kept even when its file failed to load, so clip n stays at index n.
    clips.push_back(clip);
  }
  return missing;
}
