/*
 * Checks the web-link helpers: Compose joins a host and a path, ListEntry picks space-separated
 * entries, and Open hands set addresses to the headless platform's browser but reports unset ones
 * in a single message.
 */
#include "app/weblinks.h"

#include <gtest/gtest.h>

#include "engine/services.h"
#include "platform/headless/headless.h"

namespace {

TEST(WebLinks, AddressesAreTheHostAndTheirPath) {
  struct Case {
    const char* host;
    const char* want;
  } cases[] = {
      {"https://www.example.org", "https://www.example.org/velmoquin/?r=vmq"},
      {"https://www.example.org//", "https://www.example.org/velmoquin/?r=vmq"},
      {"", ""},
      {"/", ""},
  };
  // A host of only slashes, or with trailing slashes, loses them, so "//" gives the same address
  // as none, and an emptied host gives "".
  for (const Case& c : cases) EXPECT_EQ(weblinks::Compose(c.host, "/velmoquin/?r=vmq"), c.want) << c.host;
}

TEST(WebLinks, PromoListsAreSplitOnSpaces) {
  // Extra spaces make no empty entries: index 2 is the third address, and index 3 is past the end.
  const char* list = "  http://a/1 http://b/2   http://c/3 ";
  EXPECT_EQ(weblinks::ListEntry(list, 0), "http://a/1");
  EXPECT_EQ(weblinks::ListEntry(list, 2), "http://c/3");
  EXPECT_EQ(weblinks::ListEntry(list, 3), "");
  EXPECT_EQ(weblinks::ListEntry("", 0), "");
  EXPECT_EQ(weblinks::PromoPicture(-1), "");
}

// This test build has no addresses: nothing opens, and the player is told
// once; a set address goes to the browser.
TEST(WebLinks, AnUnsetAddressOpensNothingAndSaysSoOnce) {
  headless::Headless hp;
  SetHostPlatform(&hp);
  weblinks::Open(weblinks::MakerPage());
  weblinks::Open(weblinks::ProductPage());
  EXPECT_TRUE(hp.OpenedAddresses().empty());
  EXPECT_EQ(hp.Messages().size(), 1u);
  weblinks::Open("https://www.example.org/?r=vmq");
  EXPECT_EQ(hp.OpenedAddresses(), std::vector<std::string>{"https://www.example.org/?r=vmq"});
  // Cleared because the platform is a local that dies with this test.
  SetHostPlatform(nullptr);
}

}  // namespace
