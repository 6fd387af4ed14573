// A numbered set of sprite files, "FOLDER/clpNNN.clp" from 0 up, loaded once
// and lent to the fields, which copy what they show (the battle's map objects
// share the pictures instead).
#pragma once

#include <string>
#include <vector>

class OClip;

class SpriteSet {
 public:
  SpriteSet() = default;
  SpriteSet(const SpriteSet&) = delete;
  SpriteSet& operator=(const SpriteSet&) = delete;
  ~SpriteSet();

  // Clips 0 to count - 1 of the folder; a file that does not load leaves
  // its clip empty (it shows nothing) and its path in the result.
  std::vector<std::string> Load(const std::string& folder, int count);

  std::vector<OClip*> clips;  // owned
};
