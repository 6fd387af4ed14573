// The sprite files of a data folder against the uses the game puts them to.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/clipfile.h"
#include "engine/clpformat.h"
#include "engine/oclip.h"
#include "game/clipids.h"
#include "game/datafolder.h"
#include "game/elementcode.h"
#include "platform/files.h"
#include "tools/datacheck.h"

namespace fs = std::filesystem;

namespace {

// The sequences of a clip: its states, or the clip itself when the file has
// one sequence.
std::vector<const OClip*> Sequences(const OClip& c) {
  std::vector<const OClip*> out;
  // The pointers point into c, so they stay valid only while c lives.
  if (c.states.empty()) {
    out.push_back(&c);
  } else {
    for (const auto& s : c.states) out.push_back(s.get());
  }
  return out;
}

// A key counts as set only when it lies in 0 to 0xFFFFFF; a negative or larger value means the
// picture has no key.
bool HasKey(const OBitmap& b) { return b.colourKey >= 0 && b.colourKey <= 0xFFFFFF; }

// 0xRRGGBB of pixel (x, y) from the top left; pictures are stored bottom-up.
int PixelAt(const OBitmap& b, int x, int y) {
  // Row y from the top is stored row Height() - 1 - y, so y 0 of a 10-high picture reads stored
  // row 9. The stride may include padding, and the bytes run blue, green, red.
  const std::uint8_t* p = b.Pixels() + static_cast<std::ptrdiff_t>(b.Height() - 1 - y) * b.Stride() + x * 3;
  return p[2] << 16 | p[1] << 8 | p[0];
}

std::string Hex(int colour) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%06X", colour);
  return buf;
}

// One loaded sprite file and the problems found in it.
struct Sprite {
  // The clip is borrowed: CheckSprites keeps each OClip in a std::map, whose elements do not move,
  // so the reference stays valid while that map lives.
  const OClip& clip;
  std::string path;
  // A single list shared by every Sprite of a run; Bad prefixes each entry with the path.
  std::vector<std::string>& problems;

  void Bad(const std::string& why) const { problems.push_back(path + ": " + why); }

  std::vector<const OClip*> Seqs() const { return Sequences(clip); }
  // Skips sequences without frames and returns null when no sequence has any; CheckSprites reports
  // such a file as holding no frame and runs no rule on it.
  const OBitmap* First() const {
    for (const OClip* s : Seqs())
      if (!s->frames.empty()) return s->frames.front().get();
    return nullptr;
  }
  // The widest frame over all sequences, so MaxWidth and MaxHeight may come from different frames;
  // both are 0 with no frames.
  int MaxWidth() const {
    int w = 0;
    for (const OClip* s : Seqs())
      for (const auto& f : s->frames) w = std::max(w, f->Width());
    return w;
  }
  int MaxHeight() const {
    int h = 0;
    for (const OClip* s : Seqs())
      for (const auto& f : s->frames) h = std::max(h, f->Height());
    return h;
  }
  std::string Size() const { return std::to_string(MaxWidth()) + " x " + std::to_string(MaxHeight()); }

  void States(int n) const {
    // Only clip.states is counted, so a one-sequence file has 0 states and fails States(3).
    if (static_cast<int>(clip.states.size()) != n)
      Bad("has " + std::to_string(clip.states.size()) + " states, its use needs " + std::to_string(n));
  }
  void AtLeastStates(int n) const {
    if (static_cast<int>(clip.states.size()) < n)
      Bad("has " + std::to_string(clip.states.size()) + " states, its use needs at least " + std::to_string(n));
  }
  // One sequence of exactly n frames.
  void Frames(int n) const {
    // Returns after the states message so the frame count is not reported as well.
    if (!clip.states.empty()) return Bad("has states, its use needs one sequence of " + std::to_string(n) + " frames");
    if (static_cast<int>(clip.frames.size()) != n)
      Bad("has " + std::to_string(clip.frames.size()) + " frames, its use needs " + std::to_string(n));
  }
  void Exactly(int w, int h) const {
    // Stops at the first frame of the wrong size, giving at most one message.
    for (const OClip* s : Seqs())
      for (const auto& f : s->frames)
        if (f->Width() != w || f->Height() != h)
          return Bad("has a " + std::to_string(f->Width()) + " x " + std::to_string(f->Height()) +
                     " frame, its use needs " + std::to_string(w) + " x " + std::to_string(h));
  }
  // Within a fifth of the size the layout counts on.
  void About(int w, int h) const {
    // Integer test of |v - want| * 5 <= want: for want 30 this accepts 24 to 36 (|36 - 30| * 5 =
    // 30), while 37 gives 35 and fails.
    auto near = [](int v, int want) { return std::abs(v - want) * 5 <= want; };
    if (!near(MaxWidth(), w) || !near(MaxHeight(), h))
      Bad("is " + Size() + ", its place wants about " + std::to_string(w) + " x " + std::to_string(h));
  }
  void AtMost(int w, int h) const {
    if (MaxWidth() > w || MaxHeight() > h)
      Bad("is " + Size() + ", its place allows at most " + std::to_string(w) + " x " + std::to_string(h));
  }
  void Opaque() const {
    // Only the first picture is tested; a file with no frame passes here.
    const OBitmap* f = First();
    if (f && HasKey(*f)) Bad("its first picture has colour key " + Hex(f->colourKey) + ", its use needs it opaque");
  }
  void Keyed() const {
    for (const OClip* s : Seqs())
      for (const auto& f : s->frames)
        if (!HasKey(*f)) return Bad("has a frame without a colour key");
  }
  // The middle of the first picture shows what lies behind it.
  void HollowMiddle() const {
    // The middle is the pixel at (Width / 2, Height / 2) from the top, (15, 15) for 30 x 30; a
    // picture without pixel data is skipped.
    const OBitmap* f = First();
    if (!f || !f->HasPixels()) return;
    if (!HasKey(*f) || PixelAt(*f, f->Width() / 2, f->Height() / 2) != f->colourKey)
      Bad("its middle is not keyed, its use needs it hollow");
  }
  // Each sequence ends the clip with its last frame (action 2).
  void EndsItself() const {
    for (const OClip* s : Seqs())
      if (s->frames.empty() || s->frames.back()->action != FrameDie)
        return Bad("a sequence does not end with action 2, so the sprite would stay for ever");
  }
  // Every sequence at least n frames that run round for ever: none stops
  // or ends the clip.
  void Loops(int n) const {
    for (const OClip* s : Seqs()) {
      // Returns at the first bad sequence, so the sprite gets at most one message from this check.
      if (static_cast<int>(s->frames.size()) < n)
        return Bad("a sequence has " + std::to_string(s->frames.size()) + " frames, its use needs at least " +
                   std::to_string(n) + " looping ones");
      for (const auto& f : s->frames)
        if (f->action == FrameStop || f->action == FrameDie || f->action == FrameGoToStop)
          return Bad("a looping sequence has a frame with action " + std::to_string(f->action));
    }
  }
  void SameSizeAs(const Sprite* other, const char* what) const {
    // A null other passes; that happens when the chassis file is missing or empty.
    if (other && (MaxWidth() != other->MaxWidth() || MaxHeight() != other->MaxHeight()))
      Bad("is " + Size() + ", " + what + " " + other->path + " is " + other->Size() + "; they must line up");
  }
};

// Frame actions that would send the clip to a state or frame it does not have.
void CheckActions(const Sprite& s) {
  // A go-to either targets its own sequence (FrameGoTo with argB -1, FrameGoToStop with argB 1000)
  // or indexes a state by argB, and argA must then be a frame of that target.
  const std::vector<const OClip*> seqs = s.Seqs();
  const int states = static_cast<int>(s.clip.states.size());
  for (std::size_t i = 0; i < seqs.size(); ++i) {
    for (std::size_t f = 0; f < seqs[i]->frames.size(); ++f) {
      const OBitmap& b = *seqs[i]->frames[f];
      const std::string at = "state " + std::to_string(i) + " frame " + std::to_string(f);
      // Actions outside 0 to 5 are reported and not resolved further.
      if (b.action < 0 || b.action > 5) {
        s.Bad(at + " has unknown frame action " + std::to_string(b.action));
        continue;
      }
      if (b.action != FrameGoTo && b.action != FrameGoToStop) continue;
      const bool own = (b.action == FrameGoTo && b.argB == -1) || (b.action == FrameGoToStop && b.argB == 1000);
      const OClip* target = own ? seqs[i] : nullptr;
      // A file without states has one sequence, the clip itself, so argB 0 is accepted there as
      // well: a four-state file accepts 0 to 3, a stateless one only 0.
      if (!own && b.argB >= 0 && (b.argB < states || (states == 0 && b.argB == 0))) target = seqs[b.argB];
      if (!target) s.Bad(at + " goes to state " + std::to_string(b.argB) + ", which the file does not have");
      else if (b.argA < 0 || b.argA >= static_cast<int>(target->frames.size()))
        s.Bad(at + " goes to frame " + std::to_string(b.argA) + ", which its state does not have");
    }
  }
}

// Battle sprites are driven by the battle: they never end themselves nor
// change state on their own.
void NoSelfDrivenFrames(const Sprite& s) {
  const std::vector<const OClip*> seqs = s.Seqs();
  for (std::size_t i = 0; i < seqs.size(); ++i)
    for (const auto& f : seqs[i]->frames) {
      const int own = static_cast<int>(i);
      // Going to the own sequence is allowed, either through the -1 or 1000 marker or through the
      // state's own index; any other argB counts as a change.
      const bool changes = (f->action == FrameGoTo && f->argB != -1 && f->argB != own) ||
                           (f->action == FrameGoToStop && f->argB != 1000 && f->argB != own);
      // The die test comes first, and the check returns at the first finding.
      if (f->action == FrameDie) return s.Bad("state " + std::to_string(i) + " has a frame with action 2 (die)");
      if (changes) return s.Bad("state " + std::to_string(i) + " has a frame that changes the state by itself");
    }
}

// Editor sprites: square, frame 0 over black and frame 1 the same over white.
void EditorSprite(const Sprite& s) {
  s.Frames(2);
  // Frames(2) has already reported a wrong shape, so the comparison below just stops.
  if (!s.clip.states.empty() || s.clip.frames.size() != 2) return;
  const OBitmap& black = *s.clip.frames[0];
  const OBitmap& white = *s.clip.frames[1];
  if (black.Width() != black.Height() || white.Width() != black.Width() || white.Height() != black.Height())
    return s.Bad("frames are " + std::to_string(black.Width()) + " x " + std::to_string(black.Height()) + " and " +
                 std::to_string(white.Width()) + " x " + std::to_string(white.Height()) +
                 ", the zoom needs two equal squares");
  if (!black.HasPixels() || !white.HasPixels()) return;
  // Each channel of frame 0 must be no lighter than the same channel of frame 1: black 0x102030
  // against white 0x0F3040 fails on red, 0x10 > 0x0F.
  for (int y = 0; y < black.Height(); ++y)
    for (int x = 0; x < black.Width(); ++x) {
      const int b = PixelAt(black, x, y), w = PixelAt(white, x, y);
      for (int shift : {0, 8, 16})
        if (((b >> shift) & 255) > ((w >> shift) & 255))
          return s.Bad("frame 0 is lighter than frame 1 at (" + std::to_string(x) + ", " + std::to_string(y) +
                       "): frame 0 is the picture over black, frame 1 over white");
    }
}

using Check = std::function<void(const Sprite&)>;

// path is compared as an exact string with the folder-relative, slash-separated keys that
// CheckSprites builds.
struct Rule {
  std::string path;
  Check check;
};

// set 1 is the play sprites, 2 the editor sprites and 3 the icons; set has to be 1 to 3 because it
// indexes the array from set - 1.
std::string SetPath(int set, int n) {
  const datafolder::SpriteSetFiles* sets[] = {&datafolder::kPlaySprites, &datafolder::kEditSprites,
                                              &datafolder::kIconSprites};
  return sets[set - 1]->Path(n);
}

// Files the game loads without any constraint still get a rule, so a missing one is reported.
void NoRule(const Sprite&) {}

// The shared backgrounds "clp/bgN.clp": overlays of the right strip, the
// backdrop and the three frames, whose windows show the dialog behind.
void SharedBackgroundRules(std::vector<Rule>& r) {
  // Each id gets a rule; ids not named in the switch keep NoRule.
  for (int n = 0; n < sharedbg::Count; ++n) {
    Check c = NoRule;
    switch (n) {
      case sharedbg::GameOverCaption: case sharedbg::GameOverAnchor: c = [](const Sprite& s) { s.Frames(2); }; break;
      case sharedbg::PauseLower: case sharedbg::DemoUpper: case sharedbg::PauseUpper: case sharedbg::DemoLower:
        c = [](const Sprite& s) { s.AtMost(24, 600); };  // the right strip
        break;
      case sharedbg::Backdrop: c = [](const Sprite& s) { s.Exactly(800, 600); s.Opaque(); }; break;
      case sharedbg::LargeFrame: case sharedbg::PlainFrame: case sharedbg::TopFrame:
        c = [](const Sprite& s) { s.HollowMiddle(); };
        break;
    }
    r.push_back({datafolder::kSharedBackgrounds.Path(n), c});
  }
}

// The shared buttons "clp/butN.clp": three looks a button, six a check box.
void SharedButtonRules(std::vector<Rule>& r) {
  for (int n = 0; n < sharedbutton::Count; ++n) {
    // Each shared button defaults to three states unless the switch picks another rule.
    Check c = [](const Sprite& s) { s.States(3); };
    switch (n) {
      case sharedbutton::ScorePanel: c = [](const Sprite& s) { s.States(3); s.About(360, 36); }; break;
      case sharedbutton::FullScreenBox: case sharedbutton::CustomBox: c = [](const Sprite& s) { s.States(6); }; break;
      case sharedbutton::Lamp: c = [](const Sprite& s) { s.States(6); s.About(30, 30); }; break;
      case sharedbutton::ArrowUp: case sharedbutton::ArrowDown:
        c = [](const Sprite& s) { s.States(3); s.AtMost(40, 600); };
        break;
      case sharedbutton::ScrollTrack: c = [](const Sprite& s) { s.Opaque(); }; break;
    }
    r.push_back({datafolder::kSharedButtons.Path(n), c});
  }
}

// The intro's 400 x 400 picture, keyed by the colour the intro draws it
// with, and light at the bottom, where the version text stands.
void IntroPicture(const Sprite& s) {
  // Exactly only reports, so a picture of another size still has its key and strip tested.
  s.Exactly(400, 400);
  const OBitmap* f = s.First();
  if (!f || !f->HasPixels()) return;
  // The key is compared with the fixed colour the intro draws the picture with.
  if (f->colourKey != 0x004129) s.Bad("has colour key " + Hex(f->colourKey) + ", the intro needs 0x004129");
  long sum[3] = {0, 0, 0};
  int n = 0;
  // Rows 365 to 399 from the top are the bottom 35 rows of a 400-high picture; n counts the pixels
  // summed. In the sum, c 0 takes red (shift 16), 1 green and 2 blue.
  for (int y = 365; y < 400 && y < f->Height(); ++y)
    for (int x = 0; x < f->Width(); ++x, ++n)
      for (int c = 0; c < 3; ++c) sum[c] += (PixelAt(*f, x, y) >> (16 - 8 * c)) & 255;
  const int want[3] = {0xE5, 0xC6, 0x0F};
  // Each channel's truncated average must lie within 40 of its target: an average red of 192
  // against 0xE5 (229) passes at 37, while 176 fails at 53. The n > 0 guard covers a picture of
  // zero width.
  for (int c = 0; c < 3 && n > 0; ++c)
    if (std::abs(sum[c] / n - want[c]) > 40) {
      s.Bad("the strip at y 365-400 averages " + Hex(int(sum[0] / n) << 16 | int(sum[1] / n) << 8 | int(sum[2] / n)) +
            ", the version text needs it close to 0xE5C60F");
      break;
    }
}

// The dialogs' digits: ten states of one keyed frame, all as wide.
void DialogDigits(const Sprite& s) {
  s.States(10);
  // This runs before the width loop so that frames[0] exists there; First() is not null, because
  // rules only run on sprites with a frame.
  for (const OClip* q : s.Seqs())
    if (q->frames.size() != 1) return s.Bad("a digit state has " + std::to_string(q->frames.size()) + " frames, not 1");
  for (const OClip* q : s.Seqs())
    if (q->frames[0]->Width() != s.First()->Width()) return s.Bad("the digits differ in width");
  s.About(20, 30);
  s.Keyed();
}

// The pictures of one screen each: the intro, the digits and the
// advertisement screen's background and buttons.
void ScreenPictureRules(std::vector<Rule>& r) {
  r.push_back({datafolder::kIntroPicture, IntroPicture});
  r.push_back({datafolder::kDigits, DialogDigits});
  r.push_back({datafolder::kPromoBackground, [](const Sprite& s) { s.Exactly(800, 600); }});
  r.push_back({datafolder::kPromoPictureButton, [](const Sprite& s) { s.States(3); s.AtMost(163, 36); }});
  r.push_back({datafolder::kPromoCaptionButton, [](const Sprite& s) { s.States(3); s.AtMost(237, 36); }});
  r.push_back({datafolder::kPromoCloseButton, [](const Sprite& s) { s.States(3); s.AtMost(70, 36); }});
  r.push_back({datafolder::kPromoQuitButton, [](const Sprite& s) { s.States(3); s.AtMost(70, 36); }});
}

// Battle sprites, one per element code; a tank's parts line up with the
// chassis sprite.
void BattleSpriteRules(const Sprite* chassis, std::vector<Rule>& r) {
  // A rule is first picked by element kind, and then a code named in the second switch replaces it
  // outright rather than adding to it.
  for (int n = 0; n < datafolder::kPlaySprites.count; ++n) {
    Check c = NoRule;
    auto fourWay = [](const Sprite& s) { s.States(4); };
    switch (KindOf(n)) {  // the parts, missiles and tanks by kind; the cells of a look of their own by code
      case ElementKind::Chassis:
        // The chassis pointer is captured; the chassis's own file is compared with itself and
        // always matches.
        c = [chassis](const Sprite& s) { s.States(4); s.Loops(2); s.SameSizeAs(chassis, "chassis"); };
        break;
      case ElementKind::Gun: case ElementKind::MachineGun:
        c = [chassis](const Sprite& s) { s.States(4); s.SameSizeAs(chassis, "chassis"); };
        break;
      case ElementKind::Missile: case ElementKind::Tank: c = fourWay; break;
      default: break;
    }
    switch (n) {
      case 0: case 3: c = [](const Sprite& s) { s.Exactly(48, 48); }; break;
      case 1: case 4: case 37: case 38: case 40: c = [](const Sprite& s) { s.AtLeastStates(2); }; break;
      case 5: c = [](const Sprite& s) { s.Loops(3); }; break;
      case 6: case 26: case 27: case 33: c = [](const Sprite& s) { s.AtLeastStates(2); }; break;
      case 39: c = fourWay; break;
    }
    // c is captured by value, and every battle sprite gets NoSelfDrivenFrames before its own rule.
    r.push_back({SetPath(1, n), [c](const Sprite& s) { NoSelfDrivenFrames(s); c(s); }});
  }
}

// The battle's digits roll through their frames and stop on their digit.
void RollingDigits(const Sprite& s) {
  s.States(10);
  s.AtMost(800, 16);
  const std::vector<const OClip*> q = s.Seqs();
  // A wrong state count has already been reported, and digits of one frame have nothing to roll,
  // so both stop here.
  if (q.size() != 10 || q[0]->frames.size() < 2) return;
  for (const OClip* d : q) {
    // Every state is compared with state 0's frame count.
    if (d->frames.size() != q[0]->frames.size()) return s.Bad("rolling digit states differ in frame count");
    if (d->frames.back()->action != FrameStop)
      return s.Bad("a rolling digit state does not end on its digit with action 1");
  }
}

// The icon set: buttons unless named here.
void IconRules(std::vector<Rule>& r) {
  for (int n = 0; n < icon::Count; ++n) {
    // Icons default to three-state buttons; the frame pieces are set to NoRule and are checked
    // together in BattleFrameRules.
    Check c = [](const Sprite& s) { s.States(3); };  // buttons
    switch (n) {
      case icon::PaletteFrame: c = [](const Sprite& s) { s.About(30, 30); s.HollowMiddle(); }; break;
      case icon::DrawBox: case icon::EraseBox: c = [](const Sprite& s) { s.States(6); }; break;
      case icon::SelectorPrev: case icon::SelectorNext:
        c = [](const Sprite& s) { s.States(3); s.AtMost(26, 600); };
        break;
      case icon::Digits: c = RollingDigits; break;
      case icon::Tracer: c = [](const Sprite& s) { s.EndsItself(); }; break;
      case icon::SideHelp: c = [](const Sprite& s) { s.States(3); s.About(20, 20); }; break;
      case icon::FrameTop: case icon::FrameBottom: case icon::FrameLeft: case icon::FrameRight: c = NoRule; break;
      case icon::EditorPanel: c = [](const Sprite& s) { s.Exactly(800, 600); }; break;
      case icon::ShieldSparkle: case icon::FreezeSparkle:
        c = [](const Sprite& s) { s.States(3); s.EndsItself(); };
        break;
    }
    r.push_back({SetPath(3, n), c});
  }
}

// The battle frame: left plus right 32 wide, top plus bottom 24 high.
void BattleFrameRules(const std::map<std::string, Sprite>& loaded, std::vector<Rule>& r) {
  // Looks only among loaded sprites; a missing piece skips its pair's check.
  auto find = [&loaded](int n) -> const Sprite* {
    auto it = loaded.find(SetPath(3, n));
    return it == loaded.end() ? nullptr : &it->second;
  };
  const Sprite* top = find(icon::FrameTop);
  const Sprite* bottom = find(icon::FrameBottom);
  const Sprite* left = find(icon::FrameLeft);
  const Sprite* right = find(icon::FrameRight);
  // The sum is tested now, while the rules are built; a failing pair adds a rule to the top or
  // left file that just reports, for example top 12 plus bottom 10 making 22.
  if (top && bottom && top->MaxHeight() + bottom->MaxHeight() != 24)
    r.push_back({top->path, [bottom](const Sprite& s) {
                   s.Bad("is " + std::to_string(s.MaxHeight()) + " high and " + bottom->path + " " +
                         std::to_string(bottom->MaxHeight()) + ": together they must make 24");
                 }});
  if (left && right && left->MaxWidth() + right->MaxWidth() != 32)
    r.push_back({left->path, [right](const Sprite& s) {
                   s.Bad("is " + std::to_string(s.MaxWidth()) + " wide and " + right->path + " " +
                         std::to_string(right->MaxWidth()) + ": together they must make 32");
                 }});
}

// Every sprite file the game loads, with what its use needs.
std::vector<Rule> Rules(const std::map<std::string, Sprite>& loaded) {
  // With an empty map, as GameSpritePaths passes, the chassis is null and BattleFrameRules adds
  // nothing, yet every path still appears through the other builders.
  std::vector<Rule> r;
  SharedBackgroundRules(r);
  SharedButtonRules(r);
  ScreenPictureRules(r);
  // Play-set sprite 9 is the chassis that the parts are sized against.
  auto chassis = loaded.find(SetPath(1, 9));
  BattleSpriteRules(chassis == loaded.end() ? nullptr : &chassis->second, r);
  for (int n = 0; n < datafolder::kEditSprites.count; ++n) r.push_back({SetPath(2, n), EditorSprite});
  IconRules(r);
  BattleFrameRules(loaded, r);
  return r;
}

}  // namespace

std::vector<std::string> tools::GameSpritePaths() {
  std::vector<std::string> out;
  // Duplicates are dropped by a linear search, keeping the order in which paths were first seen.
  for (const Rule& r : Rules({}))
    if (std::find(out.begin(), out.end(), r.path) == out.end()) out.push_back(r.path);
  return out;
}

// Returns false only when the file cannot be read or the plain load fails. A game file is first
// loaded with why and path; if that fails but the plain load succeeds, the file reads whole, and
// why goes to overBudget.
bool tools::ReadSprite(const std::string& path, OClip& clip, bool counted, std::string& overBudget) {
  overBudget.clear();
  std::string bytes;
  if (plat::ReadRegularFile(path, clp::kMaxFileSize, bytes) != plat::FileRead::Ok) return false;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::string why;
  if (counted && LoadClipMemory(clip, data, bytes.size(), &why, &path)) return true;
  if (!LoadClipMemory(clip, data, bytes.size())) return false;
  if (counted) overBudget = why;  // it reads whole without the budget
  return true;
}

void tools::CheckSprites(const std::string& dir, DataFindings& out) {
  // Every sprite file of the folder, read with the game's own reader.
  std::map<std::string, OClip> clips;
  std::map<std::string, Sprite> loaded;
  std::error_code ec;
  const fs::path root(dir);
  std::vector<std::string> paths;
  // An iteration error ends the walk quietly; without a clp folder nothing is read, and every rule
  // path is reported missing.
  for (fs::recursive_directory_iterator it(root / "clp", ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".clp")
      paths.push_back(it->path().lexically_relative(root).generic_string());
  std::sort(paths.begin(), paths.end());
  const std::vector<std::string> game = GameSpritePaths();
  for (const std::string& p : paths) {
    ++out.files;
    // The entry is made before reading, so an unreadable game file is counted in clips and is not
    // also reported as missing below.
    OClip& clip = clips[p];
    std::string overBudget;
    const bool counted = std::find(game.begin(), game.end(), p) != game.end();
    if (!ReadSprite((root / p).string(), clip, counted, overBudget)) {
      out.problems.push_back(p + ": the game's reader refuses it");
      continue;
    }
    if (!overBudget.empty()) out.problems.push_back(p + ": the game would not load it: " + overBudget);
    // The Sprite refers to the clip in clips and to out.problems, both of which outlive loaded.
    Sprite& s = loaded.emplace(p, Sprite{clip, p, out.problems}).first->second;
    // A file without frames is reported once here, and the rules later skip it.
    if (!s.First()) {
      s.Bad("holds no frame");
      continue;
    }
    CheckActions(s);
  }
  for (const Rule& rule : Rules(loaded)) {
    auto it = loaded.find(rule.path);
    if (it != loaded.end()) {
      if (it->second.First()) rule.check(it->second);
    } else if (!clips.count(rule.path)) {
      // A path can come from several rules, so it is listed as missing only once.
      if (std::find(out.missing.begin(), out.missing.end(), rule.path) == out.missing.end())
        out.missing.push_back(rule.path);
    }
  }
}
