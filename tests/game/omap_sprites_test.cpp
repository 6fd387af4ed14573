// The map's sprites on a screen: tiles, the drawn and near windows, placing,
// and who lists and deletes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "engine/oengine.h"
#include "engine/owindow.h"
#include "tests/game/recording_field.h"

namespace {

using D = OMapObject::direction;

// A clip of one blank w x h bitmap, returned as a raw pointer.
OClip* Sprite(int w, int h) {
  OClip* clip = new OClip;
  clip->AddFrame(new OBitmap(w, h));
  return clip;
}

// A battle-sized view at (16, 12) on a screen; floor tiles 48 x 48, the rest 40 x 40.
class Sprites : public ::testing::Test {
 protected:
  // The view's top-left cell is drawn at pixel (16, 12) on the screen.
  void SetUp() override {
    f.SetView(&screen, 16, 12, kBattleView);
    // Floor tiles fill a 48-pixel cell and other sprites are 40 wide. Centring one therefore
    // leaves (48 - 40) / 2 = 4 pixels on each side, which is the + 4 in the expected positions
    // below.
    f.make = [](int code) {
      OMapObject* o = new OMapObject;
      const int size = code == Floor ? 48 : 40;
      o->sprite = Sprite(size, size);
      return o;
    };
  }
  // True when the object's sprite is in the screen's clip list.
  bool Listed(const OMapObject* o) const {
    return std::find(screen.clips.begin(), screen.clips.end(), o->sprite) != screen.clips.end();
  }
  size_t CountListed(const std::vector<OMapObject*>& objects) const {
    size_t n = 0;
    // Null entries count as not listed.
    for (const OMapObject* o : objects) n += o && Listed(o);
    return n;
  }

  // Declared before screen, which takes its address. f comes last, so it is destroyed first, while
  // the screen still exists.
  OWindow window;
  OEngine screen{&window, 0, 0, 800, 600};
  RecordingField f;
};

TEST_F(Sprites, TilesCoverTheDrawnAreaAndNeverMove) {
  ASSERT_TRUE(f.LoadPlain(31, 23));
  // 192 tiles = 16 x 12 drawn cells, not one per cell of the 31 x 23 level.
  ASSERT_EQ(f.tiles.size(), 192u);
  EXPECT_EQ(screen.clips.size(), 192u);  // nothing else is shown before the view
  const OClip* first = f.tiles[0]->sprite;
  // The first tile sits at the view origin.
  EXPECT_DOUBLE_EQ(first->x, 16);
  EXPECT_DOUBLE_EQ(first->y, 12);
  const OClip* last = f.tiles[191]->sprite;  // column 15, row 11 of the drawn area
  // 15 * 48 + 16 = 736 and 11 * 48 + 12 = 540.
  EXPECT_DOUBLE_EQ(last->x, 15 * 48 + 16);
  EXPECT_DOUBLE_EQ(last->y, 11 * 48 + 12);
  // Showing another page must move no tile.
  f.ShowPage(3);
  EXPECT_DOUBLE_EQ(last->x, 15 * 48 + 16);
}

TEST_F(Sprites, ShowAtListsDrawnGridSpritesAndNearMovers) {
  ASSERT_TRUE(f.LoadPlain(61, 45));
  // With ShowAt(15, 11) the drawn area covers columns 15 to 30 and rows 11 to 22. So (20, 15) is 5
  // columns and 4 rows in: x = 5 * 48 + 16 + 4 = 260 and y = 4 * 48 + 12 + 4 = 208.
  OMapObject* drawn = f.Put("drawn", Wall, 20, 15);
  OMapObject* nearCell = f.Put("nearCell", Wall, 14, 15);  // near, not drawn: grid sprites stay off
  OMapObject* near = f.Mover("near", 14, 15, OMapObject::None, 0);
  // Column 13 is two left of the drawn area, one past the near window.
  OMapObject* far = f.Mover("far", 13, 15, OMapObject::None, 0);
  int c = 15, r = 11;
  f.ShowAt(c, r);
  EXPECT_TRUE(Listed(drawn));
  EXPECT_FALSE(Listed(nearCell));
  EXPECT_TRUE(Listed(near));
  EXPECT_FALSE(Listed(far));
  // Placed one cell left of the drawn area's edge, centred in its cell.
  EXPECT_DOUBLE_EQ(near->sprite->x, -48 + 16 + 4);
  EXPECT_DOUBLE_EQ(drawn->sprite->x, 5 * 48 + 16 + 4);
  EXPECT_DOUBLE_EQ(drawn->sprite->y, 4 * 48 + 12 + 4);
}

TEST_F(Sprites, HideViewThenShowAtTheSameOriginListsTheSameClips) {
  ASSERT_TRUE(f.LoadPlain(31, 23));
  f.Put("part", Gun1, 5, 5);
  f.Mover("m", 7, 7, OMapObject::None, 0);
  f.Mover("off", 20, 7, OMapObject::None, 0);
  f.ShowPage(0);
  // A snapshot of the listed clips, compared as a set so that list order does not matter.
  const std::set<OClip*> shown(screen.clips.begin(), screen.clips.end());
  f.HideView();
  EXPECT_EQ(screen.clips.size(), 192u);  // the tiles stay
  f.ShowPage(0);
  EXPECT_EQ(std::set<OClip*>(screen.clips.begin(), screen.clips.end()), shown);
}

// Cell (3, 2) centred is x = 3 * 48 + 16 + 4 = 164 and y = 2 * 48 + 12 + 4 = 112. Right adds
// offset 10 to x (174), Up adds -7.5 to y (104.5), and the Gun1 pickup case expects y = 132, 20
// below the centre.
TEST_F(Sprites, PlaceSpriteCentresInTheCellWithOffsetAndDisplacement) {
  ASSERT_TRUE(f.LoadPlain(16, 12));
  struct Case {
    const char* name;
    D dir;
    double offset;
    int dy;
    double x, y;
  } cases[] = {
      {"centred", OMapObject::None, 0, 0, 3 * 48 + 16 + 4, 2 * 48 + 12 + 4},
      {"none ignores its offset", OMapObject::None, 10, 0, 3 * 48 + 16 + 4, 2 * 48 + 12 + 4},
      {"right of the centre", OMapObject::Right, 10, 0, 3 * 48 + 16 + 14, 2 * 48 + 12 + 4},
      {"above the centre", OMapObject::Up, -7.5, 0, 3 * 48 + 16 + 4, 2 * 48 + 12 - 3.5},
      {"a gun pickup stands lower", OMapObject::None, 0, PickupDy(Gun1), 3 * 48 + 16 + 4,
       2 * 48 + 12 + 24},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    OMapObject* o = f.Make("o", Gun1, 3, 2, t.dir, 0, t.offset);
    o->dy = t.dy;
    f.PlaceSprite(o);
    EXPECT_DOUBLE_EQ(o->sprite->x, t.x);
    EXPECT_DOUBLE_EQ(o->sprite->y, t.y);
    // The test frees what Make returned before the next case.
    delete o;
  }
}

TEST_F(Sprites, AMoverLeavingTheNearWindowLeavesTheScreenAndComesBack) {
  ASSERT_TRUE(f.LoadPlain(61, 45));
  // With closedCodes cleared, no code closes a cell, so nothing stops the mover.
  f.closedCodes.clear();
  f.ShowPage(0);  // near columns -1 .. 16
  // Starts in column 16, the last near column of page 0.
  OMapObject* m = f.Mover("m", 16, 5, OMapObject::Right, 25, 0);
  int c = 0, r = 0;
  f.HideView();
  f.ShowAt(c, r);
  ASSERT_TRUE(Listed(m));
  f.Tick(30);  // 0 -> 25: into column 17
  EXPECT_EQ(m->col, 17);
  EXPECT_FALSE(Listed(m));
  ASSERT_NE(m->sprite, nullptr);  // still the object's
  m->nextDir = OMapObject::Left;
  // Reverses at once and crosses back over the half-cell line into column 16, inside the near
  // window again.
  f.Tick(30);  // back into column 16
  EXPECT_EQ(m->col, 16);
  EXPECT_TRUE(Listed(m));
  EXPECT_DOUBLE_EQ(m->sprite->x, 16 * 48 + 16 + 4 + m->offset);  // placed at the end of the step
}

TEST_F(Sprites, CommitTakesRemovedSpritesOffAndShowsAdditions) {
  ASSERT_TRUE(f.LoadPlain(31, 23));
  f.ShowPage(0);
  // The left border cell of row 3, on page 0.
  OMapObject* wall = f.GridAt(0, 3);
  OMapObject* m = f.Mover("m", 4, 4, OMapObject::None, 0);
  // Showing the page again lists m, which was added after the first ShowPage.
  f.HideView();
  f.ShowPage(0);
  ASSERT_TRUE(Listed(wall));
  ASSERT_TRUE(Listed(m));
  const size_t before = screen.clips.size();
  OMapObject* part = f.Make("part", Gun1, 6, 6);
  OMapObject* missile = f.Make("missile", Missile1, 8, 8);
  OMapObject* unseen = f.Make("unseen", Gun2, 20, 6);  // off this page
  f.pendingRemovals = {wall, m};
  f.pendingAdditions = {part, missile, unseen};
  f.Commit();
  // Wall and m are taken off, and part and missile are listed; unseen, at column 20, lies outside
  // page 0's near window.
  EXPECT_EQ(screen.clips.size(), before - 2 + 2);
  EXPECT_TRUE(Listed(part));
  EXPECT_TRUE(Listed(missile));
  EXPECT_FALSE(Listed(unseen));
  // 6 * 48 + 12 + 4 = 304, so the sprite was placed before being listed.
  EXPECT_DOUBLE_EQ(part->sprite->y, 6 * 48 + 12 + 4);
}

TEST_F(Sprites, NoDeletedSpriteStaysOnTheScreen) {
  ASSERT_TRUE(f.LoadPlain(16, 12));
  f.ShowPage(0);
  OMapObject* first = f.Make("first", Gun1, 6, 6);
  // Both additions land on the same cell, (6, 6).
  OMapObject* second = f.Make("second", Gun2, 6, 6);
  f.pendingAdditions = {first, second};
  f.Commit();
  const size_t listed = screen.clips.size();
  f.DeleteObject(f.GridAt(0, 0));  // shown: taken off before it goes
  // The test empties the slot itself, so the grid keeps no pointer to the deleted wall.
  f.grid[0] = nullptr;
  EXPECT_EQ(screen.clips.size(), listed - 1);
  f.Clear();
  // After Clear, not even the tiles stay listed.
  EXPECT_TRUE(screen.clips.empty());
}

TEST_F(Sprites, TheMapTakesEverySpriteOffTheScreenWhenItGoes) {
  {
    RecordingField field;
    // A second field on the same screen, with the editor view at the screen origin.
    field.SetView(&screen, 0, 0, kEditorView);
    field.make = f.make;
    ASSERT_TRUE(field.LoadPlain(31, 23));
    field.Mover("m", 3, 3, OMapObject::Right, 4);
    int c = 0, r = 0;
    field.ShowAt(c, r);
    // Left pending, never committed.
    field.pendingAdditions = {field.Make("p", Missile1, 4, 4)};
    // 26 x 24 = 624, and the listing is expected to hold more than that.
    EXPECT_GT(screen.clips.size(), 26u * 24u);
  }
  EXPECT_TRUE(screen.clips.empty());  // the screen deletes none of them at its end
}

}  // namespace
