/*
 * Shows a non-negative integer as a row of digit clips copied from one template whose state d
 * shows digit d. Build makes the copies left to right, lends them to the owner screen and measures
 * the row. SetValue then sets each digit's state from the right, dropping digits that do not fit;
 * SetPosition moves the whole row. The destructor takes the digits back from the owner and deletes
 * them.
 */
#include "text/aclipnum.h"

#include <algorithm>

#include "engine/oclip.h"
#include "engine/oengine.h"
#include "engine/random.h"

AClipNum::AClipNum(OEngine* owner_, const OClip* templ, int value, int count, double x_, double y_, int gap_,
                   double depth_)
    : x(x_), y(y_), owner(owner_), templateClip(std::make_unique<OClip>(nullptr)) {
  // With no template the copy stays an empty clip, and the digits are copies of that.
  if (templ) templateClip->CopyFrom(templ);
  Build(value, count, gap_, depth_);
}

AClipNum::AClipNum(OEngine* owner_, const char* path, int value, int count, double x_, double y_, int gap_,
                   double depth_)
    : x(x_), y(y_), owner(owner_), templateClip(std::make_unique<OClip>(nullptr)) {
  templateClip->LoadFile(path);
  Build(value, count, gap_, depth_);
}

void AClipNum::Build(int value, int count, int gap_, double depth_) {
  digitCount = std::max(count, 0);
  gap = gap_;
  depth = depth_;
  height = templateClip->height;
  // The first digit starts at x truncated to an integer and each next one a digit width plus gap
  // further on, so width ends at the last digit's right edge.
  double cx = static_cast<int>(x);
  for (int i = 0; i < digitCount; ++i) {
    auto* digit = new OClip(nullptr);
    digit->CopyFrom(templateClip.get());
    digit->x = cx;
    digit->y = y;
    digit->depth = depth;
    digit->SetFrame(0, 0);
    digit->lent = true;
    digits.push_back(digit);
    if (owner) owner->AddClip(digit);
    cx += digit->width + gap;
  }
  width = cx - x - gap;
  SetValue(value, false);
}

AClipNum::~AClipNum() {
  // Reverse order; the owner only unlists each digit (false) and the display deletes it.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (owner) owner->RemoveClip(*it, false);
    delete *it;
  }
  digits.clear();
  FreeTemplate();
}

void AClipNum::SetValue(int value, bool animate) {
  // No caller shows a negative number; a wrong one must not pick states
  // that do not exist.
  value = std::max(value, 0);
  // Right to left, value % 10 then value / 10: 407 in four digits shows 0407, and 12345 in four
  // digits shows 2345.
  for (int i = digitCount - 1; i >= 0; --i) {
    OClip* digit = digits[i];
    const int d = value % 10;
    digit->x = (digit->width + gap) * i + x;
    digit->y = y;
    digit->depth = depth;
    if (!animate) {
      digit->stopped = false;
      digit->SetFrame(0, d);
    } else if (value != 0) {
      digit->stopped = false;
      // The start frame comes from the digit's own state, not the one shown.
      const OClip* state = d < digit->stateCount ? digit->states[d].get() : digit;
      const int frames = state->frameCount;
      // A random start frame in 0..frames-2, so a roll never begins on the last frame; a single
      // frame gives 0.
      const int r = frames > 1 ? rng::rand() % (frames - 1) : 0;
      digit->SetFrame(r, d);
    } else {
      // Once the remaining value is 0 the digit is a leading zero, held on the last frame of state
      // 0; a value of 0 holds even the rightmost digit there.
      digit->stopped = true;
      const OClip* state = digit->stateCount > 0 ? digit->states[0].get() : digit;
      digit->SetFrame(std::max(state->frameCount - 1, 0), 0);
    }
    value /= 10;
  }
}

void AClipNum::SetPosition(double nx, double ny, double ndepth) {
  for (OClip* digit : digits) {
    // Moves by the difference, so each digit keeps its offset within the row.
    digit->x += nx - x;
    digit->y += ny - y;
    digit->depth += ndepth - depth;
  }
  x = nx;
  y = ny;
  depth = ndepth;
}

void AClipNum::FreeTemplate() { templateClip.reset(); }
