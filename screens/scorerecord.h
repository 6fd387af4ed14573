// The text a score is submitted with: two check bytes and the record, each
// byte chained to the plain byte before it and printed as three decimal
// digits. The web site that receives it checks it with the same values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scorerecord {

struct Check {
  uint8_t mask = 0;       // XORed into each byte of the second check sum
  uint8_t start = 0;      // chained into the first byte
  uint8_t table[10] = {};  // XORed in by place, round and round
};

// The build's values (cmake -DVMQ_SCORE_CHECK="mask,start,t0,...,t9").
const Check& Settings();

// The record "score TAB 0 TAB name TAB vmq TAB exe".
std::string Record(int score, std::string_view name);
// Three digits for every byte of the check bytes and the record.
std::string Encode(std::string_view record, const Check& check = Settings());
// The record back from an encoded text; false for any text that Encode
// cannot have made (length, digits, values above 255, check bytes).
bool Decode(std::string_view digits, std::string& record, const Check& check = Settings());

}  // namespace scorerecord
