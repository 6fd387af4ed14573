// A row of check boxes used as a stepped slider: segments 0..value are lit.
// The segments are controls of the owner screen, which passes their clicks
// on to OnSegmentClick.
#pragma once

#include <vector>

class OClip;
class OClipCheckBox;
class OEngine;

class AProgressBar {
 public:
  AProgressBar(OEngine* owner, int segmentCount, int x, int y, int depth, int gap, const OClip* segmentTemplate);
  virtual bool OnSegmentClick(const OClipCheckBox* checkBox);
  virtual ~AProgressBar();
  AProgressBar(const AProgressBar&) = delete;
  AProgressBar& operator=(const AProgressBar&) = delete;

  // Lights segments 0..n; n equal to the segment count lights them all.
  // Negative or larger values change nothing.
  void SetValue(int n);

  OEngine* owner = nullptr;
  std::vector<OClipCheckBox*> segments;  // left to right; the owner screen holds them
  int value = 0;
  int x = 0, y = 0;
  int width = 0;
  int height = 0;
  int depth = 0;

 private:
  // False when the screen refused the segments (an empty template): then
  // they are this bar's to delete.
  bool listed = false;
};
