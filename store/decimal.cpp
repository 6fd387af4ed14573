/*
 * Skips C white space, reads a sign, then reads digits, clamping the running value at 2^31 - 1, or
 * at 2^31 after a minus.
 */
#include "store/decimal.h"

#include <cstdint>

int DecimalLong32(std::string_view s) {
  constexpr std::uint64_t kLongMax = 0x7FFFFFFF;
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // "-2147483648" gives INT_MIN, "99999999999" gives 2147483647 and "x" gives 0.
  const std::uint64_t limit = negative ? kLongMax + 1 : kLongMax;
  std::uint64_t n = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    n = n * 10 + static_cast<unsigned>(s[i] - '0');
    if (n > limit) n = limit;  // saturate; further digits cannot lower it
  }
  return negative ? static_cast<int>(-static_cast<std::int64_t>(n)) : static_cast<int>(n);
}
