#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include "platform/text1252.h"

namespace {

TEST(Headless, PolledKeyCountsATapShorterThanAPoll) {
  headless::Headless hp;
  hp.KeyDownAt(0, key::Space);
  hp.KeyUpAt(0, key::Space);
  plat::Event e;
  while (hp.PollEvent(e)) {
  }
  EXPECT_FALSE(hp.IsKeyHeld(key::Space));
  EXPECT_TRUE(hp.PollKey(key::Space));   // pressed since the last poll
  EXPECT_FALSE(hp.PollKey(key::Space));  // and only once
  hp.SetKeyHeld(key::Up, true);
  EXPECT_TRUE(hp.PollKey(key::Up));
  EXPECT_TRUE(hp.PollKey(key::Up));  // held keys stay down
}

// A press latches the keys held with it: Ctrl seen at one poll, then Right
// tapped and Ctrl let go, reads as Ctrl+Right at the next. Forgotten
// presses read as up; held keys stay down.
TEST(Headless, APressLatchesTheKeysHeldWithItAndPressesCanBeForgotten) {
  headless::Headless hp;
  plat::Event e;
  hp.KeyDownAt(0, key::Ctrl);
  while (hp.PollEvent(e)) {
  }
  EXPECT_TRUE(hp.PollKey(key::Ctrl));
  hp.KeyDownAt(0, key::Right);
  hp.KeyUpAt(0, key::Right);
  hp.KeyUpAt(0, key::Ctrl);
  while (hp.PollEvent(e)) {
  }
  EXPECT_TRUE(hp.PollKey(key::Right));
  EXPECT_TRUE(hp.PollKey(key::Ctrl));
  EXPECT_FALSE(hp.PollKey(key::Ctrl));
  EXPECT_FALSE(hp.PollKey(key::Up));  // not held with anything

  hp.KeyDownAt(0, key::Up);
  hp.KeyUpAt(0, key::Up);
  hp.KeyDownAt(0, key::Down);
  while (hp.PollEvent(e)) {
  }
  hp.ForgetKeyPresses();
  EXPECT_FALSE(hp.PollKey(key::Up));
  EXPECT_TRUE(hp.PollKey(key::Down));  // still held
  EXPECT_TRUE(hp.IsKeyHeld(key::Down));
}

TEST(Headless, KeysWhileAltIsHeldAreSystemKeys) {
  headless::Headless hp;
  hp.KeyDownAt(0, 'A');
  hp.KeyDownAt(0, key::Alt);
  hp.KeyDownAt(0, 'A');
  hp.KeyDownAt(0, key::F10);
  plat::Event e;
  std::vector<bool> system;
  while (hp.PollEvent(e))
    if (e.type == plat::EventType::KeyDown) system.push_back(e.system);
  EXPECT_EQ(system, (std::vector<bool>{false, true, true, true}));
}

TEST(Headless, ExitRecordsTheCode) {
  headless::Headless hp;
  try {
    hp.Exit(255);
  } catch (const headless::ExitCalled& e) {
    EXPECT_EQ(e.code, 255);
  }
  EXPECT_TRUE(hp.ExitWasCalled());
  EXPECT_EQ(hp.ExitCode(), 255);
}

TEST(Text1252, ConversionsBothWays) {
  struct Case {
    std::string utf8;
    std::string cp1252;
  } cases[] = {
      {"abc", "abc"},
      {"\xC3\xA9", "\xE9"},          // e acute
      {"\xE2\x82\xAC", "\x80"},      // euro sign
      {"\xE2\x80\x94", "\x97"},      // em dash
      {"\xE4\xB8\xAD", ""},          // no such character: dropped
      {"a\xF0\x9F\x98\x80z", "az"},  // outside the plane: dropped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::Utf8To1252(c.utf8), c.cp1252) << c.utf8;
    if (!c.cp1252.empty() && c.utf8.size() <= 3) {
      EXPECT_EQ(plat::Cp1252ToUtf8(c.cp1252), c.utf8);
    }
  }
  EXPECT_EQ(plat::Utf8To1252("\xC3"), "");  // truncated sequence
}

TEST(Text1252, OnlyWebAddressesOpen) {
  EXPECT_TRUE(plat::IsWebAddress("http://example.org/velmoquin/?r=vmq"));
  EXPECT_TRUE(plat::IsWebAddress("HTTPS://example.org"));
  EXPECT_FALSE(plat::IsWebAddress("https://"));
  EXPECT_FALSE(plat::IsWebAddress("file:///etc/passwd"));
  EXPECT_FALSE(plat::IsWebAddress("-h"));
  EXPECT_FALSE(plat::IsWebAddress("javascript:alert(1)"));
  // One program argument holds at most 128 KiB with its terminating byte.
  const std::string prefix = "https://example.org/e=";
  EXPECT_TRUE(plat::CanOpenAddress(prefix + std::string(128 * 1024 - 1 - prefix.size(), '1')));
  EXPECT_FALSE(plat::CanOpenAddress(prefix + std::string(128 * 1024 - prefix.size(), '1')));
  EXPECT_FALSE(plat::CanOpenAddress("file:///etc/passwd"));
}

}  // namespace
