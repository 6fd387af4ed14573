/*
 * Builds the tab-separated score record and turns it into a string of three-digit decimal groups
 * and back. Encode puts the two bytes from CheckBytes before the record, then XORs each byte with
 * the plain byte before it (start for the first) and with the table byte at its position modulo
 * 10. Decode undoes the chain and recomputes the check bytes. Both use one Check, by default the
 * one Settings builds once from the twelve VMQ_SCORE_CHECK bytes.
 */
#include "screens/scorerecord.h"

#include <cstdio>

#ifndef VMQ_SCORE_CHECK
#define VMQ_SCORE_CHECK 0xA7, 0x3D, 0x52, 0x1F, 0xC4, 0x09, 0x7B, 0xE6, 0x33, 0x8D, 0x60, 0xB1
#endif

namespace scorerecord {

namespace {

constexpr uint8_t kSettings[] = {VMQ_SCORE_CHECK};
static_assert(sizeof(kSettings) == 12, "VMQ_SCORE_CHECK needs 12 byte values: mask, start and ten table bytes");

Check FromSettings() {
  Check c;
  c.mask = kSettings[0];
  c.start = kSettings[1];
  for (int i = 0; i < 10; ++i) c.table[i] = kSettings[2 + i];
  return c;
}

// The two check bytes over the record: its byte sum, and the sum of its
// bytes XOR the mask, each modulo 256.
void CheckBytes(std::string_view record, const Check& check, uint8_t& sum, uint8_t& masked) {
  sum = masked = 0;
  for (char ch : record) {
    const auto b = static_cast<uint8_t>(ch);
    sum = static_cast<uint8_t>(sum + b);
    masked = static_cast<uint8_t>(masked + (b ^ check.mask));
  }
}

}  // namespace

const Check& Settings() {
  static const Check check = FromSettings();
  return check;
}

std::string Record(int score, std::string_view name) {
  // The score goes through std::to_string, so a negative one keeps its minus sign; the name is
  // inserted unchanged.
  return std::to_string(score) + "\t0\t" + std::string(name) + "\tvmq\texe";
}

std::string Encode(std::string_view record, const Check& check) {
  uint8_t sum = 0, masked = 0;
  CheckBytes(record, check, sum, masked);
  std::string plain;
  plain.reserve(record.size() + 2);
  plain += static_cast<char>(sum);
  plain += static_cast<char>(masked);
  plain += record;
  std::string out;
  out.reserve(plain.size() * 3);
  uint8_t chain = check.start;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const auto p = static_cast<uint8_t>(plain[i]);
    char digits[4];
    // With start 5 and table[0] 3, a first plain byte 10 gives 10^5^3 = 12, written "012"; an XOR
    // of bytes stays within 0..255, so three digits and the NUL always fit in digits.
    std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(p ^ chain ^ check.table[i % 10]));
    out += digits;
    chain = p;
  }
  return out;
}

bool Decode(std::string_view digits, std::string& record, const Check& check) {
  record.clear();
  // The two check bytes alone make six digits, so a shorter text, or one not in groups of three,
  // cannot come from Encode.
  if (digits.size() < 6 || digits.size() % 3 != 0) return false;
  std::string plain;
  plain.reserve(digits.size() / 3);
  uint8_t chain = check.start;
  for (std::size_t i = 0; i < digits.size() / 3; ++i) {
    unsigned v = 0;
    for (char d : digits.substr(i * 3, 3)) {
      if (d < '0' || d > '9') return false;
      v = v * 10 + static_cast<unsigned>(d - '0');
    }
    if (v > 255) return false;
    const auto p = static_cast<uint8_t>(v ^ chain ^ check.table[i % 10]);
    plain += static_cast<char>(p);
    chain = p;
  }
  uint8_t sum = 0, masked = 0;
  // The length check guarantees at least two plain bytes, so substr(2) is in range.
  const std::string_view body = std::string_view(plain).substr(2);
  CheckBytes(body, check, sum, masked);
  if (static_cast<uint8_t>(plain[0]) != sum || static_cast<uint8_t>(plain[1]) != masked) return false;
  record = body;
  return true;
}

}  // namespace scorerecord
