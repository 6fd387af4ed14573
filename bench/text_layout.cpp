// The help view's work: laying out a help-sized text once, and drawing one
// page of it, which every scroll step does.
#include <benchmark/benchmark.h>

#include <string>

#include "text/ascrolltext.h"
#include "text/helpview.h"

namespace {

// About the size of the help text: 12 KB of markup.
std::string HelpSizedText() {
  std::string text;
  // Whole copies of the paragraph are added until the size reaches 12000, so the text ends a
  // little past that size.
  while (text.size() < 12000)
    text += "<sh> <b> HEADING </b> </sh> <br> <justify> Towers can only be brought down by the shells of your "
            "main gun: the machine gun does not hurt them. A Tower is worth 30 points, and once the last one "
            "falls you move on to the next level. <br> <left> <b> Arrow keys </b> drive up, down, left and "
            "right. <br> <br> ";
  return text;
}

std::unique_ptr<AScrollText> HelpView() {
  InitTextStyle();
  const TextStyle style = helpview::Style();
  const int width = helpview::ViewWidth(helpview::TrackWidth(30));
  auto view = std::make_unique<AScrollText>(&style, 0, 0, width, helpview::ViewHeight(), "", AlignLeft, true,
                                            helpview::kShadowColour);
  return view;
}

void BM_LayoutHelpText(benchmark::State& state) {
  auto view = HelpView();
  const std::string text = HelpSizedText();
  for (auto _ : state) {
    view->AddText(text, AlignJustify, false);
    // Keeps the laid-out lines observed so the layout work is not dropped as unused.
    benchmark::DoNotOptimize(view->lines.data());
  }
  // Iterations times the markup size, so the report gives layout throughput in bytes per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LayoutHelpText)->Unit(benchmark::kMillisecond);

void BM_RenderHelpPage(benchmark::State& state) {
  auto view = HelpView();
  view->AddText(HelpSizedText(), AlignJustify, false);
  int offset = 0;
  for (auto _ : state) {
    view->Render(offset, true);
    // Each render shows the next scroll step, wrapping at the text's end; AddText must have given
    // a nonzero TotalHeight, since the step takes the offset modulo it.
    offset = (offset + helpview::kScrollStep) % view->TotalHeight();
  }
}
BENCHMARK(BM_RenderHelpPage)->Unit(benchmark::kMillisecond);

}  // namespace
