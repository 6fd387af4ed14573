// The real backend's window on an X server without a window manager
// (scripts/with-xvfb.sh starts one): what the window shows, read back from the
// server, is exactly the picture copied to it; full screen, which such a
// server never gives, is refused and leaves the picture as it was; the
// window comes before the GL question's answer and follows it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/keys.h"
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

// The GL libraries that the question loads (some 50 MB where GL draws in
// software) and that stay mapped once loaded.
std::set<std::string> GlLibrariesMapped() {
  std::ifstream maps("/proc/self/maps");
  std::set<std::string> loaded;
  std::string line;
  while (std::getline(maps, line))
    for (const char* gl : {"libGL", "libEGL", "libLLVM", "_dri.so", "libgallium", "libglapi"})
      if (line.find(gl) != std::string::npos) loaded.insert(line.substr(line.find('/')));
  return loaded;
}

std::string RendererName(SDL_Window* window) {
  SDL_RendererInfo info;
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  return renderer && SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "";
}

// A window opened on the backend, as the server holds it: the X window
// changes when SDL makes the window anew for GL.
class ShownWindow {
 public:
  explicit ShownWindow(sdlp::SdlPlatform& platform) : p(platform) {}

  void Open() {
    ASSERT_TRUE(p.CreateWindow("sdl-window-test", kW, kH, 0));
    p.ShowWindow(plat::ShowMode::Normal);
    SDL_Window* w = nullptr;  // the backend's window, found by its title
    for (Uint32 id = 1; id < 16 && !w; ++id) {
      SDL_Window* any = SDL_GetWindowFromID(id);
      if (any && std::string(SDL_GetWindowTitle(any)) == "sdl-window-test") w = any;
    }
    ASSERT_NE(w, nullptr);
    sdlWindow = w;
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
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(sdlWindow, &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    display = info.info.x11.display;
    window = info.info.x11.window;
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

  sdlp::SdlPlatform& p;
  SDL_Window* sdlWindow = nullptr;
  Display* display = nullptr;
  Window window = 0;
};

class SdlWindowTest : public ::testing::Test, public ShownWindow {
 protected:
  SdlWindowTest() : ShownWindow(platform) {}
  void SetUp() override {
    ASSERT_TRUE(p.Start());
    Open();
  }
  sdlp::SdlPlatform platform;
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

// Only what changed is drawn over the window's image, which SDL makes anew
// when the window's size changes. Here the size changes and comes back
// (straight through SDL, as the desktop might change it) and the game hears
// of it only in a key poll, the events still unread: the next picture, one
// pixel changed, still shows whole.
TEST_F(SdlWindowTest, AWindowImageMadeAnewShowsTheWholePictureBeforeTheEventIsRead) {
  Picture picture;
  p.Blit(picture.View(), 0, 0, kW, kH, 0, 0);
  p.Present();
  ASSERT_EQ(Differences(picture), 0);
  SDL_SetWindowSize(sdlWindow, kW / 2, kH / 2);
  p.PollKey(key::Space);
  SDL_SetWindowSize(sdlWindow, kW, kH);
  p.PollKey(key::Space);
  picture.Set(10, 10, 0x00FF00);
  p.Blit(picture.View(), 0, 0, kW, kH, 0, 0);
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

// Shows until the GL question is answered (or given up); false if it never is.
bool PresentUntilAnswered(sdlp::SdlPlatform& p) {
  for (int i = 0; i < 6000 && p.GlQuestionOpen(); ++i) {
    p.Present();
    SDL_Delay(10);
  }
  return !p.GlQuestionOpen();
}

// GL on this server runs in software (Xvfb has no GPU), so the backend
// draws with SDL's software renderer; asking GL to find that out leaves no
// part of the GL stack (some 50 MB of libLLVM and the rasteriser) loaded.
TEST_F(SdlWindowTest, DrawsInSoftwareWithoutKeepingTheGlStackItAsked) {
  if (std::getenv("SDL_RENDER_DRIVER")) GTEST_SKIP() << "SDL_RENDER_DRIVER chooses the renderer";
  ASSERT_TRUE(PresentUntilAnswered(p));
  EXPECT_EQ(RendererName(sdlWindow), "software");
  EXPECT_EQ(GlLibrariesMapped(), std::set<std::string>{});
}

// The GL question's child waits for the test's word on this pipe, made
// before the platform forks it: 's' software, 'g' a GPU, 'x' it dies
// without an answer; with no word it never answers.
int g_word[2] = {-1, -1};

bool QuestionOnWord() {
  char word = 0;
  if (read(g_word[0], &word, 1) != 1 || word == 'x') _exit(3);
  return word != 'g';
}

struct AnswerCase {
  const char* name;
  char word;             // 0: none
  const char* renderer;  // once the answer is in
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class SdlGlQuestionTest : public ::testing::TestWithParam<AnswerCase>, public ShownWindow {
 protected:
  SdlGlQuestionTest() : ShownWindow(platform) {}
  void SetUp() override {
    if (std::getenv("SDL_RENDER_DRIVER")) GTEST_SKIP() << "SDL_RENDER_DRIVER chooses the renderer";
    ASSERT_EQ(pipe(g_word), 0);
    ASSERT_TRUE(p.Start());
  }
  void TearDown() override {
    for (int& fd : g_word) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
  }
  sdlp::SdlPlatform platform{QuestionOnWord};
};

// The window and its picture come while the question is still open, in
// software and with no GL library loaded; the answer then keeps the
// software renderer, or takes GL where it found a GPU, and the window
// still shows the picture without the game drawing it again.
TEST_P(SdlGlQuestionTest, TheWindowComesBeforeTheAnswerAndThenFollowsIt) {
  const AnswerCase& c = GetParam();
  Open();
  Picture picture;
  p.Blit(picture.View(), 0, 0, kW, kH, 0, 0);
  p.Present();
  ASSERT_TRUE(p.GlQuestionOpen());
  EXPECT_EQ(RendererName(sdlWindow), "software");
  EXPECT_EQ(Differences(picture), 0);
  EXPECT_EQ(GlLibrariesMapped(), std::set<std::string>{});

  if (c.word) {
    ASSERT_EQ(write(g_word[1], &c.word, 1), 1);
  }
  ASSERT_TRUE(PresentUntilAnswered(p));
  Pump();
  p.Present();
  EXPECT_EQ(RendererName(sdlWindow), c.renderer);
  EXPECT_EQ(Differences(picture), 0);
  if (std::string(c.renderer) == "software") {
    EXPECT_EQ(GlLibrariesMapped(), std::set<std::string>{});
  }

  // And it goes on showing what changes.
  for (int y = 100; y < 140; ++y)
    for (int x = 200; x < 260; ++x) picture.Set(x, y, 0x3080FF);
  p.Blit(picture.View(), 200, 100, 60, 40, 200, 100);
  p.Present();
  EXPECT_EQ(Differences(picture), 0);
}

// The GPU case loads GL for good, so ctest runs it in a process of its own.
INSTANTIATE_TEST_SUITE_P(Answers, SdlGlQuestionTest,
                         ::testing::Values(AnswerCase{"Software", 's', "software"},
                                           AnswerCase{"ChildDies", 'x', "software"},
                                           AnswerCase{"NoAnswerInTime", 0, "software"},
                                           AnswerCase{"Gpu", 'g', "opengl"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
