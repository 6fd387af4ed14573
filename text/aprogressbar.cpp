/*
 * Builds a row of check-box segments from one template and lends each to the owner screen as a
 * control. Segments 0..value are kept checked, and a click on a segment reaches OnSegmentClick,
 * which sets the value to that segment's index.
 */
#include "text/aprogressbar.h"

#include "engine/oclipbutton.h"
#include "engine/oengine.h"

AProgressBar::AProgressBar(OEngine* owner_, int segmentCount, int x_, int y_, int depth_, int gap,
                           const OClip* segmentTemplate)
    : owner(owner_), x(x_), y(y_), depth(depth_) {
  for (int i = 0; i < segmentCount; ++i) {
    auto* segment = new OClipCheckBox;
    segment->CopyFrom(segmentTemplate);
    // The first segment sits at x + gap, and each next one a segment width plus gap further on.
    segment->x = x + width + gap;
    segment->y = y;
    segment->depth = depth;
    segment->Uncheck();
    segment->lent = true;
    segments.push_back(segment);
    if (owner) owner->AddControl(segment);
    width += segment->width + gap;
    height = segment->height;
  }
  // A bar is never without a value: the first segment is lit.
  SetValue(0);
}

AProgressBar::~AProgressBar() {
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    if (owner) owner->RemoveControl(*it, false);
    delete *it;
  }
}

void AProgressBar::SetValue(int n) {
  // The unsigned cast turns a negative n into a huge number, so this one test refuses both
  // negatives and values above the count.
  if (static_cast<unsigned>(n) > segments.size()) return;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i <= static_cast<unsigned>(n))
      segments[i]->Check();
    else
      segments[i]->Uncheck();
  }
  value = n;
}

bool AProgressBar::OnSegmentClick(const OClipCheckBox* checkBox) {
  for (size_t i = 0; i < segments.size(); ++i) {
    if (segments[i] == checkBox) {
      SetValue(static_cast<int>(i));
      return true;
    }
  }
  // The check box is not one of this bar's segments.
  return false;
}
