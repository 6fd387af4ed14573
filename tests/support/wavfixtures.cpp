/*
 * Builds little-endian RIFF WAVE files for sound tests, with chunk sizes written as declared
 * rather than measured.
 */
#include "tests/support/wavfixtures.h"

namespace fixtures {
namespace {

void Put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::vector<uint8_t> WavFormatBlock(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  std::vector<uint8_t> f;
  // Mono 16-bit gives an alignment of 2 bytes and, at 22050 Hz, a byte rate of 44100.
  const uint32_t align = channels * bits / 8;
  Put(f, tag, 2);
  Put(f, channels, 2);
  Put(f, rate, 4);
  Put(f, rate * align, 4);
  Put(f, align, 2);
  Put(f, bits, 2);
  return f;
}

std::vector<uint8_t> RiffWave(const std::vector<WavChunk>& chunks) {
  std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
  for (const WavChunk& c : chunks) {
    body.insert(body.end(), c.id, c.id + 4);
    Put(body, c.size, 4);
    body.insert(body.end(), c.body.begin(), c.body.end());
  }
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
  // The RIFF size counts "WAVE" and every chunk header and body; no padding byte follows an
  // odd-sized body.
  Put(file, static_cast<uint32_t>(body.size()), 4);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

std::vector<uint8_t> CanonicalWav(const std::vector<uint8_t>& samples, uint16_t bits) {
  // The header comes to 44 bytes: 12 for RIFF, size and WAVE, 24 for the format chunk, and 8 for
  // the data chunk's id and size.
  return RiffWave({{"fmt ", 16, WavFormatBlock(1, 1, 22050, bits)},
                   {"data", static_cast<uint32_t>(samples.size()), samples}});
}

}  // namespace fixtures
