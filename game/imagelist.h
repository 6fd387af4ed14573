// A list of pictures shown on a screen as a grid of equal cells, one page at
// a time, with a previous and a next button that scroll it by one row and a
// frame around the chosen picture. The editor's element palette and its
// one-cell robot-part selectors are ImageLists. The list knows nothing of
// what its pictures mean: the owner keeps a parallel list of values and
// reads `selected` or `first` as the index into it.
#pragma once

#include <memory>
#include <span>
#include <vector>

class OClip;
class OClipButton;
class OClipControl;
class OEngine;

class ImageList {
 public:
  // The pictures and the three clips stay the caller's: the list copies
  // them. A null picture gives an empty cell. `screen` must outlive the list.
  ImageList(OEngine* screen, std::span<const OClip* const> pictures, const OClip* prevButtonClip,
            const OClip* nextButtonClip, const OClip* frameClip, int x, int y, int width, int height,
            int cellWidth, int cellHeight);
  ImageList(const ImageList&) = delete;
  ImageList& operator=(const ImageList&) = delete;

  // Virtual slots in this order.
  virtual ~ImageList();  // takes everything it showed off the screen
  // The owner passes every control released on its screen; only the list's
  // own two buttons act.
  virtual void OnButton(OClipControl* control);

  // Selects the picture of the visible page under a screen point (both far
  // edges belong to a cell; the first cell in index order wins). True on a hit.
  bool SelectAt(int px, int py);
  // Rebuilds the visible page from fresh copies and places the frame.
  void Layout();
  void SetButtonPositions(int prevX, int prevY, int nextX, int nextY);
  // Hidden buttons neither draw nor take input.
  void HideButtons();
  // Lets the frame show from now on and lays the page out again.
  void ShowSelection();

  int Columns() const;
  int Rows() const;
  int PageSize() const { return Columns() * Rows(); }

  std::vector<std::unique_ptr<OClip>> images;  // copies of the pictures, never on the screen
  std::vector<OClip*> pageClips;               // the visible page, on the screen, owned
  OClipButton* prevButton = nullptr;           // owned, a control of the screen
  OClipButton* nextButton = nullptr;
  OClip* selectionFrame = nullptr;  // owned, on the screen at depth -500
  bool selectionShown = false;
  OEngine* screen = nullptr;
  int first = 0;     // index of the first picture on the page
  int selected = 0;  // index of the chosen picture
  int x = 0, y = 0, width = 0, height = 0;
  int cellWidth = 0, cellHeight = 0;

 private:
  int PitchX() const { return width / Columns(); }
  int PitchY() const { return height / Rows(); }
  // Centres a clip on cell k of the page.
  void CentreOn(OClip* clip, int k) const;
  void PlaceFrame(int k);
  // Off the screen and deleted; the screen deletes what it lists, so a
  // deletion asked for during its tick waits for the tick's end.
  void Drop(OClip* clip);
  void DropControl(OClipButton* button);
};
