#include "screens/weblinks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  for (const Case& c : cases) EXPECT_EQ(weblinks::Compose(c.host, "/velmoquin/?r=vmq"), c.want) << c.host;
}

TEST(WebLinks, PromoListsAreSplitOnSpaces) {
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
  EXPECT_EQ(hp.Messages(), std::vector<std::string>{"This copy of the game cannot open web pages."});
  weblinks::Open("https://www.example.org/?r=vmq");
  EXPECT_EQ(hp.OpenedAddresses(), std::vector<std::string>{"https://www.example.org/?r=vmq"});
  EXPECT_EQ(hp.Messages().size(), 1u);
  SetHostPlatform(nullptr);
}

// An address the platform refuses (not a web address, or longer than one
// program argument may be) opens nothing, and the player is told once in
// the game, not only on stderr.
TEST(WebLinks, ARefusedOpenSaysSoOnce) {
  headless::Headless hp;
  SetHostPlatform(&hp);
  weblinks::Open("file:///etc/passwd");
  weblinks::Open("https://www.example.org/e=" + std::string(150000, '1'));
  EXPECT_TRUE(hp.OpenedAddresses().empty());
  EXPECT_EQ(hp.Messages(), std::vector<std::string>{"The web page could not be opened."});
  weblinks::Open("");  // the other message has its own once
  EXPECT_EQ(hp.Messages().size(), 2u);

  // A good address with no browser to start says the same, once per run.
  headless::Headless again;
  again.SetBrowserMissing(true);
  SetHostPlatform(&again);
  weblinks::Open("https://www.example.org/?r=vmq");
  weblinks::Open("https://www.example.org/?r=vmq");
  EXPECT_TRUE(again.OpenedAddresses().empty());
  EXPECT_EQ(again.Messages(), std::vector<std::string>{"The web page could not be opened."});
  SetHostPlatform(nullptr);
}

}  // namespace
