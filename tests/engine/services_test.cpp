// Message boxes take texts of any length; text placed in an address is
// percent-encoded.
#include "engine/services.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless.h"

namespace {

// The headless platform records each message as text; it is registered first and cleared while hp
// is still in scope, so nothing after this test reaches it.
TEST(Services, MessagesAreFormattedWhole) {
  headless::Headless hp;
  SetHostPlatform(&hp);
  ShowMessage("%d", 42);
  const std::string path(3000, 'p');
  ShowMessage("Error: file %s not found!", path.c_str());
  ShowMessage("%s", "");
  ASSERT_EQ(hp.Messages().size(), 3u);
  EXPECT_EQ(hp.Messages()[0], "42");
  EXPECT_EQ(hp.Messages()[1], "Error: file " + path + " not found!");  // not cut at 1023
  EXPECT_EQ(hp.Messages()[2], "");
  SetHostPlatform(nullptr);
}

// Letters, digits and -_.~ pass unchanged; every other byte, including NUL, control bytes, bytes
// above 0x7F and % itself, becomes % and two upper-case hex digits.
TEST(Services, PercentEncode) {
  const std::pair<std::string, std::string> cases[] = {
      {"Ann-1_b.c~", "Ann-1_b.c~"},
      {"a b&c=d?e#f/g%h", "a%20b%26c%3Dd%3Fe%23f%2Fg%25h"},
      {std::string("\x00\x7f\xe9", 3), "%00%7F%E9"},
      {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(PercentEncode(in), out) << in;
}

}  // namespace
