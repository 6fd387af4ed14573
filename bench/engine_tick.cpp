// One screen tick with 200 moving 48 x 48 colour-keyed clips, in full and
// in dirty-rectangle redraw.
#include <benchmark/benchmark.h>

#include "engine/obitmap.h"
#include "engine/oclip.h"
#include "engine/oengine.h"
#include "platform/headless/headless.h"

namespace {

OClip* Sprite(int seed) {
  auto* pic = new OBitmap(48, 48, nullptr);
  pic->fillColour = 0x00FF00;
  pic->Fill(nullptr);
  ORect body{8, 8, 40, 40};
  pic->fillColour = 0x800000 + seed * 97;
  pic->Fill(&body);
  pic->SetColourKey(-1);  // the green corners are transparent
  auto* clip = new OClip(nullptr);
  clip->AddFrame(pic);
  return clip;
}

void TickScreen(benchmark::State& state) {
  headless::Headless hp;
  OWindow window;
  window.SetPlatform(&hp);
  window.SetTickInterval(30);
  window.hasWindow = hp.CreateWindow("bench", 800, 600, 0);
  OEngine screen(&window, 0, 0, 800, 600);
  screen.redrawMode = static_cast<RedrawMode>(state.range(0));
  for (int i = 0; i < 200; ++i) {
    OClip* c = Sprite(i);
    c->x = (i * 37) % 752;
    c->y = (i * 53) % 552;
    c->velocityX = (i % 7) - 3;
    c->velocityY = (i % 5) - 2;
    screen.AddClip(c);
  }
  OEngine* current = nullptr;
  screen.Activate(&current);
  int n = 0;
  for (auto _ : state) {
    if (++n % 40 == 0)
      for (OClip* c : screen.clips) {
        c->velocityX = -c->velocityX;
        c->velocityY = -c->velocityY;
      }
    screen.OnTick(30);
  }
  // The time per iteration is the time of one tick; the budget is 30 ms.
}
BENCHMARK(TickScreen)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
