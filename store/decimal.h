// Decimal text read like the standard text-to-long conversion with the 32-bit
// long of the data's home platform: white space, a sign, decimal digits;
// saturates at the 32-bit limits; no digits give 0.
#pragma once

#include <string_view>

int DecimalLong32(std::string_view s);
