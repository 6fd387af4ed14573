/*
 * Builds sprite-file bytes for reader tests. ClpBytes appends little-endian 32-bit words, filler
 * and enciphered bodies, and each call returns the builder, so a file reads as one chain from
 * Header through images to frames. HostileClpFiles uses such chains to spell out malformed files,
 * each cut short or bent at the field under test. AllFieldsClp builds one well-formed file that
 * touches every field. Nothing checks the order of calls: a file is only as valid as the chain
 * that made it.
 */
#include "tests/support/clpfixtures.h"

#include "engine/clpformat.h"
#include "engine/crypt.h"
#include "engine/cryptkeys.h"

namespace fixtures {

ClpBytes& ClpBytes::Int(std::int64_t v) {
  // Only the low 32 bits are kept, low byte first, so -1 gives FF FF FF FF and larger values wrap;
  // the 64-bit parameter takes unsigned section words and sizes unchanged.
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  return *this;
}

ClpBytes& ClpBytes::Fill(std::size_t n, std::uint8_t value) {
  bytes.insert(bytes.end(), n, value);
  return *this;
}

ClpBytes& ClpBytes::Append(const std::vector<std::uint8_t>& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return *this;
}

ClpBytes& ClpBytes::Header(std::int32_t images, std::int32_t sequences, std::uint32_t shared) {
  // The signature comes from the format header itself, so fixture and reader share it; the final
  // zero fills the unused word.
  bytes.insert(bytes.end(), clp::kSignature, clp::kSignature + sizeof clp::kSignature);
  return Int(images).Int(sequences).Int(shared).Int(0);
}

ClpBytes& ClpBytes::Raw(int width, int height, int kind, int colour, std::uint8_t alpha) {
  Int(width).Int(height).Int(kind);
  // Each pixel is three bytes, low byte of colour first: 0x102030 becomes 30 20 10.
  for (int i = 0; i < width * height; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(colour));
    bytes.push_back(static_cast<std::uint8_t>(colour >> 8));
    bytes.push_back(static_cast<std::uint8_t>(colour >> 16));
  }
  // The format's own list, not the reader's, so a slip there shows.
  if (kind == 4 || kind == 5 || kind == 6) Fill(static_cast<std::size_t>(width * height), alpha);
  return *this;
}

ClpBytes& ClpBytes::Jpeg(int width, int height, int kind, const std::vector<std::uint8_t>& data) {
  // The plain length written is data's size and the stored length is the enciphered body's, so the
  // two can differ.
  const std::vector<std::uint8_t> body =
      EncipherBody(data.data(), data.size(), CryptKey(CryptKind::ClipImage));
  Int(width).Int(height).Int(kind).Int(static_cast<std::int64_t>(data.size()));
  Int(static_cast<std::int64_t>(body.size()));
  return Append(body);
}

ClpBytes& ClpBytes::Frame(int x, int y, int image, int key, int action, int a, int b) {
  return Int(x).Int(y).Int(image).Int(key).Int(action).Int(a).Int(b);
}

std::vector<HostileClp> HostileClpFiles() {
  using B = ClpBytes;
  const std::vector<std::uint8_t> notJpeg = {'h', 'e', 'l', 'l', 'o'};
  // Each entry stops or goes wrong at the field its name gives. With a shared word of width << 16
  // | height, 0x0010FFFF means width 16 and height 65535, and 0xFFFF1000 means width 65535 and
  // height 4096. Only the huge frame count entry sets framesKept, to 1, because one well-formed
  // frame follows its count before the bytes end.
  std::vector<HostileClp> files = {
      {"image count 1001", B().Header(1001, 0).bytes},
      {"negative image count", B().Header(-1, 0).bytes},
      {"negative sequence count", B().Header(0, -1).bytes},
      {"sequence count 1001", B().Header(0, 1001).Fill(1001 * 4, 0).bytes},
      {"shared section of width 0", B().Header(0, 0, 0x00000010).bytes},
      {"shared section of height 0", B().Header(0, 0, 0x00100000).bytes},
      {"shared section 65535 high", B().Header(0, 0, 0x0010FFFF).bytes},
      {"shared section of a huge area", B().Header(0, 0, 0xFFFF1000).bytes},
      {"negative width", B().Header(1, 0).Int(-4).Int(4).Int(0).bytes},
      {"negative height", B().Header(1, 0).Int(4).Int(-4).Int(0).bytes},
      {"zero width", B().Header(1, 0).Int(0).Int(4).Int(0).bytes},
      {"width 4097", B().Header(1, 0).Int(4097).Int(1).Int(0).Fill(4097 * 3, 0).bytes},
      {"huge raw image", B().Header(1, 0).Int(4096).Int(4096).Int(0).Fill(64, 0).bytes},
      {"width times height overflows 32 bits",
       B().Header(1, 0).Int(0x10000).Int(0x10000).Int(0).Fill(64, 0).bytes},
      {"alpha block missing", B().Header(1, 0).Int(2).Int(2).Int(5).Fill(12, 0).bytes},
      {"JPEG plain length 0", B().Header(1, 0).Int(8).Int(8).Int(10).Int(0).Int(8).Fill(8, 0).bytes},
      {"negative JPEG plain length",
       B().Header(1, 0).Int(8).Int(8).Int(10).Int(-5).Int(8).Fill(8, 0).bytes},
      {"negative JPEG stored length",
       B().Header(1, 0).Int(8).Int(8).Int(10).Int(5).Int(-8).Fill(8, 0).bytes},
      {"JPEG stored length beyond the file",
       B().Header(1, 0).Int(8).Int(8).Int(10).Int(5).Int(0x7FFFFFF8).Fill(8, 0).bytes},
      {"JPEG plain length differs from the deciphered one",
       B().Header(1, 0).Int(8).Int(8).Int(10).Int(6).Int(8).Append(
           EncipherBody(notJpeg.data(), notJpeg.size(), CryptKey(CryptKind::ClipImage))).bytes},
      {"JPEG image that is no JPEG", B().Header(1, 0).Jpeg(8, 8, 10, notJpeg).bytes},
      {"JPEG image with alpha that is no JPEG", B().Header(1, 0).Jpeg(8, 8, 26, notJpeg).bytes},
      {"image wider than the shared section",
       B().Header(1, 0, 4 << 16 | 4).Raw(5, 4, 0, 0xFFFFFF).bytes},
      {"image higher than the shared section",
       B().Header(1, 0, 4 << 16 | 4).Raw(4, 5, 0, 0xFFFFFF).bytes},
      {"second image beyond the shared section",
       B().Header(2, 0, 5 << 16 | 4).Raw(3, 4, 0, 0xFFFFFF).Raw(3, 4, 0, 0xFFFFFF).bytes},
      {"negative frame count", B().Header(1, 1).Raw(1, 1, 0, 0).Int(-1).bytes},
      {"negative image index", B().Header(1, 1).Raw(1, 1, 0, 0).Int(1).Frame(0, 0, -1, -1).bytes},
      {"image index past the images",
       B().Header(1, 1).Raw(1, 1, 0, 0).Int(1).Frame(0, 0, 1, -1).bytes},
      {"huge frame count", B().Header(1, 1).Raw(1, 1, 0, 0).Int(0x7FFFFFFF).Frame(0, 0, 0, -1).bytes,
       1},
      {"empty file", {}},
  };
  // Built from a valid empty header with its first byte replaced, so the signature is all that
  // differs.
  std::vector<std::uint8_t> badSignature = B().Header(0, 0).bytes;
  badSignature[0] = 'Q';
  files.push_back({"wrong signature", badSignature});
  return files;
}

std::vector<std::uint8_t> AllFieldsClp() {
  // The shared word 5 << 16 | 3 gives a section five wide and three high, which the 2-wide and
  // 3-wide images fill exactly; the second image is kind 5, so it carries a 6-byte alpha block of
  // 7s.
  return ClpBytes()
      .Header(2, 2, 5 << 16 | 3)
      .Raw(2, 3, 0, 0x102030)
      .Raw(3, 2, 5, 0x405060, 7)
      .Int(2)
      .Frame(1, 2, 0, 0x102030, 0)
      .Frame(3, 4, 1, -1, 1)
      .Int(2)
      .Frame(5, 6, 1, -2, 3, 0, 0)
      .Frame(7, 8, 0, 0x1000000, 4, 1, 1000)
      .bytes;
}

}  // namespace fixtures
