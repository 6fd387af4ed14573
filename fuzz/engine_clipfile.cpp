// Fuzzes the sprite-file reader: any input loads or is refused without
// fault, and whatever loads can be ticked, copied and drawn.
#include <cstdint>

#include "engine/clipfile.h"
#include "engine/oclip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  OClip clip;
  LoadClipMemory(clip, data, size);
  OBitmap screen(64, 64);
  for (int i = 0; i < 4; ++i) {
    clip.Tick(100);
    for (OBitmap* layer : clip.layers)
      if (layer != nullptr) screen.Draw(layer, layer->offsetX, layer->offsetY);
  }
  OClip copy(clip);
  copy.SetFrame(1, 1);
  return 0;
}
