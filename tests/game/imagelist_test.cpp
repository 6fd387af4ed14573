// The picture list on a screen: cell layout, paging by rows with the last
// page kept full, hits on cells, the selection frame, hidden buttons, and
// what it leaves on the screen when it goes.
#include "game/imagelist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "engine/oclipbutton.h"
#include "engine/oengine.h"
#include "tests/support/clipfixture.h"

namespace {

// The editor's palette: 4 columns x 6 rows of 30 x 30 cells.
constexpr int kX = 652, kY = 18, kW = 120, kH = 180, kCell = 30;

class ImageListTest : public ::testing::Test {
 protected:
  ImageListTest() {
    fixture::AddStates(prevClip, 16, 20, {{0x010101}, {0x020202}, {0x030303}});
    fixture::AddStates(nextClip, 16, 20, {{0x040404}, {0x050505}, {0x060606}});
    frameClip.AddFrame(fixture::Solid(34, 34, 0x0000FF));
  }

  // Picture i is a 24 x 24 clip of colour i + 1, so a page clip tells which picture it copies.
  std::unique_ptr<ImageList> Make(int count, int x = kX, int y = kY, int w = kW, int h = kH, int cell = kCell) {
    pictures.clear();
    for (int i = 0; i < count; ++i) {
      pictures.push_back(std::make_unique<OClip>());
      pictures.back()->AddFrame(fixture::Solid(24, 24, i + 1));
    }
    std::vector<const OClip*> list;
    for (const auto& p : pictures) list.push_back(p.get());
    return std::make_unique<ImageList>(&screen, list, &prevClip, &nextClip, &frameClip, x, y, w, h, cell, cell);
  }

  static int PictureOf(const OClip* clip) { return fixture::PixelOf(*clip->frames[0], 0, 0) - 1; }
  std::vector<int> Page(const ImageList& l) const {
    std::vector<int> page;
    for (const OClip* c : l.pageClips) page.push_back(PictureOf(c));
    return page;
  }
  bool Listed(const OClip* clip) const {
    return std::find(screen.clips.begin(), screen.clips.end(), clip) != screen.clips.end();
  }

  fixture::Window win;
  OEngine screen{&win.window, 0, 0, 800, 600};
  OClip prevClip, nextClip, frameClip;
  std::vector<std::unique_ptr<OClip>> pictures;
};

std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i < to; ++i) v.push_back(i);
  return v;
}

TEST_F(ImageListTest, LaysOutTheFirstPageCentredInItsCells) {
  auto list = Make(30);
  EXPECT_EQ(list->Columns(), 4);
  EXPECT_EQ(list->Rows(), 6);
  ASSERT_EQ(Page(*list), Range(0, 24));
  for (int k = 0; k < 24; ++k) {
    const OClip* c = list->pageClips[size_t(k)];
    EXPECT_DOUBLE_EQ(c->x, kX + 3 + 30 * (k % 4)) << k;
    EXPECT_DOUBLE_EQ(c->y, kY + 3 + 30 * (k / 4)) << k;
    EXPECT_TRUE(Listed(c)) << k;
  }
  // The buttons sit right of the area, at its top and bottom, above everything.
  EXPECT_DOUBLE_EQ(list->prevButton->x, kX + kW);
  EXPECT_DOUBLE_EQ(list->prevButton->y, kY);
  EXPECT_DOUBLE_EQ(list->nextButton->y, kY + kH - 30);
  EXPECT_DOUBLE_EQ(list->nextButton->depth, -10000);
  EXPECT_EQ(screen.controls.size(), 2u);
  list->SetButtonPositions(756, 42, 756, 104);
  EXPECT_DOUBLE_EQ(list->prevButton->x, 756);
  EXPECT_DOUBLE_EQ(list->nextButton->y, 104);

  // The frame stays hidden until the selection may show, then frames picture 0.
  EXPECT_TRUE(Listed(list->selectionFrame));
  EXPECT_FALSE(list->selectionFrame->visible);
  list->ShowSelection();
  EXPECT_TRUE(list->selectionFrame->visible);
  EXPECT_DOUBLE_EQ(list->selectionFrame->x, kX - 2);
  EXPECT_DOUBLE_EQ(list->selectionFrame->y, kY - 2);
  EXPECT_DOUBLE_EQ(list->selectionFrame->depth, -500);
}

TEST_F(ImageListTest, OddPicturesAreCentredToTheHalfPixel) {
  pictures.clear();
  auto odd = std::make_unique<OClip>();
  odd->AddFrame(fixture::Solid(25, 23, 1));
  const OClip* one[] = {odd.get()};
  ImageList list(&screen, one, &prevClip, &nextClip, &frameClip, kX, kY, kW, kH, kCell, kCell);
  ASSERT_EQ(list.pageClips.size(), 1u);
  EXPECT_DOUBLE_EQ(list.pageClips[0]->x, kX + 2.5);
  EXPECT_DOUBLE_EQ(list.pageClips[0]->y, kY + 3.5);
}

TEST_F(ImageListTest, DerivedGrid) {
  struct Case {
    int w, h, cellW, cellH, columns, rows;
  } cases[] = {
      {120, 180, 30, 30, 4, 6},
      {30, 30, 30, 30, 1, 1},  // the editor's one-cell selectors
      {100, 100, 30, 40, 3, 2},
      {20, 20, 30, 30, 1, 1},  // a cell larger than the area still makes one
      {120, 180, 0, -5, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " cells " << c.cellW << "x" << c.cellH);
    ImageList list(&screen, {}, &prevClip, &nextClip, &frameClip, 0, 0, c.w, c.h, c.cellW, c.cellH);
    EXPECT_EQ(list.Columns(), c.columns);
    EXPECT_EQ(list.Rows(), c.rows);
  }
}

// The buttons move the page a row at a time; the last page is kept full.
TEST_F(ImageListTest, PagingByRows) {
  struct Step {
    bool next;
    int first;
  };
  struct Case {
    int count, area, cell;
    std::vector<Step> steps;
  } cases[] = {
      {30, 0, kCell, {{true, 4}, {true, 6}, {true, 6}, {false, 2}, {false, 0}, {false, 0}}},
      {24, 0, kCell, {{true, 0}, {false, 0}}},
      {10, 0, kCell, {{true, 0}}},  // fewer pictures than a page
      {5, 30, 30, {{true, 1}, {true, 2}, {true, 3}, {true, 4}, {true, 4}, {false, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " pictures");
    auto list = c.area ? Make(c.count, 696, 207, c.area, c.area, c.cell) : Make(c.count);
    const size_t listed = screen.clips.size();
    for (const Step& s : c.steps) {
      list->OnButton(s.next ? list->nextButton : list->prevButton);
      EXPECT_EQ(list->first, s.first);
      EXPECT_EQ(Page(*list), Range(s.first, std::min(c.count, s.first + list->PageSize())));
      EXPECT_EQ(screen.clips.size(), listed);  // the old page went
      EXPECT_EQ(list->selected, 0);
    }
    // A one-cell selector never shows its frame; nothing selected it.
    EXPECT_FALSE(list->selectionFrame->visible);
    list.reset();
  }
}

TEST_F(ImageListTest, OtherControlsDoNotPage) {
  auto list = Make(30);
  OClipButton other;
  list->OnButton(&other);
  list->OnButton(nullptr);
  EXPECT_EQ(list->first, 0);
}

TEST_F(ImageListTest, ClicksHitCellsWithBothFarEdges) {
  auto list = Make(30);
  struct Case {
    int x, y, hit;  // -1: no hit
  } cases[] = {
      {kX, kY, 0},
      {kX + 30, kY + 10, 0},  // the line between cells 0 and 1: the first wins
      {kX + 31, kY + 10, 1},
      {kX + 120, kY, 3},  // the right edge of the last column
      {kX + 121, kY, -1},
      {kX - 1, kY + 5, -1},
      {kX + 5, kY + 30, 0},  // the line between rows 0 and 1
      {kX + 5, kY + 31, 4},
      {kX + 100, kY + 180, 23},
      {kX + 5, kY + 181, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    const int before = list->selected;
    EXPECT_EQ(list->SelectAt(c.x, c.y), c.hit >= 0);
    EXPECT_EQ(list->selected, c.hit >= 0 ? c.hit : before);
  }
  // A hit shows the frame centred on its cell.
  ASSERT_TRUE(list->SelectAt(kX + 95, kY + 65));
  EXPECT_EQ(list->selected, 11);
  EXPECT_TRUE(list->selectionFrame->visible);
  EXPECT_DOUBLE_EQ(list->selectionFrame->x, kX + 90 - 2);
  EXPECT_DOUBLE_EQ(list->selectionFrame->y, kY + 60 - 2);
  // On a later page the first cell is picture `first`.
  list->OnButton(list->nextButton);
  ASSERT_TRUE(list->SelectAt(kX + 1, kY + 1));
  EXPECT_EQ(list->selected, 4);
}

TEST_F(ImageListTest, EmptyCellsSelectNothing) {
  auto list = Make(10);
  EXPECT_FALSE(list->SelectAt(kX + 65, kY + 65));  // cell 10
  EXPECT_EQ(list->selected, 0);
  EXPECT_FALSE(list->selectionFrame->visible);
  EXPECT_TRUE(list->SelectAt(kX + 35, kY + 35));  // cell 5
  EXPECT_EQ(list->selected, 5);
}

TEST_F(ImageListTest, TheFrameFollowsItsPictureOffAndBackOnThePage) {
  auto list = Make(30);
  ASSERT_TRUE(list->SelectAt(kX + 40, kY + 5));  // picture 1
  list->OnButton(list->nextButton);
  EXPECT_EQ(list->first, 4);
  EXPECT_FALSE(list->selectionFrame->visible);
  list->OnButton(list->nextButton);
  EXPECT_EQ(list->first, 6);
  EXPECT_FALSE(list->selectionFrame->visible);
  list->OnButton(list->prevButton);
  list->OnButton(list->prevButton);
  EXPECT_EQ(list->first, 0);
  EXPECT_TRUE(list->selectionFrame->visible);
  EXPECT_DOUBLE_EQ(list->selectionFrame->x, kX + 30 - 2);
  EXPECT_DOUBLE_EQ(list->selectionFrame->y, kY - 2);
}

// The owner passes the control the screen's release reports; hidden
// buttons are never reported.
TEST_F(ImageListTest, ButtonsWorkThroughTheScreenUntilHidden) {
  auto list = Make(30);
  const int bx = kX + kW + 5, by = kY + kH - 20;
  screen.OnLButtonDown(bx, by);
  OClipControl* released = screen.OnLButtonUp(bx, by);
  EXPECT_EQ(released, list->nextButton);
  list->OnButton(released);
  EXPECT_EQ(list->first, 4);

  list->HideButtons();
  EXPECT_FALSE(list->prevButton->visible);
  EXPECT_FALSE(list->nextButton->visible);
  EXPECT_EQ(screen.OnLButtonDown(bx, by), nullptr);
  EXPECT_EQ(screen.OnLButtonUp(bx, by), nullptr);
  EXPECT_EQ(list->first, 4);
  EXPECT_TRUE(list->SelectAt(kX + 1, kY + 1));
  EXPECT_EQ(list->selected, 4);
}

// The list copies what it is given and takes all it showed off the screen
// when it goes, also clips the screen refused (empty ones).
TEST_F(ImageListTest, OwnsItsCopiesAndLeavesTheScreenAsItFoundIt) {
  OClip* mine = new OClip;
  mine->AddFrame(fixture::Solid(4, 4, 9));
  screen.AddClip(mine);
  auto list = Make(30);
  pictures.clear();  // the caller's pictures go; the copies stay
  list->OnButton(list->nextButton);
  EXPECT_EQ(Page(*list), Range(4, 28));
  list.reset();
  EXPECT_EQ(screen.clips, std::vector<OClip*>{mine});
  EXPECT_TRUE(screen.controls.empty());

  OClip empty;
  const OClip* holes[] = {nullptr, nullptr};
  {
    ImageList bare(&screen, holes, &empty, &empty, &empty, kX, kY, kW, kH, kCell, kCell);
    EXPECT_EQ(bare.pageClips.size(), 2u);
    EXPECT_TRUE(bare.SelectAt(kX + 1, kY + 1));
    bare.OnButton(bare.nextButton);
  }
  EXPECT_EQ(screen.clips, std::vector<OClip*>{mine});
  EXPECT_TRUE(screen.controls.empty());
}

}  // namespace
