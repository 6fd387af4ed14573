/*
 * Checks the engine's cipher and file format against a bit-by-bit DES reference. The reference is
 * first held to published answers, then used to prove that DesEncryptBuffer is DES with each
 * half's bytes reversed, chained block to block from a zero vector. Further tests cover key
 * length, output room, the count byte in the last block, the random filler after whole-block text,
 * the four-byte CRC trailer, and how damage is reported without touching the caller's text. The
 * disk tests run in a fresh folder per test and check size limits, failed saves and planted
 * temporaries.
 */
#include "engine/crypt.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/cryptkeys.h"
#include "engine/random.h"

namespace fs = std::filesystem;

namespace {

// Exactly eight bytes, so it is a full key for every routine here; the tests share it so each file
// they make can be read back.
constexpr const char* kKey = "k3y-Text";

// Plain bit-by-bit DES as published, used as the reference. With
// reverse_halves the bytes of each half are reversed after IP and before
// the final permutation, which is the game's variant.
struct RefDes {
  // Every table holds 1-based source bit positions: Perm puts input bit t[i]-1 at output i.
  static constexpr int IP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                 62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                 57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                 61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
  // Forty-eight picks from a 32-bit half, so some positions are taken twice; this widens the right
  // half to the width of a round subkey.
  static constexpr int E[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,
                                8,  9,  10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
                                16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25,
                                24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
  static constexpr int P[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
  // Picks 56 of the key's 64 bits, so eight key bits never reach a subkey.
  static constexpr int PC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                  10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                  63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                  14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
  static constexpr int PC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                                  23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                                  41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                                  44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
  // Left-rotation counts per round. They add up to 28, so after round 16 each 28-bit half is back
  // where it started.
  static constexpr int SH[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
  // Eight boxes, each four rows of sixteen 4-bit values.
  static constexpr int S[8][4][16] = {
      {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
       {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
       {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
       {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
      {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
       {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
       {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
       {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
      {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
       {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
       {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
       {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
      {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
       {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
       {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
       {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
      {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
       {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
       {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
       {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
      {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
       {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
       {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
       {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
      {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
       {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
       {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
       {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
      {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
       {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
       {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
       {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

  using Bits = std::vector<int>;

  // Unpacks n bytes most significant bit first, so bit 0 of the result is the top bit of b[0];
  // 0x80 gives a 1 followed by seven 0s.
  static Bits ToBits(const std::uint8_t* b, int n) {
    Bits v;
    for (int i = 0; i < n * 8; ++i) v.push_back((b[i / 8] >> (7 - i % 8)) & 1);
    return v;
  }
  // The output has n bits whatever the input length; table entries are 1-based, hence the -1.
  static Bits Perm(const Bits& in, const int* t, int n) {
    Bits v;
    for (int i = 0; i < n; ++i) v.push_back(in[t[i] - 1]);
    return v;
  }
  // Within each 32-bit half, swaps byte 0 with byte 3 and byte 1 with byte 2, keeping the bit
  // order inside each byte. The half is copied first so reads never see bytes already moved.
  static void ReverseHalves(Bits& b) {
    for (int half = 0; half < 64; half += 32) {
      Bits h(b.begin() + half, b.begin() + half + 32);
      for (int byte = 0; byte < 4; ++byte)
        for (int bit = 0; bit < 8; ++bit) b[half + byte * 8 + bit] = h[(3 - byte) * 8 + bit];
    }
  }

  // Ciphers one 8-byte block in place. decipher only reverses the order in which the 16 subkeys
  // are used. reverse_halves applies ReverseHalves after the initial permutation and again before
  // the final one; since ReverseHalves is its own inverse, deciphering with the same flag undoes
  // it.
  static void Block(const std::uint8_t key[8], std::uint8_t block[8], bool decipher,
                    bool reverse_halves) {
    // Key schedule: the 56 picked bits form two 28-bit halves, each rotated left SH[r] times
    // before PC2 takes subkey r from them.
    Bits k = Perm(ToBits(key, 8), PC1, 56);
    Bits sub[16];
    for (int r = 0; r < 16; ++r) {
      for (int s = 0; s < SH[r]; ++s) {
        // Rotating so that begin+1 becomes first is a left shift by one; bits 0-27 and 28-55 are
        // rotated separately so the halves never mix.
        std::rotate(k.begin(), k.begin() + 1, k.begin() + 28);
        std::rotate(k.begin() + 28, k.begin() + 29, k.end());
      }
      sub[r] = Perm(k, PC2, 48);
    }
    Bits b = Perm(ToBits(block, 8), IP, 64);
    if (reverse_halves) ReverseHalves(b);
    Bits l(b.begin(), b.begin() + 32), r(b.begin() + 32, b.end());
    for (int i = 0; i < 16; ++i) {
      // Deciphering runs the same rounds with subkeys 15 down to 0.
      const Bits& kk = sub[decipher ? 15 - i : i];
      Bits e = Perm(r, E, 48), s;
      for (int j = 0; j < 48; ++j) e[j] ^= kk[j];
      for (int g = 0; g < 8; ++g) {
        const int* x = &e[g * 6];
        // The row comes from a group's first and sixth bits, the column from the four between. For
        // bits 1,0,1,1,0,1 the row is 1*2+1 = 3 and the column is 0*8+1*4+1*2+0 = 6.
        const int v = S[g][x[0] * 2 + x[5]][x[1] * 8 + x[2] * 4 + x[3] * 2 + x[4]];
        // Each 4-bit value is pushed top bit first, so the eight boxes fill s with 32 bits in box
        // order.
        for (int q = 3; q >= 0; --q) s.push_back((v >> q) & 1);
      }
      Bits f = Perm(s, P, 32);
      for (int j = 0; j < 32; ++j) l[j] ^= f[j];
      // Exchanges the halves after every round, including the last.
      std::swap(l, r);
    }
    Bits pre(r);  // the last round's halves come out exchanged
    pre.insert(pre.end(), l.begin(), l.end());
    if (reverse_halves) ReverseHalves(pre);
    int fp[64];
    // Builds the inverse of IP. IP[0] is 58, so fp[57] = 1: output bit 58 takes input bit 1,
    // sending bit 58 back to where IP found it.
    for (int i = 0; i < 64; ++i) fp[IP[i] - 1] = i + 1;
    Bits out = Perm(pre, fp, 64);
    for (int i = 0; i < 8; ++i) {
      block[i] = 0;
      // Repacks most significant bit first, mirroring ToBits.
      for (int j = 0; j < 8; ++j) block[i] = (block[i] << 1) | out[i * 8 + j];
    }
  }
};

// Two hex digits per byte, so "0E32" gives {0x0E, 0x32}; a trailing odd digit is dropped because
// the loop needs both s[0] and s[1].
std::vector<std::uint8_t> Hex(const char* s) {
  std::vector<std::uint8_t> v;
  for (; s[0] && s[1]; s += 2) v.push_back(std::stoi(std::string(s, 2), nullptr, 16));
  return v;
}

TEST(RefDes, MatchesPublishedAnswers) {
  // Guards the reference itself before it judges the game's variant.
  struct Case {
    const char *key, *plain, *cipher;
  };
  const Case cases[] = {
      {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
      {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
      {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
  };
  for (const Case& c : cases) {
    auto key = Hex(c.key), block = Hex(c.plain);
    // The same buffer is ciphered and then deciphered, so the second check proves the reversed
    // subkey order undoes the forward pass.
    RefDes::Block(key.data(), block.data(), false, false);
    EXPECT_EQ(block, Hex(c.cipher)) << c.key;
    RefDes::Block(key.data(), block.data(), true, false);
    EXPECT_EQ(block, Hex(c.plain)) << c.key;
  }
}

TEST(Des, VariantIsStandardDesWithReversedHalvesInCbc) {
  // Keys and texts from the game's own generator: any fixed spread will do.
  rng::srand(42);
  // Sixteen bytes of text give a 24-byte body: two ciphered blocks and a final block for the count
  // byte.
  for (int trial = 0; trial < 50; ++trial) {
    std::string key(8, '\0');
    for (char& ch : key) ch = static_cast<char>(rng::rand());
    std::uint8_t plain[16];
    for (auto& b : plain) b = static_cast<std::uint8_t>(rng::rand());
    std::uint8_t body[24];
    ASSERT_EQ(DesEncryptBuffer(plain, 16, body, sizeof body, key), 24);

    const auto* kb = reinterpret_cast<const std::uint8_t*>(key.data());
    std::uint8_t c1[8], c2[8];
    std::memcpy(c1, plain, 8);  // zero initial vector
    RefDes::Block(kb, c1, false, true);
    // Chaining: each plaintext block is XORed with the previous ciphertext block before it is
    // ciphered.
    for (int i = 0; i < 8; ++i) c2[i] = plain[8 + i] ^ c1[i];
    RefDes::Block(kb, c2, false, true);
    ASSERT_EQ(std::vector<std::uint8_t>(body, body + 8), std::vector<std::uint8_t>(c1, c1 + 8));
    ASSERT_EQ(std::vector<std::uint8_t>(body + 8, body + 16),
              std::vector<std::uint8_t>(c2, c2 + 8));

    std::uint8_t standard[8];
    std::memcpy(standard, plain, 8);
    RefDes::Block(kb, standard, false, false);
    // Plain DES of the same block must differ, so the match above comes from reversing the halves.
    EXPECT_NE(std::memcmp(standard, body, 8), 0) << "should not be plain DES";

    std::uint8_t back[24];
    // The result is the text length of 16, recovered from the count byte, not the 24 body bytes.
    ASSERT_EQ(DesDecryptBuffer(body, 24, back, sizeof back, key), 16);
    ASSERT_EQ(std::memcmp(back, plain, 16), 0);
  }
}

// Only the first eight key bytes count, and bits that PC1 never picks make no difference;
// "abcdefgj" changes a bit that does reach a subkey.
TEST(Des, KeyParityBitsAndBytesBeyondTheEighthAreIgnored) {
  const std::string text = "same text, same body";
  const std::string base = EncipherFile(text, "abcdefgh");
  EXPECT_EQ(EncipherFile(text, "abcdefghXYZ"), base);
  EXPECT_EQ(EncipherFile(text, "`ccdefgi"), base);  // low bits of bytes 0, 1, 7 flipped
  EXPECT_NE(EncipherFile(text, "abcdefgj"), base);

  std::string back;
  EXPECT_EQ(DecipherFile(base, back, "abcdefgh-longer-key"), CryptOk);
  EXPECT_EQ(back, text);
  // A wrong key must be caught by the checks rather than read as CryptOk.
  EXPECT_NE(DecipherFile(base, back, "abcdefgj"), CryptOk);
}

// Keys of 7, 0 and 5 bytes give CryptBadKey. DecipherFile leaves the text as it was, and
// EncipherFile returns an empty string.
TEST(Des, ShortKeysAreRefused) {
  std::uint8_t buf[16] = {};
  EXPECT_EQ(DesEncryptBuffer("x", 1, buf, sizeof buf, "1234567"), CryptBadKey);
  EXPECT_EQ(DesDecryptBuffer(buf, 8, buf, sizeof buf, ""), CryptBadKey);
  std::string text = "kept";
  EXPECT_EQ(DecipherFile(std::string(12, '\0'), text, "short"), CryptBadKey);
  EXPECT_EQ(text, "kept");
  EXPECT_TRUE(EncipherFile("x", "short").empty());
}

// Thirteen bytes need two blocks, 8 bytes in the first and 5 in the second beside the filler and
// the count byte, so 16 bytes out. A buffer one byte short is refused before anything is written.
TEST(Des, BufferRoutinesRefuseOutputThatDoesNotFit) {
  const std::string text(13, 'a');
  std::vector<std::uint8_t> out(16, 0xEE);
  EXPECT_EQ(DesEncryptBuffer(text.data(), 13, out.data(), 15, kKey), CryptNoRoom);
  EXPECT_EQ(out, std::vector<std::uint8_t>(16, 0xEE)) << "nothing written";
  ASSERT_EQ(DesEncryptBuffer(text.data(), 13, out.data(), 16, kKey), 16);

  std::vector<std::uint8_t> plain(16, 0xEE);
  EXPECT_EQ(DesDecryptBuffer(out.data(), 16, plain.data(), 15, kKey), CryptNoRoom);
  EXPECT_EQ(plain, std::vector<std::uint8_t>(16, 0xEE));
  // Only whole blocks need room: a trailing remainder is ignored.
  std::vector<std::uint8_t> longer(out);
  longer.insert(longer.end(), {1, 2, 3});
  // The 19 input bytes hold two whole blocks and 3 unread bytes; the result is 8 + 5 = 13, since
  // the count byte in the last block is 13 % 8 = 5.
  EXPECT_EQ(DesDecryptBuffer(longer.data(), 19, plain.data(), 16, kKey), 13);
  EXPECT_EQ(std::string(plain.begin(), plain.begin() + 13), text);
  // Seven bytes are no whole block, so no room is needed and 0 comes back.
  EXPECT_EQ(DesDecryptBuffer(out.data(), 7, plain.data(), 0, kKey), 0);
}

// The body is (n / 8 + 1) * 8 bytes: 7 bytes of text fit in one block beside the count byte, while
// 8 need a second block. The last deciphered byte is n % 8, and the file adds 4 trailer bytes.
TEST(Des, FramingAndCountByte) {
  struct Case {
    std::size_t n, body;
  };
  const Case cases[] = {{0, 8}, {1, 8}, {5, 8}, {7, 8}, {8, 16}, {15, 16}, {16, 24}, {17, 24}};
  for (const Case& c : cases) {
    const std::string text(c.n, 'q');
    const std::string file = EncipherFile(text, kKey);
    ASSERT_EQ(file.size(), c.body + 4) << c.n;
    std::vector<std::uint8_t> raw(c.body);
    // Only the body goes to DesDecryptBuffer, without the trailer; it returns the text length n.
    ASSERT_EQ(DesDecryptBuffer(file.data(), c.body, raw.data(), raw.size(), kKey),
              static_cast<long>(c.n));
    const std::size_t last = c.body - 8, r = c.n % 8;
    EXPECT_EQ(raw[c.body - 1], r) << c.n;
    if (r != 0) {  // a partial block's filler is zeroed
      for (std::size_t i = last + r; i < c.body - 1; ++i) EXPECT_EQ(raw[i], 0) << c.n;
    }
  }
}

// When n % 8 is 0, the extra block holds seven low bytes drawn from rng::rand and a count byte of
// 0. Seeding with 99 again replays the same draws.
TEST(Des, WholeBlockTextGetsAnExtraBlockOfGeneratorFiller) {
  const std::string text = "8 bytes!";
  rng::srand(99);
  const std::string file = EncipherFile(text, kKey);
  std::vector<std::uint8_t> raw(16);
  ASSERT_EQ(DesDecryptBuffer(file.data(), 16, raw.data(), raw.size(), kKey), 8);
  rng::srand(99);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(raw[8 + i], rng::rand() & 0xFF) << i;
  EXPECT_EQ(raw[15], 0);

  // Saved twice: new filler, so different bodies; the trailer is the same.
  const std::string again = EncipherFile(text, kKey);
  // The first block depends only on the text and key, and the filler block changes with new draws.
  // The trailer still matches because the CRC covers only the counted text.
  EXPECT_EQ(file.substr(0, 8), again.substr(0, 8));
  EXPECT_NE(file.substr(8, 8), again.substr(8, 8));
  EXPECT_EQ(file.substr(16), again.substr(16));
}

// The CRC of nothing is 0, and passing 0x04C11DB7 as the third argument must give the same values
// as leaving it out.
TEST(Crc32, CheckValues) {
  struct Case {
    const char* text;
    std::uint32_t crc;
  };
  const Case cases[] = {{"", 0}, {"123456789", 0xFC891918u}, {"abc", 0x648CBB73u}};
  for (const Case& c : cases) {
    EXPECT_EQ(Crc32(c.text, std::strlen(c.text)), c.crc) << c.text;
    EXPECT_EQ(Crc32(c.text, std::strlen(c.text), 0x04C11DB7), c.crc) << c.text;
  }
}

// Empty text is one block holding only the count byte, followed by a zero CRC; reading it clears
// the caller's string.
TEST(CryptFile, EmptyTextIsTwelveBytesWithZeroCrc) {
  const std::string file = EncipherFile("", kKey);
  ASSERT_EQ(file.size(), 12u);
  EXPECT_EQ(file.substr(8), std::string(4, '\0'));
  std::string text = "old";
  EXPECT_EQ(DecipherFile(file, text, kKey), CryptOk);
  EXPECT_EQ(text, "");
}

TEST(CryptFile, RoundTripsEveryLengthUpTo40) {
  for (std::size_t n = 0; n <= 40; ++n) {
    std::string text;
    // Byte i is i * 37 + n truncated to a char, so each length gets its own spread of values, high
    // bytes included.
    for (std::size_t i = 0; i < n; ++i) text.push_back(static_cast<char>(i * 37 + n));
    // back starts non-empty, so an empty result for n = 0 must come from DecipherFile.
    std::string back = "x";
    ASSERT_EQ(DecipherFile(EncipherFile(text, kKey), back, kKey), CryptOk) << n;
    EXPECT_EQ(back, text) << n;
  }
}

TEST(CryptFile, ShortFilesAndDamage) {
  struct Case {
    const char* what;
    std::string file;
    CryptError want;
    std::string text;  // what a good file reads as
  };
  // One block of zeros whose deciphered last byte is `count`, and the CRC of
  // the bytes it counts (all of the block but its last byte, at most).
  auto countBlock = [](std::uint8_t count) {
    std::uint8_t block[8] = {0, 0, 0, 0, 0, 0, 0, count};
    // Ciphers with the reference variant under kKey, so the block is valid apart from the count
    // byte chosen.
    RefDes::Block(reinterpret_cast<const std::uint8_t*>(kKey), block, false, true);
    const std::string zeros(std::min<std::size_t>(count, 7), '\0');
    const std::uint32_t crc = Crc32(zeros.data(), zeros.size());
    std::string file(reinterpret_cast<const char*>(block), 8);
    // The CRC is written low byte first, the byte order the trailer uses.
    for (int i = 0; i < 4; ++i) file += static_cast<char>(crc >> (8 * i));
    return file;
  };
  // Fewer than 4 bytes is too short. Four zero bytes, or 7 bytes with a zero trailer, read as
  // empty text: with no whole block nothing is deciphered, and the CRC of no text is 0. A nonzero
  // trailer over no text is CryptBadCrc, and a count byte above 7 is CryptDamaged.
  const Case cases[] = {
      {"3 bytes", std::string(3, '\0'), CryptTooShort, ""},
      {"4 zero bytes", std::string(4, '\0'), CryptOk, ""},
      {"11 bytes, zero trailer", std::string("\x01\x02\x03\x04\x05\x06\x07", 7) +
                                     std::string(4, '\0'), CryptOk, ""},
      {"4 bytes, nonzero", std::string("\0\0\0\x01", 4), CryptBadCrc, ""},
      {"count byte 0", countBlock(0), CryptOk, ""},
      {"count byte 7, the last that counts bytes", countBlock(7), CryptOk, std::string(7, '\0')},
      {"count byte 8", countBlock(8), CryptDamaged, ""},
      {"count byte 9", countBlock(9), CryptDamaged, ""},
      {"count byte 255", countBlock(255), CryptDamaged, ""},
  };
  for (const Case& c : cases) {
    std::string text = "before";
    EXPECT_EQ(DecipherFile(c.file, text, kKey), c.want) << c.what;
    // On any failure the caller's text must keep its old contents.
    EXPECT_EQ(text, c.want == CryptOk ? c.text : "before") << c.what;
  }
}

TEST(CryptFile, EveryFlippedBitIsCaught) {
  const std::string text = "twenty bytes of text";
  const std::string file = EncipherFile(text, kKey);
  // Twenty bytes of text make a 24-byte body plus a 4-byte trailer, so all 224 bits, in the body
  // or the trailer, are flipped one at a time.
  for (std::size_t bit = 0; bit < file.size() * 8; ++bit) {
    std::string bad = file;
    bad[bit / 8] ^= static_cast<char>(1 << (bit % 8));
    std::string out = "unchanged";
    EXPECT_NE(DecipherFile(bad, out, kKey), CryptOk) << "bit " << bit;
    EXPECT_EQ(out, "unchanged");
  }
}

// Each test gets its own folder, named from the process id and the test name. It is emptied before
// the test and removed after it, so runs and tests never see each other's files.
class CryptFileDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vmq_crypt_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Write(const fs::path& p, const std::string& s) {
    // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
    // before the next read.
    std::ofstream(p, std::ios::binary) << s;
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(CryptFileDisk, SaveThenLoadAndFlippedBitFails) {
  const std::string path = Path("opts.dat");
  const std::string text = "Game.Options.Sound = 1\n";
  ASSERT_TRUE(SaveCryptFile(path, text, CryptKey(CryptKind::Options)));
  // A good save leaves no .tmp behind, and the file is the body plus the 4 trailer bytes.
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  EXPECT_EQ(fs::file_size(path), CryptBodySize(text.size()) + 4);

  std::string back;
  ASSERT_TRUE(LoadCryptFile(path, back, CryptKey(CryptKind::Options)));
  EXPECT_EQ(back, text);
  // Another kind's key must not read the file.
  EXPECT_FALSE(LoadCryptFile(path, back, CryptKey(CryptKind::Level)));

  std::string bytes = Read(path);
  // Changes a byte inside the first ciphered block; the load reports CryptBadCrc and leaves back
  // untouched.
  bytes[3] ^= 0x10;  // first block
  Write(path, bytes);
  back = "kept";
  EXPECT_EQ(LoadCryptFileStatus(path, back, CryptKey(CryptKind::Options)), CryptBadCrc);
  EXPECT_EQ(back, "kept");
}

TEST_F(CryptFileDisk, MissingAndOversizedFilesAreRefused) {
  std::string text = "kept";
  EXPECT_EQ(LoadCryptFileStatus(Path("none.dat"), text, kKey), CryptNoFile);
  // A folder at the path is CryptUnreadable, not CryptNoFile.
  EXPECT_EQ(LoadCryptFileStatus(dir_.string(), text, kKey), CryptUnreadable);  // a folder

  const std::string big = Path("big.dat");
  Write(big, EncipherFile("", kKey));
  // Padding the file to one byte over CryptMaxFileSize is refused as CryptTooLarge, and the text
  // is kept.
  fs::resize_file(big, CryptMaxFileSize + 1);
  EXPECT_EQ(LoadCryptFileStatus(big, text, kKey), CryptTooLarge);
  EXPECT_EQ(text, "kept");

  // A reader's own limit: a file of exactly that size reads, one byte past it
  // is refused.
  const std::string small = Path("small.dat");
  Write(small, EncipherFile("a=1", kKey));
  const std::size_t size = fs::file_size(small);
  // A limit equal to the file's size reads it; one byte less is refused.
  for (const auto& [limit, want] : {std::pair{size, CryptOk}, {size - 1, CryptTooLarge}}) {
    std::string read = "kept";
    EXPECT_EQ(LoadCryptFileStatus(small, read, kKey, limit), want) << limit;
    EXPECT_EQ(read, want == CryptOk ? "a=1" : "kept") << limit;
  }
}

TEST_F(CryptFileDisk, FailedSaveReportsItAndKeepsTheOldFile) {
  const std::string path = Path("level.cfg");
  ASSERT_TRUE(SaveCryptFile(path, "old level", kKey));
  const std::string old_bytes = Read(path);

  // A full disk: writes beyond 16 bytes fail.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit lim{16, 16};
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  // The hard limit stays as it was, so the saved soft limit can be restored afterwards; an
  // unprivileged process cannot raise a lowered hard limit.
  lim.rlim_max = saved.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
  // A hundred bytes of text need a 104-byte body plus 4 trailer bytes, well past the 16-byte
  // limit.
  const bool saved_ok = SaveCryptFile(path, std::string(100, 'n'), kKey);
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_FALSE(saved_ok);
  EXPECT_EQ(Read(path), old_bytes);
  // The temporary is gone again.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  // A save into a folder that does not exist returns false.
  EXPECT_FALSE(SaveCryptFile(Path("no/such/folder/x.cfg"), "text", kKey));

  std::string text;
  ASSERT_TRUE(LoadCryptFile(path, text, kKey));
  EXPECT_EQ(text, "old level");
}

TEST_F(CryptFileDisk, ASaveNeverWritesThroughAPlantedTemporary) {
  const std::string path = Path("map001.cfg");
  const std::string outside = Path("outside.txt");
  Write(outside, "not the game's");
  // A symlink and a folder stand where temporaries might be made. The save must still succeed,
  // leave outside.txt alone and leave the path a regular file, not a link.
  fs::create_symlink(outside, path + ".tmp");
  fs::create_directory(path + ".tmp.000000");
  ASSERT_TRUE(SaveCryptFile(path, "level", kKey));
  EXPECT_EQ(Read(outside), "not the game's");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
  std::string text;
  ASSERT_TRUE(LoadCryptFile(path, text, kKey));
  EXPECT_EQ(text, "level");
}

// Lengths differ by kind, but the first eight bytes, the only ones the cipher uses, must differ
// between every pair of kinds.
TEST(CryptKeys, EveryKindHasItsOwnKeyOfTheRightForm) {
  struct Case {
    CryptKind kind;
    std::size_t length;
  };
  const Case cases[] = {{CryptKind::Config, 9},
                        {CryptKind::Options, 8},
                        {CryptKind::Level, 12},
                        {CryptKind::Help, 8},
                        {CryptKind::ClipImage, 8}};
  std::vector<std::string> firsts;
  for (const Case& c : cases) {
    const std::string_view key = CryptKey(c.kind);
    EXPECT_EQ(key.size(), c.length) << key;
    const std::string first(key.substr(0, 8));
    for (const std::string& f : firsts) EXPECT_NE(f, first);
    firsts.push_back(first);
  }
  // The Options key is all digits and the ClipImage key all letters.
  for (char ch : CryptKey(CryptKind::Options)) EXPECT_TRUE(ch >= '0' && ch <= '9');
  for (char ch : CryptKey(CryptKind::ClipImage)) EXPECT_TRUE(std::isalpha(ch));
}

TEST(CryptBody, DeciphersLikeAFileBodyWithoutTheTrailer) {
  std::string jpeg(1001, '\0');  // not whole blocks: no random filler
  for (std::size_t i = 0; i < jpeg.size(); ++i) jpeg[i] = static_cast<char>(i * 7);
  const auto body = EncipherBody(jpeg.data(), jpeg.size(), CryptKey(CryptKind::ClipImage));
  // 1001 bytes are 125 whole blocks plus 1 byte, so 126 blocks make 1008; the body equals the
  // file's first 1008 bytes, before the trailer.
  EXPECT_EQ(body.size(), 1008u);
  EXPECT_EQ(std::string(body.begin(), body.end()),
            EncipherFile(jpeg, CryptKey(CryptKind::ClipImage)).substr(0, 1008));
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(DecipherBody(body.data(), body.size(), out, CryptKey(CryptKind::ClipImage)));
  EXPECT_EQ(std::string(out.begin(), out.end()), jpeg);

  auto bad = body;
  bad[1003] ^= 0x80;  // garbles the final block
  const bool ok = DecipherBody(bad.data(), bad.size(), out, CryptKey(CryptKind::ClipImage));
  // With no trailer to check, DecipherBody may refuse the damage or return other bytes; either
  // passes, but returning the original text does not.
  EXPECT_FALSE(ok && std::string(out.begin(), out.end()) == jpeg);
}

}  // namespace
