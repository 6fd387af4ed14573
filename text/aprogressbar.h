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
  // Left to right; the bar owns them and lends them to the owner screen as
  // controls, which it never deletes.
  std::vector<OClipCheckBox*> segments;
  int value = 0;
  int x = 0, y = 0;
  int width = 0;
  int height = 0;
  int depth = 0;
};
