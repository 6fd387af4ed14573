/*
 * Writes and reads the sprite file format the art tools produce. A file is a 12-byte signature and
 * four little-endian 32-bit header words (picture count, sequence count, two zeros). Each picture
 * follows as width, height, kind and body, then each sequence as a frame count and seven 32-bit
 * words per frame. WriteClpFile builds the whole file in memory with Put32 before writing it.
 * ReadClpFile loads it whole and walks it with Reader, checking every count and length against the
 * bytes left; kind 10 bodies are enciphered with the clip-image key on write and deciphered on
 * read.
 */
#include "tools/artclp.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/crypt.h"
#include "engine/cryptkeys.h"

namespace art {
namespace {

constexpr char kSignature[] = "quorbant clp";
constexpr int kMaxImages = 1000;

// Keeps the low 32 bits, least significant byte first: 0x01020304 becomes bytes 04 03 02 01, and a
// key of -2 comes out as its two's-complement bits.
void Put32(std::string& out, std::int64_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

struct Reader {
  const std::string& s;
  std::size_t pos = 0;
  bool Get32(std::int32_t& v) {
    // pos never passes s.size(), so the subtraction cannot wrap; a short read leaves v and pos
    // unchanged.
    if (s.size() - pos < 4) return false;
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= std::uint32_t{static_cast<unsigned char>(s[pos + i])} << (8 * i);
    pos += 4;
    v = static_cast<std::int32_t>(u);
    return true;
  }
};

}  // namespace

bool WriteClpFile(const ClpFile& clp, const std::string& path, std::string& error) {
  std::string out(kSignature, 12);
  Put32(out, static_cast<std::int64_t>(clp.images.size()));
  Put32(out, static_cast<std::int64_t>(clp.sequences.size()));
  // The last two header words are written as zero; ReadClpFile reads them but does not use them.
  Put32(out, 0);
  Put32(out, 0);
  for (const ClpImage& img : clp.images) {
    Put32(out, img.width);
    Put32(out, img.height);
    Put32(out, img.kind);
    // Stored as plain length, enciphered length, then the enciphered bytes; the reader checks the
    // deciphered size against the plain length.
    if (img.kind == 10) {
      std::vector<std::uint8_t> body =
          EncipherBody(img.data.data(), img.data.size(), CryptKey(CryptKind::ClipImage));
      if (img.data.empty() || body.empty()) {
        error = "cannot encipher a JPEG picture";
        return false;
      }
      Put32(out, static_cast<std::int64_t>(img.data.size()));
      Put32(out, static_cast<std::int64_t>(body.size()));
      out.append(reinterpret_cast<const char*>(body.data()), body.size());
    } else if (img.kind == 0 && img.data.size() == static_cast<std::size_t>(img.width) * img.height * 3) {
      out.append(reinterpret_cast<const char*>(img.data.data()), img.data.size());
    } else {
      error = "only raw pictures of the right size and JPEG pictures can be written";
      return false;
    }
  }
  for (const auto& seq : clp.sequences) {
    Put32(out, static_cast<std::int64_t>(seq.size()));
    for (const ClpFrame& f : seq)
      for (std::int64_t v : {std::int64_t{f.x}, std::int64_t{f.y}, std::int64_t{f.image},
                             std::int64_t{f.key}, std::int64_t{f.action}, std::int64_t{f.a},
                             std::int64_t{f.b}})
        Put32(out, v);
  }
  // Every error above returns before this point, so path is only opened once the whole file has
  // been built.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f.write(out.data(), static_cast<std::streamsize>(out.size())) || !f.flush()) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool ReadClpFile(const std::string& path, ClpFile& clp, std::string& error) {
  clp = ClpFile{};
  std::ifstream f(path, std::ios::binary);
  std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // Reading to the end sets eof, so only a failure without eof counts as a read error; a file that
  // did not open is one of these.
  if (!f.good() && !f.eof()) {
    error = "cannot read " + path;
    return false;
  }
  Reader r{s};
  std::int32_t images = 0, seqs = 0, shared = 0, unused = 0;
  // 28 bytes is the signature plus the four header words, so the four Get32 calls below cannot
  // fail.
  if (s.size() < 28 || std::memcmp(s.data(), kSignature, 12) != 0) {
    error = path + ": not a sprite file";
    return false;
  }
  r.pos = 12;
  r.Get32(images);
  r.Get32(seqs);
  r.Get32(shared);
  r.Get32(unused);
  // Sequences have no upper bound here; each one must still find its bytes in the file.
  if (images < 0 || images > kMaxImages || seqs < 0) {
    error = path + ": bad counts";
    return false;
  }
  for (int i = 0; i < images; ++i) {
    ClpImage img;
    if (!r.Get32(img.width) || !r.Get32(img.height) || !r.Get32(img.kind) || img.width < 0 ||
        img.height < 0 || img.width > 8192 || img.height > 8192) {
      error = path + ": bad picture header";
      return false;
    }
    std::size_t n = static_cast<std::size_t>(img.width) * img.height * 3;
    if (img.kind == 10) {
      std::int32_t plain = 0, stored = 0;
      if (!r.Get32(plain) || !r.Get32(stored) || plain < 0 || stored < 0 ||
          s.size() - r.pos < static_cast<std::size_t>(stored) ||
          !DecipherBody(s.data() + r.pos, static_cast<std::size_t>(stored), img.data,
                        CryptKey(CryptKind::ClipImage)) ||
          img.data.size() != static_cast<std::size_t>(plain)) {
        error = path + ": bad JPEG picture";
        return false;
      }
      r.pos += static_cast<std::size_t>(stored);
      clp.images.push_back(std::move(img));
      continue;
    }
    if (img.kind == 26) {
      error = path + ": JPEG pictures with alpha are not read here";
      return false;
    }
    // Every kind other than 10 and 26 is read as a raw width x height x 3 body.
    if (s.size() - r.pos < n) {
      error = path + ": short picture";
      return false;
    }
    img.data.assign(s.begin() + static_cast<std::ptrdiff_t>(r.pos), s.begin() + static_cast<std::ptrdiff_t>(r.pos + n));
    r.pos += n;
    // Kinds 4, 5 and 6 carry a further width x height block after the colour bytes; it is skipped,
    // not kept.
    if (img.kind == 4 || img.kind == 5 || img.kind == 6) {
      std::size_t a = static_cast<std::size_t>(img.width) * img.height;
      if (s.size() - r.pos < a) {
        error = path + ": short alpha block";
        return false;
      }
      r.pos += a;
    }
    clp.images.push_back(std::move(img));
  }
  for (int q = 0; q < seqs; ++q) {
    std::int32_t count = 0;
    if (!r.Get32(count) || count < 0) {
      error = path + ": bad sequence";
      return false;
    }
    std::vector<ClpFrame> seq;
    for (int i = 0; i < count; ++i) {
      ClpFrame fr;
      if (!r.Get32(fr.x) || !r.Get32(fr.y) || !r.Get32(fr.image) || !r.Get32(fr.key) ||
          !r.Get32(fr.action) || !r.Get32(fr.a) || !r.Get32(fr.b)) {
        error = path + ": short frame record";
        return false;
      }
      // A frame must name one of this file's pictures by index.
      if (fr.image < 0 || fr.image >= images) {
        error = path + ": picture index out of range";
        return false;
      }
      seq.push_back(fr);
    }
    clp.sequences.push_back(std::move(seq));
  }
  return true;
}

}  // namespace art
