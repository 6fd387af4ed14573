// The real backend's window on an X server without a window manager
// (scripts/with-xvfb.sh starts one): what the window shows, read back from the
// server, is exactly the picture copied to it; full screen, which such a
// server never gives, is refused and leaves the picture as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"
// Last: Xlib's macros (None, Status) would break the headers above.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace {

constexpr int kW = 800, kH = 600;

// A kW x kH picture as the game keeps its back buffers (24 bits, bottom row
// first) with a pattern that shows any scaling or shift.
struct Picture {
  Picture() : bytes(static_cast<size_t>(kStride) * kH) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) Set(x, y, static_cast<uint32_t>((x * 7 % 256) << 16 | (y * 5 % 256) << 8 | (x ^ y) % 256));
  }
  void Set(int x, int y, uint32_t rgb) {
    uint8_t* p = &bytes[static_cast<size_t>(kH - 1 - y) * kStride + x * 3];
    p[0] = static_cast<uint8_t>(rgb);
    p[1] = static_cast<uint8_t>(rgb >> 8);
    p[2] = static_cast<uint8_t>(rgb >> 16);
  }
  uint32_t At(int x, int y) const {
    const uint8_t* p = &bytes[static_cast<size_t>(kH - 1 - y) * kStride + x * 3];
    return p[0] | p[1] << 8 | p[2] << 16;
  }
  plat::PixelView View() const { return {bytes.data(), kW, kH, kStride}; }
  static constexpr int kStride = kW * 3;
  std::vector<uint8_t> bytes;
};

class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.CreateWindow("sdl-window-test", kW, kH, 0));
    p.ShowWindow(plat::ShowMode::Normal);
    SDL_Window* w = nullptr;  // the backend's window, found by its title
    for (Uint32 id = 1; id < 16 && !w; ++id) {
      SDL_Window* any = SDL_GetWindowFromID(id);
      if (any && std::string(SDL_GetWindowTitle(any)) == "sdl-window-test") w = any;
    }
    ASSERT_NE(w, nullptr);
    sdlWindow = w;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(w, &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    display = info.info.x11.display;
    window = info.info.x11.window;
    Pump();
  }
  // Lets the window map and the backend take its events.
  void Pump() {
    for (int i = 0; i < 20; ++i) {
      plat::Event e;
      while (p.PollEvent(e)) {
      }
      SDL_Delay(10);
    }
  }
  // How many pixels of the window differ from the picture (its size must
  // be the picture's).
  int Differences(const Picture& picture) {
    XSync(display, False);
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a) || a.width != kW || a.height != kH) return -1;
    XImage* image = XGetImage(display, window, 0, 0, kW, kH, AllPlanes, ZPixmap);
    if (!image) return -1;
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) n += (XGetPixel(image, x, y) & 0xFFFFFF) != picture.At(x, y);
    XDestroyImage(image);
    return n;
  }

  sdlp::SdlPlatform p;
  SDL_Window* sdlWindow = nullptr;
  Display* display = nullptr;
  Window window = 0;
};

TEST_F(SdlWindowTest, ShowsTheCopiedPictureExactlyAndOnlyWhenItChanged) {
  Picture picture;
  p.Blit(picture.View(), 0, 0, kW, kH, 0, 0);
  p.Present();
  EXPECT_EQ(Differences(picture), 0);

  // A changed corner, copied alone, is shown alone.
  for (int y = 500; y < 520; ++y)
    for (int x = 700; x < 760; ++x) picture.Set(x, y, 0xFF8000);
  p.Blit(picture.View(), 700, 500, 60, 20, 700, 500);
  p.Present();
  EXPECT_EQ(Differences(picture), 0);

  // Paint the window black behind the backend's back: the same picture
  // copied again changes nothing and so is not shown again...
  XSetWindowBackground(display, window, 0);
  XClearArea(display, window, 0, 0, 0, 0, False);
  p.Blit(picture.View(), 0, 0, kW, kH, 0, 0);
  p.Present();
  EXPECT_EQ(Differences(picture), kW * kH - [&] {
    int black = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) black += picture.At(x, y) == 0;
    return black;
  }());
  // ...until the server says the window lost its picture.
  XClearArea(display, window, 0, 0, 0, 0, True);
  Pump();
  p.Present();
  EXPECT_EQ(Differences(picture), 0);
}

// Asking SDL alone, full screen looked granted: the picture was drawn for
// a screen-sized window that the server never made, enlarged and cropped.
TEST_F(SdlWindowTest, FullScreenIsRefusedWithoutAWindowManagerAndThePictureStaysWhole) {
  Picture picture;
  p.Blit(picture.View(), 0, 0, kW, kH, 0, 0);
  p.Present();
  ASSERT_EQ(Differences(picture), 0);
  EXPECT_FALSE(p.EnterFullScreen(kW, kH));
  Pump();
  int w = 0, h = 0;
  p.GetClientSize(w, h);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  picture.Set(10, 10, 0x00FF00);
  p.Blit(picture.View(), 0, 0, kW, kH, 0, 0);
  p.Present();
  EXPECT_EQ(Differences(picture), 0);
  p.LeaveFullScreen();
  Pump();
  p.Present();
  EXPECT_EQ(Differences(picture), 0);
}

// A move by the desktop (made here straight on the X server, as a window
// manager makes it) reaches the game as the window's new place; before, it
// was never heard and F4 or a restore put the window back.
TEST_F(SdlWindowTest, AMoveByTheDesktopArrivesAsTheWindowsNewPlace) {
  XMoveWindow(display, window, 50, 60);
  XSync(display, False);
  int mx = -1, my = -1;
  for (int i = 0; i < 200 && mx < 0; ++i) {
    plat::Event e;
    while (p.PollEvent(e))
      if (e.type == plat::EventType::Moved) {
        mx = e.x;
        my = e.y;
      }
    if (mx < 0) SDL_Delay(10);
  }
  EXPECT_EQ(mx, 50);
  EXPECT_EQ(my, 60);
  int x = -1, y = -1;
  p.GetWindowPosition(x, y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
}

// GL on this server runs in software (Xvfb has no GPU), so the backend
// draws with SDL's software renderer; asking GL to find that out leaves no
// part of the GL stack (some 50 MB of libLLVM and the rasteriser) loaded.
TEST_F(SdlWindowTest, DrawsInSoftwareWithoutKeepingTheGlStackItAsked) {
  if (std::getenv("SDL_RENDER_DRIVER")) GTEST_SKIP() << "SDL_RENDER_DRIVER chooses the renderer";
  SDL_RendererInfo info;
  ASSERT_EQ(SDL_GetRendererInfo(SDL_GetRenderer(sdlWindow), &info), 0);
  EXPECT_STREQ(info.name, "software");
  std::ifstream maps("/proc/self/maps");
  ASSERT_TRUE(maps);
  std::set<std::string> loaded;
  std::string line;
  while (std::getline(maps, line))
    for (const char* gl : {"libGL", "libEGL", "libLLVM", "_dri.so", "libgallium", "libglapi"})
      if (line.find(gl) != std::string::npos) loaded.insert(line.substr(line.find('/')));
  EXPECT_EQ(loaded, std::set<std::string>{});
}

}  // namespace
