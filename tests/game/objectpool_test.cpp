// The map's object storage: blocks apart and aligned across many slabs, a
// block let go taken again by its size only, and the map freeing each
// object and sprite the way it was made.
#include "game/objectpool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "engine/oengine.h"
#include "engine/owindow.h"
#include "tests/game/recording_field.h"

namespace {

TEST(ObjectPool, BlocksOfEverySizeStandApartAlignedAndOwned) {
  ObjectPool pool;
  const size_t sizes[] = {1, 8, 16, 17, 104, 112, 304, 1000};
  struct Taken {
    std::byte* p;
    size_t size;
    unsigned char mark;
  };
  std::vector<Taken> taken;
  // Interleaved, and enough of each for several slabs of its size.
  for (int i = 0; i < 5000; ++i)
    for (size_t s : sizes) {
      auto* p = static_cast<std::byte*>(pool.Take(s));
      const auto mark = static_cast<unsigned char>(taken.size() * 7 + 1);
      std::memset(p, mark, s);
      taken.push_back({p, s, mark});
    }
  for (const Taken& t : taken) {
    ASSERT_EQ(reinterpret_cast<uintptr_t>(t.p) % ObjectPool::kAlign, 0u) << t.size;
    ASSERT_TRUE(pool.Owns(t.p));
    ASSERT_TRUE(pool.Owns(t.p + t.size - 1));
    for (size_t i = 0; i < t.size; ++i) ASSERT_EQ(t.p[i], std::byte{t.mark}) << "block of " << t.size << " overwritten";
  }
  std::sort(taken.begin(), taken.end(), [](const Taken& a, const Taken& b) { return a.p < b.p; });
  for (size_t i = 1; i < taken.size(); ++i) ASSERT_LE(taken[i - 1].p + taken[i - 1].size, taken[i].p);
}

TEST(ObjectPool, OwnsNoneOfAnyoneElse) {
  ObjectPool pool;
  EXPECT_FALSE(pool.Owns(nullptr));
  int onStack = 0;
  auto onHeap = std::make_unique<int>(0);
  EXPECT_FALSE(pool.Owns(&onStack));
  EXPECT_FALSE(pool.Owns(onHeap.get()));
  pool.Take(64);
  EXPECT_FALSE(pool.Owns(&onStack));
  EXPECT_FALSE(pool.Owns(onHeap.get()));
}

TEST(ObjectPool, ABlockLetGoIsTakenAgainBySizeOnly) {
  ObjectPool pool;
  void* small = pool.Take(112);
  void* large = pool.Take(304);
  pool.Give(small);
  EXPECT_NE(pool.Take(304), small);
  EXPECT_EQ(pool.Take(100), small);  // 100 is kept in blocks of 112
  pool.Give(large);
  void* next = pool.Take(304);
  EXPECT_EQ(next, large);
}

struct Counted : OMapObject {
  explicit Counted(int* gone = nullptr) : gone(gone) {}
  ~Counted() override { ++*gone; }
  int* gone;
};

TEST(ObjectPool, UnmakeDestroysTheWholeObjectThroughItsBase) {
  ObjectPool pool;
  int gone = 0;
  Counted* made = pool.Make<Counted>(&gone);
  OMapObject* base = made;
  EXPECT_TRUE(pool.Unmake(base));
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(pool.Make<Counted>(&gone), made);  // the block is free again

  auto* stranger = new Counted(&gone);
  EXPECT_FALSE(pool.Unmake(static_cast<OMapObject*>(stranger)));
  EXPECT_EQ(gone, 1);  // left alone
  delete stranger;
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer still sees a dangling pointer into the storage: to an object
// let go, and past the end of one into a block no one took yet.
TEST(ObjectPoolDeathTest, TheSanitizerSeesWhatNoObjectHolds) {
  auto read = [](const volatile int* p) { std::printf("%d\n", *p); };
  {
    ObjectPool pool;
    int gone = 0;
    Counted* o = pool.Make<Counted>(&gone);
    pool.Unmake(o);
    EXPECT_DEATH(read(&o->code), "use-after-poison");
  }
  {
    ObjectPool pool;
    auto* block = static_cast<int*>(pool.Take(sizeof(int) * 4));
    EXPECT_DEATH(read(block + 4), "use-after-poison");
  }
  {
    RecordingField f;  // a sprite kept for the next one the map makes
    OMapObject* o = f.NewObject<OMapObject>();
    OClip* sprite = f.NewSprite();
    o->sprite = sprite;
    f.DeleteObject(o);
    EXPECT_DEATH(read(&sprite->lifetime), "use-after-poison");
    o = f.NewObject<OMapObject>();
    o->sprite = f.NewSprite();
    EXPECT_EQ(o->sprite, sprite);
    read(&sprite->lifetime);  // open again once handed out
    f.DeleteObject(o);
  }
}
#endif

// Every field of a clip a test can see, to tell one from a new clip.
std::string Fields(const OClip& c) {
  char line[512];
  std::snprintf(line, sizeof line,
                "size %dx%d at %g,%g,%g velocity %g,%g,%g translucency %d frame %d/%d state %d/%d visible %d "
                "stopped %d moving %d lists %zu,%zu,%zu,%zu parent %d lent %d layer %d lifetime %d delay %d "
                "drawn %d,%d,%d,%d,%d,%d,%d changed %d pass %u time %d dib %d shares %d state delay %d",
                c.width, c.height, c.x, c.y, c.depth, c.velocityX, c.velocityY, c.velocityDepth, c.translucency,
                c.currentFrame, c.frameCount, c.currentState, c.stateCount, c.visible, c.stopped, c.moving,
                c.frames.size(), c.states.size(), c.layers.size(), c.path.size(), c.parent != nullptr, c.lent,
                !c.layers.empty() && c.layers[0] != nullptr, c.lifetime, c.frameDelay, c.drawnRect.x, c.drawnRect.y,
                c.drawnRect.width, c.drawnRect.height, c.drawnVisible, c.drawnTranslucency, c.drawnFrame, c.changed,
                c.tickPass, c.frameTime, c.sharedDib != nullptr, c.SharesFrames(), c.FrameDelay(0));
  return line;
}

// A sprite the map makes again, after its object went, is as a new clip
// however the last one used it.
TEST(ObjectPool, ASpriteMadeAgainIsAsNew) {
  OClip source;  // two states of two frames, as the battle's sprites
  for (int k = 0; k < 2; ++k) {
    OClip* state = source.AddState();
    state->AddFrame(new OBitmap(8, 8));
    state->AddFrame(new OBitmap(8, 8));
  }
  const std::shared_ptr<const OClipFrames> table = source.Freeze();
  ASSERT_NE(table, nullptr);
  OClip parent;
  auto* section = new DibSection;
  section->Ref();  // the test's own, so the clips' references can go
  const struct Case {
    const char* name;
    std::function<void(OClip&)> use;
  } cases[] = {
      {"untouched", [](OClip&) {}},
      {"every field", [&](OClip& c) {
         c.width = c.height = 9;
         c.x = c.y = c.depth = 1;
         c.velocityX = c.velocityY = c.velocityDepth = 2;
         c.currentFrame = c.frameCount = c.currentState = c.stateCount = 3;
         c.visible = c.stopped = c.moving = false;
         c.parent = &parent;
         c.lent = true;
         c.lifetime = 0;
         c.frameDelay = 7;
         c.drawnRect = {1, 2, 3, 4};
         c.drawnVisible = true;
         c.drawnTranslucency = c.drawnFrame = 5;
         c.changed = true;
         c.tickPass = 11;
         c.frameTime = 12;
         c.AddPathPoint(1, 2, 3, 4, 5, false);
         c.SetSharedDib(section);
       }},
      {"frames of its own", [](OClip& c) {
         c.AddFrame(new OBitmap(8, 8));
         c.AddFrame(new OBitmap(4, 4));
         c.SetFrameDelay(40);
         c.SetTranslucency(100);
         c.SetFrame(1);
       }},
      {"states of its own", [](OClip& c) {
         c.AddState()->AddFrame(new OBitmap(8, 8));
         c.AddState()->AddFrame(new OBitmap(8, 8));
         c.SetFrameDelay(40, 1);
         c.SetFrame(0, 1);
       }},
      {"shared frames, stepped", [&](OClip& c) {
         c.ShareFrames(table);
         c.SetFrameDelay(30, -1);
         c.SetFrame(1, 1);
         c.Tick(50);
       }},
      {"shared, then its own", [&](OClip& c) {
         c.ShareFrames(table);
         c.SetTranslucency(10);
       }},
  };
  const OClip fresh;
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    RecordingField f;
    OMapObject* o = f.NewObject<OMapObject>();
    o->sprite = f.NewSprite();
    OClip* used = o->sprite;
    t.use(*used);
    f.DeleteObject(o);
    OClip* again = f.NewSprite();
    EXPECT_EQ(again, used);  // the same block, not one of the heap
    EXPECT_EQ(Fields(*again), Fields(fresh));
    again->ShareFrames(table);  // and it serves as one
    again->SetFrame(1, 1);
    EXPECT_EQ(again->layers[0], table->states[1].frames[1].get());
    OMapObject* next = f.NewObject<OMapObject>();
    next->sprite = again;
    f.DeleteObject(next);
  }
  EXPECT_EQ(section->users, 1);  // every clip let go of it
  DibSection::Unref(section);
}

// Objects and sprites from the map's storage and from new, mixed: every way
// the map lets one go frees it as it was made (under the sanitizer a wrong
// free stops the test; without, the heap refuses a block it never gave).
TEST(ObjectPool, TheMapFreesEachObjectAndSpriteAsItWasMade) {
  OWindow window;
  OEngine screen{&window, 0, 0, 800, 600};
  int made = 0, gone = 0;
  {
    RecordingField f;
    f.SetView(&screen, 16, 12, kBattleView);
    f.make = [&](int) -> OMapObject* {
      const bool pooled = made % 2 == 0, pooledSprite = made % 3 != 0;
      ++made;
      OMapObject* o = pooled ? f.NewObject<Counted>() : new Counted(&gone);
      static_cast<Counted*>(o)->gone = &gone;
      o->sprite = pooledSprite ? f.NewSprite() : new OClip;
      o->sprite->AddFrame(new OBitmap(8, 8));
      return o;
    };
    ASSERT_TRUE(f.LoadPlain(31, 23));
    f.ShowPage(0);
    std::vector<OMapObject*> movers;
    for (int i = 0; i < 6; ++i) movers.push_back(f.Mover("m", 2 + i, 2, OMapObject::None, 0, 0, Missile1));
    f.pendingRemovals = {movers[0], movers[1], f.GridAt(0, 0)};  // at the commit
    f.pendingAdditions = {f.Make("p", Missile1, 9, 9), f.Make("q", Gun1, 9, 9), f.Make("off", Gun1, -1, 0)};
    f.Commit();
    EXPECT_EQ(gone, 4);  // two movers, a wall, the part refused off the map
    f.DeleteObject(f.GridAt(1, 0));
    f.grid[1] = nullptr;
    EXPECT_EQ(gone, 5);
    f.pendingAdditions = {f.Make("left pending", Missile1, 3, 3)};
    f.ShowPage(1);
    f.Clear();
    EXPECT_EQ(gone, made - 1);  // all but the one still pending
    EXPECT_TRUE(screen.clips.empty());
  }
  EXPECT_EQ(gone, made);
}

}  // namespace
