#include "game/spriteset.h"

#include <cstdio>

#include "engine/oclip.h"

SpriteSet::~SpriteSet() {
  for (OClip* c : clips) delete c;
}

std::vector<std::string> SpriteSet::Load(const std::string& folder, int count) {
  for (OClip* c : clips) delete c;
  clips.clear();
  std::vector<std::string> missing;
  for (int n = 0; n < count; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/clp%03d.clp", n);
    const std::string path = folder + name;
    auto* clip = new OClip;
    if (!clip->LoadFile(path.c_str())) missing.push_back(path);
    clips.push_back(clip);
  }
  return missing;
}
