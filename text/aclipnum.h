// A number shown as a fixed-width row of digit clips on a screen. Each digit
// is a copy of a template whose states 0-9 show the digits 0-9.
#pragma once

#include <memory>
#include <vector>

class OClip;
class OEngine;

class AClipNum {
 public:
  // The template is copied; null leaves the digits empty.
  AClipNum(OEngine* owner, const OClip* templ, int value, int digitCount, double x, double y, int gap,
           double depth);
  // The template is read from a sprite file.
  AClipNum(OEngine* owner, const char* path, int value, int digitCount, double x, double y, int gap,
           double depth);
  virtual ~AClipNum();
  AClipNum(const AClipNum&) = delete;
  AClipNum& operator=(const AClipNum&) = delete;

  // Shows the value with digitCount digits, leading zeros included. With
  // animate the digits roll from a random frame and leading zeros stand
  // still on their last frame.
  void SetValue(int value, bool animate);
  void SetPosition(double x, double y, double depth);
  void FreeTemplate();

  double x = 0, y = 0;
  double width = 0, height = 0;
  double depth = 0;
  int digitCount = 0;
  // Left to right; the display owns them and lends them to the owner screen,
  // which lists and draws them but never deletes them.
  std::vector<OClip*> digits;
  OEngine* owner = nullptr;
  std::unique_ptr<OClip> templateClip;
  int gap = 0;

 private:
  void Build(int value, int digitCount, int gap, double depth);
};
