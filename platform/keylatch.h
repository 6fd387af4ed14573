// The key state both backends keep for Platform::IsKeyHeld and
// Platform::PollKey: what is held now, and what has been down since the
// last poll of each key.
#pragma once

#include <algorithm>
#include <iterator>

#include "platform/keys.h"

namespace plat {

class KeyLatch {
 public:
  // A press latches the key, and every key held with it, so a combination
  // tapped between two polls (Ctrl+arrow) reads as held together even when
  // one of its keys had been polled before the other came down.
  void Press(int vk) {
    if (!Valid(vk)) return;
    held_[vk] = true;
    for (int k = 0; k < key::Count; ++k) pressed_[k] = pressed_[k] || held_[k];
  }
  // A key set down directly, without the order of events (a test script
  // that sets every key at once): it latches itself alone.
  void Hold(int vk) {
    if (Valid(vk)) held_[vk] = pressed_[vk] = true;
  }
  void Release(int vk) {
    if (Valid(vk)) held_[vk] = false;
  }
  // Releases that will never arrive (the window lost the focus).
  void ReleaseAll() { std::fill(std::begin(held_), std::end(held_), false); }
  // Presses made so far are no one's: held keys stay down.
  void ForgetPresses() { std::fill(std::begin(pressed_), std::end(pressed_), false); }

  bool Held(int vk) const { return Valid(vk) && held_[vk]; }
  // Held now or latched since the last poll of this key.
  bool Poll(int vk) {
    if (!Valid(vk)) return false;
    const bool down = held_[vk] || pressed_[vk];
    pressed_[vk] = false;
    return down;
  }

 private:
  static bool Valid(int vk) { return vk >= 0 && vk < key::Count; }
  bool held_[key::Count] = {};
  bool pressed_[key::Count] = {};
};

}  // namespace plat
