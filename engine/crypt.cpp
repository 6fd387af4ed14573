/*
 * Implements the enciphered-file routines: a table-driven DES variant in CBC mode with a zero
 * initial vector, a CRC-32, and the buffer, body and file layers built on them. The DES tables are
 * expanded at compile time into per-byte and per-6-bit lookups, so CipherBlock does eight lookups
 * for each permutation and each round. DesEncryptBuffer and DesDecryptBuffer handle the chaining
 * and the count byte. EncipherBody and DecipherBody size the output for them, and EncipherFile and
 * DecipherFile add a little-endian CRC trailer that the load and save functions carry through the
 * platform file layer. Each call builds its own key schedule, so calls share no state.
 */
#include "engine/crypt.h"


#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/random.h"
#include "platform/files.h"

namespace {

// DES tables; bit 1 is the most significant bit.
constexpr std::uint8_t kIP[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
constexpr std::uint8_t kFP[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
constexpr std::uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23,
                                 26, 5, 18, 31, 10, 2,  8,  24, 14, 32, 27,
                                 3,  9, 19, 13, 30, 6,  22, 11, 4,  25};
constexpr std::uint8_t kPC1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
    35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
    46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr std::uint8_t kPC2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
    26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
    51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr std::uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr std::uint8_t kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,
     0,  15, 7,  4, 14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3, 8,
     4,  1,  14, 8, 13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5, 0,
     15, 12, 8,  2, 4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6, 13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10,
     3,  13, 4,  7,  15, 2,  8,  14, 12, 0, 1,  10, 6,  9, 11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,  9,  3, 2,  15,
     13, 8,  10, 1,  3,  15, 4,  2,  11, 6, 7,  12, 0,  5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,
     13, 7,  0,  9,  3, 4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8, 15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,
     1,  10, 13, 0,  6, 9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15,
     13, 8,  11, 5, 6,  15, 0,  3,  4,  7, 2, 12, 1,  10, 14, 9,
     10, 6,  9,  0, 12, 11, 7,  13, 15, 1, 3, 14, 5,  2,  8,  4,
     3,  15, 0,  6, 10, 1,  13, 8,  9,  4, 5, 11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,
     14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9, 8,  6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3, 0,  14,
     11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,
     10, 15, 4,  2,  7, 12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
     9,  14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,
     4,  3,  2,  12, 9, 5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9, 7,  5,  10, 6, 1,
     13, 0,  11, 7,  4,  9, 1,  10, 14, 3,  5, 12, 2,  15, 8, 6,
     1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6, 8,  0,  5,  9, 2,
     6,  11, 13, 8,  1,  4, 10, 7,  9,  5,  0, 15, 14, 2,  3, 12},
    {13, 2,  8,  4, 6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,
     1,  15, 13, 8, 10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
     7,  11, 4,  1, 9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,
     2,  1,  14, 7, 4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Moves bit table[o] (1-based, of an in_bits wide value) to output bit o.
constexpr std::uint64_t PermuteBits(std::uint64_t in, int in_bits, const std::uint8_t* table,
                                    int out_bits) {
  std::uint64_t out = 0;
  // Output is built most significant bit first, so table[0] ends up in the top of the
  // out_bits-wide result. Example: table {2,1} with in=0b10 and in_bits 2 gives 0b01.
  for (int o = 0; o < out_bits; ++o) out = (out << 1) | ((in >> (in_bits - table[o])) & 1);
  return out;
}

// A 64-bit permutation as one lookup per input byte.
struct BytePerm {
  // t[i][b] holds the output bits that input byte i (0 is the most significant byte) sets when it
  // has value b. OR-ing the eight lookups gives the whole permutation.
  std::uint64_t t[8][256];
};

// For each output bit o, table[o]-1 names a 0-based input bit src, found in byte src/8 under mask
// 0x80 >> (src%8). Every byte value with that bit set gets output bit 63-o. Example: kIP[0]=58
// gives src 57, byte 7, mask 0x40.
constexpr BytePerm MakeBytePerm(const std::uint8_t* table) {
  BytePerm p{};
  for (int o = 0; o < 64; ++o) {
    const int src = table[o] - 1;
    for (int v = 0; v < 256; ++v)
      if (v & (0x80 >> (src % 8))) p.t[src / 8][v] |= std::uint64_t{1} << (63 - o);
  }
  return p;
}

constexpr BytePerm kIPBytes = MakeBytePerm(kIP);
constexpr BytePerm kFPBytes = MakeBytePerm(kFP);

std::uint64_t Permute(const BytePerm& p, std::uint64_t v) {
  std::uint64_t out = 0;
  // Byte i is taken from bits 56-8i upward, most significant byte first, matching the byte
  // numbering in MakeBytePerm.
  for (int i = 0; i < 8; ++i) out |= p.t[i][(v >> (56 - 8 * i)) & 0xFF];
  return out;
}

// S-box j followed by P, for each 6-bit input.
struct SPBoxes {
  // t[j][x] is the result of S-box j on input x, already placed in nibble j and run through P, so
  // a round only ORs eight entries.
  std::uint32_t t[8][64];
};

constexpr SPBoxes MakeSP() {
  SPBoxes sp{};
  for (int j = 0; j < 8; ++j)
    for (int x = 0; x < 64; ++x) {
      // The row is the outer two bits of the 6-bit group (bits 5 and 0) and the column is the
      // middle four. Example: x=0b100001 gives row 3, column 0.
      const int row = ((x >> 4) & 2) | (x & 1);
      const int col = (x >> 1) & 15;
      const std::uint64_t s = std::uint64_t{kS[j][row * 16 + col]} << (28 - 4 * j);
      sp.t[j][x] = static_cast<std::uint32_t>(PermuteBits(s, 32, kP, 32));
    }
  return sp;
}

constexpr SPBoxes kSP = MakeSP();

// The sixteen round keys, each as eight 6-bit groups.
struct KeySchedule {
  // Each group lines up with the E-expanded 6-bit input of S-box j, ready for XOR.
  std::uint8_t k[16][8];
};

// Precondition: key holds at least 8 bytes. Only key[0..7] are read, and every caller checks the
// size first.
KeySchedule MakeKeySchedule(std::string_view key) {
  std::uint64_t key64 = 0;
  for (int i = 0; i < 8; ++i) key64 = (key64 << 8) | static_cast<std::uint8_t>(key[i]);
  const std::uint64_t cd = PermuteBits(key64, 64, kPC1, 56);
  std::uint32_t c = static_cast<std::uint32_t>(cd >> 28), d = cd & 0xFFFFFFF;
  KeySchedule ks{};
  for (int r = 0; r < 16; ++r) {
    for (int s = 0; s < kShifts[r]; ++s) {
      // A 28-bit left rotation; the mask drops the bit that the shift pushes into bit 28. kShifts
      // gives one rotation in rounds 1, 2, 9 and 16 and two in the others.
      c = ((c << 1) | (c >> 27)) & 0xFFFFFFF;
      d = ((d << 1) | (d >> 27)) & 0xFFFFFFF;
    }
    const std::uint64_t k48 = PermuteBits((std::uint64_t{c} << 28) | d, 56, kPC2, 48);
    // Group j takes the 6 bits starting at bit 42-6j of the 48-bit round key, most significant
    // group first.
    for (int j = 0; j < 8; ++j) ks.k[r][j] = (k48 >> (42 - 6 * j)) & 63;
  }
  return ks;
}

std::uint32_t RoundF(std::uint32_t r, const std::uint8_t* k) {
  // E expansion: 34 bits, DES bit 32, bits 1..32, bit 1; group j starts at 4j.
  const std::uint64_t e = (std::uint64_t{r & 1} << 33) | (std::uint64_t{r} << 1) | (r >> 31);
  std::uint32_t out = 0;
  // Group j is read from bit 28-4j of e, so it shares one bit with each neighbouring group as E
  // requires. It is XORed with round-key group j before the SP lookup.
  for (int j = 0; j < 8; ++j) out |= kSP.t[j][((e >> (28 - 4 * j)) & 63) ^ k[j]];
  return out;
}

std::uint32_t Swap32(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

// Big-endian: b[0] is the most significant byte of the 64-bit value. StoreBE is the inverse.
std::uint64_t LoadBE(const std::uint8_t* b) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | b[i];
  return v;
}

void StoreBE(std::uint64_t v, std::uint8_t* b) {
  for (int i = 7; i >= 0; --i, v >>= 8) b[i] = v & 0xFF;
}

// One block of the variant: the rounds see each half of the permuted block
// as a little-endian word, i.e. byte-reversed against standard DES.
void CipherBlock(std::uint8_t* block, const KeySchedule& ks, bool decipher) {
  const std::uint64_t v = Permute(kIPBytes, LoadBE(block));
  // The byte reversal of each half is what sets this apart from standard DES. The same reversal is
  // applied again before the final permutation, so deciphering restores an enciphered block.
  std::uint32_t l = Swap32(static_cast<std::uint32_t>(v >> 32));
  std::uint32_t r = Swap32(static_cast<std::uint32_t>(v));
  // Even rounds update l from r and odd rounds update r from l, so the halves never need swapping
  // between rounds.
  auto round = [&](int i) {
    if (i % 2 == 0)
      l ^= RoundF(r, ks.k[i]);
    else
      r ^= RoundF(l, ks.k[i]);
  };
  // Deciphering starts from the halves swapped back and runs the round keys in reverse.
  // Enciphering ends with that swap, which stands in for the missing swap after the last round.
  if (decipher) {
    std::swap(l, r);
    for (int i = 15; i >= 0; --i) round(i);
  } else {
    for (int i = 0; i < 16; ++i) round(i);
    std::swap(l, r);
  }
  StoreBE(Permute(kFPBytes, (std::uint64_t{Swap32(l)} << 32) | Swap32(r)), block);
}

constexpr std::array<std::uint32_t, 256> MakeCrcTable(std::uint32_t poly) {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    // MSB-first: the byte enters at the top of the register, and each of the eight shifts XORs in
    // poly whenever a set top bit falls out.
    std::uint32_t c = i << 24;
    for (int b = 0; b < 8; ++b) c = (c & 0x80000000u) ? (c << 1) ^ poly : c << 1;
    t[i] = c;
  }
  return t;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable(Crc32Poly);

}  // namespace

long DesEncryptBuffer(const void* in, std::size_t n, void* out, std::size_t cap,
                      std::string_view key) {
  // Checked first so that MakeKeySchedule never reads past the end of a short key.
  if (key.size() < 8) return CryptBadKey;
  // Always one block more than the whole blocks of n. Example: n=16 gives 24, n=13 gives 16.
  const std::size_t size = CryptBodySize(n);
  if (cap < size) return CryptNoRoom;
  const KeySchedule ks = MakeKeySchedule(key);
  const auto* src = static_cast<const std::uint8_t*>(in);
  auto* dst = static_cast<std::uint8_t*>(out);
  std::uint8_t prev[8] = {};
  // CBC: each plaintext block is XORed with the previous cipher block (zeros for the first block)
  // before it is enciphered.
  for (std::size_t pos = 0; pos < size; pos += 8) {
    std::uint8_t block[8] = {};  // a partial block's filler stays zero
    if (pos + 8 <= n) {
      std::memcpy(block, src + pos, 8);
    } else {
      // r is 0..7 here. The last byte of the final block records r, so the reader knows how much
      // of that block is data.
      const std::size_t r = n - pos;
      if (r > 0) {
        std::memcpy(block, src + pos, r);
      } else {
        // When n is a multiple of 8, the final block holds no data. Its seven filler bytes come
        // from rng::rand, so enciphering the same text twice can give different final blocks.
        for (int i = 0; i < 7; ++i) block[i] = rng::rand() & 0xFF;
      }
      block[7] = static_cast<std::uint8_t>(r);
    }
    for (int i = 0; i < 8; ++i) block[i] ^= prev[i];
    CipherBlock(block, ks, false);
    std::memcpy(prev, block, 8);
    std::memcpy(dst + pos, block, 8);
  }
  return static_cast<long>(size);
}

long DesDecryptBuffer(const void* in, std::size_t n, void* out, std::size_t cap,
                      std::string_view key) {
  if (key.size() < 8) return CryptBadKey;
  // A trailing partial block is ignored.
  const std::size_t size = n / 8 * 8;
  if (size == 0) return 0;
  if (cap < size) return CryptNoRoom;
  const KeySchedule ks = MakeKeySchedule(key);
  const auto* src = static_cast<const std::uint8_t*>(in);
  auto* dst = static_cast<std::uint8_t*>(out);
  std::uint8_t prev[8] = {};
  for (std::size_t pos = 0; pos < size; pos += 8) {
    std::uint8_t cipher[8], block[8];
    std::memcpy(cipher, src + pos, 8);
    std::memcpy(block, cipher, 8);
    CipherBlock(block, ks, true);
    for (int i = 0; i < 8; ++i) block[i] ^= prev[i];
    // The cipher text chains into the next block, not the plaintext result. It was copied before
    // CipherBlock overwrote the block.
    std::memcpy(prev, cipher, 8);
    std::memcpy(dst + pos, block, 8);
  }
  // The last plaintext byte is the count byte written by DesEncryptBuffer, and the returned length
  // drops the final block's filler. Example: size 16 with count 5 gives 13. All whole blocks,
  // filler included, have already been written to out.
  const std::uint8_t count = dst[size - 1];
  if (count > 7) return CryptDamaged;
  return static_cast<long>(size - 8 + count);
}

std::uint32_t Crc32(const void* data, std::size_t n, std::uint32_t poly) {
  // Other polynomials get a table of their own per call: no shared state.
  std::array<std::uint32_t, 256> own;
  const std::array<std::uint32_t, 256>* table = &kCrcTable;
  if (poly != Crc32Poly) {
    own = MakeCrcTable(poly);
    table = &own;
  }
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::uint32_t crc = 0xFFFFFFFFu;
  // One table step of the MSB-first CRC: the top byte of crc XORed with the next data byte selects
  // the table entry.
  for (std::size_t i = 0; i < n; ++i) crc = (crc << 8) ^ (*table)[((crc >> 24) ^ p[i]) & 0xFF];
  return ~crc;
}

std::vector<std::uint8_t> EncipherBody(const void* data, std::size_t n, std::string_view key) {
  if (key.size() < 8) return {};
  std::vector<std::uint8_t> out(CryptBodySize(n));
  DesEncryptBuffer(data, n, out.data(), out.size(), key);
  return out;
}

bool DecipherBody(const void* body, std::size_t n, std::vector<std::uint8_t>& out,
                  std::string_view key) {
  // Sized to the whole-block length, so DesDecryptBuffer cannot return CryptNoRoom. Fewer than 8
  // bytes give an empty out and a result of true.
  out.assign(n / 8 * 8, 0);
  const long m = DesDecryptBuffer(body, n, out.data(), out.size(), key);
  if (m < 0) {
    out.clear();
    return false;
  }
  out.resize(static_cast<std::size_t>(m));
  return true;
}

std::string EncipherFile(std::string_view text, std::string_view key) {
  if (key.size() < 8) return {};
  const std::size_t body = CryptBodySize(text.size());
  // Layout: the body, then the CRC-32 of the plaintext as 4 little-endian bytes.
  std::string out(body + 4, '\0');
  // The result can be ignored here: the key was checked above and body is exactly the size
  // DesEncryptBuffer needs.
  DesEncryptBuffer(text.data(), text.size(), out.data(), body, key);
  const std::uint32_t crc = Crc32(text.data(), text.size());
  for (int i = 0; i < 4; ++i) out[body + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
  return out;
}

CryptError DecipherFile(std::string_view file, std::string& text, std::string_view key) {
  if (key.size() < 8) return CryptBadKey;
  // The size limit is checked before anything is allocated for the plaintext.
  if (file.size() > CryptMaxFileSize) return CryptTooLarge;
  if (file.size() < 4) return CryptTooShort;
  const std::size_t body = file.size() - 4;
  std::string plain(body / 8 * 8, '\0');
  const long m = DesDecryptBuffer(file.data(), body, plain.data(), plain.size(), key);
  // With the key and the buffer size already checked, only CryptDamaged can arrive here, and it is
  // passed on unchanged.
  if (m < 0) return static_cast<CryptError>(m);
  plain.resize(static_cast<std::size_t>(m));
  std::uint32_t stored = 0;
  // Reassembles the little-endian trailer written by EncipherFile.
  for (int i = 3; i >= 0; --i) stored = (stored << 8) | static_cast<std::uint8_t>(file[body + i]);
  // Damage or a wrong key that got past the count-byte check is refused here. text is left
  // untouched on every failure path.
  if (Crc32(plain.data(), plain.size()) != stored) return CryptBadCrc;
  text = std::move(plain);
  return CryptOk;
}

CryptError LoadCryptFileStatus(const std::string& path, std::string& text,
                               std::string_view key, std::size_t maxBytes) {
  std::string data;
  // The read limit is the smaller of maxBytes and CryptMaxFileSize, so maxBytes can only tighten
  // it.
  switch (plat::ReadRegularFile(path, std::min(maxBytes, CryptMaxFileSize), data)) {
    case plat::FileRead::Ok: break;
    case plat::FileRead::Missing: return CryptNoFile;
    case plat::FileRead::TooLarge: return CryptTooLarge;
    case plat::FileRead::NotRegular:
    case plat::FileRead::Unreadable: return CryptUnreadable;
  }
  return DecipherFile(data, text, key);
}

bool LoadCryptFile(const std::string& path, std::string& text, std::string_view key) {
  return LoadCryptFileStatus(path, text, key) == CryptOk;
}

bool SaveCryptFile(const std::string& path, std::string_view text, std::string_view key) {
  const std::string data = EncipherFile(text, key);
  // An empty result can only mean a short key, since an enciphered file is at least 12 bytes long;
  // nothing is written then.
  return !data.empty() && plat::ReplaceFile(path, data);
}

const char* CryptErrorText(CryptError e) {
  switch (e) {
    case CryptOk: return "ok";
    case CryptDamaged: return "damaged data (bad count byte)";
    case CryptNoRoom: return "output buffer too small";
    case CryptBadKey: return "key text shorter than 8 characters";
    case CryptTooShort: return "file too short";
    case CryptBadCrc: return "CRC mismatch (damaged file or wrong key)";
    case CryptTooLarge: return "file too large";
    case CryptNoFile: return "no such file";
    case CryptUnreadable: return "not a regular file, or it cannot be read";
  }
  // Reached only for values outside the named CryptError constants.
  return "unknown error";
}
