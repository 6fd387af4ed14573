// Art manifests: what good ones hold, and the message a bad one gets.
#include "tools/artmanifest.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using art::ArtManifest;

// The include reader serves only paths in the given map and fails on any other path. Errors name
// the manifest as "m.art", so messages can be matched with their line numbers.
bool Parse(const std::string& text, ArtManifest& m, std::string& error,
           std::map<std::string, std::string> files = {}) {
  art::IncludeReader include = [files](const std::string& path, std::string& t, std::string&) {
    auto it = files.find(path);
    if (it == files.end()) return false;
    t = it->second;
    return true;
  };
  return art::ParseManifest(text, "m.art", include, m, error);
}

TEST(ArtManifest, StatesFramesAndSharedPictures) {
  ArtManifest m;
  std::string error;
  // The label's quotes are stripped and its trailing blanks dropped. Frames with no action= get
  // ActionNext.
  ASSERT_TRUE(Parse(R"(# a check box
source svg/box.svg
param w 30
param label "Full screen"   
key 0xFF00FF
matte 0x0C1C10
state
frame off offset=2,-3
state
frame on action=goto,0,1
frame off action=stop
)",
                    m, error))
      << error;
  ASSERT_EQ(m.states.size(), 2u);
  ASSERT_EQ(m.states[0].size(), 1u);
  ASSERT_EQ(m.states[1].size(), 2u);
  // "off" is rendered once and shown by two frames.
  ASSERT_EQ(m.images.size(), 2u);
  EXPECT_EQ(m.states[0][0].image, 0);
  EXPECT_EQ(m.states[1][1].image, 0);
  EXPECT_EQ(m.states[1][0].image, 1);
  EXPECT_EQ(m.images[0].layer, "off");
  EXPECT_EQ(m.images[0].source, "svg/box.svg");
  EXPECT_EQ(m.images[0].params.at("label"), "Full screen");
  EXPECT_EQ(m.images[0].params.at("w"), "30");
  EXPECT_TRUE(m.images[0].keyed);
  EXPECT_EQ(m.images[0].key, 0xFF00FFu);
  EXPECT_EQ(m.images[0].matte, 0x0C1C10u);
  const art::ArtFrame& f = m.states[0][0];
  EXPECT_EQ(f.x, 2);
  EXPECT_EQ(f.y, -3);
  EXPECT_EQ(f.key, 0xFF00FF);
  EXPECT_EQ(f.action, art::ActionNext);
  EXPECT_EQ(m.states[1][0].action, art::ActionGoto);
  EXPECT_EQ(m.states[1][0].a, 0);
  EXPECT_EQ(m.states[1][0].b, 1);
  EXPECT_EQ(m.states[1][1].action, art::ActionStop);
}

TEST(ArtManifest, OneSequenceWithoutStatesParamsAndKeysChangeBetweenFrames) {
  ArtManifest m;
  std::string error;
  // Changing param d between two "frame -" lines gives two images of the same whole picture. The
  // size line applies to every image after it.
  ASSERT_TRUE(Parse(R"(source svg/digit.svg
size 20 30
param d 0
frame -
param d 1
key 0x000000
frame - action=4,1000,0
key none
jpeg 75
frame bg action=event,7,8
)",
                    m, error))
      << error;
  ASSERT_EQ(m.states.size(), 1u);
  ASSERT_EQ(m.states[0].size(), 3u);
  ASSERT_EQ(m.images.size(), 3u);
  EXPECT_EQ(m.images[0].params.at("d"), "0");
  EXPECT_EQ(m.images[1].params.at("d"), "1");
  EXPECT_EQ(m.images[0].width, 20);
  EXPECT_EQ(m.images[0].height, 30);
  // A frame before any key line has kNoKey. "key none" returns to that, while 0x000000 is a real
  // key of value 0.
  EXPECT_EQ(m.states[0][0].key, art::kNoKey);
  EXPECT_EQ(m.states[0][1].key, 0);  // black is a real key
  // A numeric action is taken as its code: 4 reads as ActionGotoStop with a = 1000.
  EXPECT_EQ(m.states[0][1].action, art::ActionGotoStop);
  EXPECT_EQ(m.states[0][1].a, 1000);
  EXPECT_TRUE(m.images[2].jpeg);
  EXPECT_EQ(m.images[2].quality, 75);
  EXPECT_EQ(m.images[2].layer, "bg");
  EXPECT_EQ(m.states[0][2].action, art::ActionEvent);
  EXPECT_EQ(m.states[0][2].b, 8);
}

TEST(ArtManifest, IncludedFilesShareTheCurrentSettings) {
  ArtManifest m;
  std::string error;
  const std::map<std::string, std::string> files = {
      {"inc/three.inc", "key 0xFF00FF\nstate\nframe normal\nstate\nframe pressed\nstate\nframe hover\n"}};
  // The included file sees the source and label set before it, and its own key line holds for the
  // frames it declares.
  ASSERT_TRUE(Parse("source svg/button.svg\nparam label PLAY\ninclude inc/three.inc\n", m, error, files))
      << error;
  ASSERT_EQ(m.states.size(), 3u);
  EXPECT_EQ(m.images[2].layer, "hover");
  EXPECT_EQ(m.images[2].params.at("label"), "PLAY");
  EXPECT_TRUE(m.images[2].keyed);
}

// Errors give file:line for the line at fault. Checks made after the last line give the file
// alone, and a fault inside an include names the included file and its line.
TEST(ArtManifest, BadManifestsNameTheLineAndTheFault) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"frame -\n", "m.art:1: frame before any source"},
      {"source a.svg\nframes -\n", "m.art:2: unknown directive \"frames\""},
      {"source a.svg\nsize 0 10\nframe -\n", "m.art:2: size takes"},
      {"source a.svg\nsize 10\n", "m.art:2: size takes"},
      {"source a.svg\nkey red\n", "m.art:2: key takes a colour 0xRRGGBB or none"},
      {"source a.svg\nkey 0xFF00F\n", "m.art:2: key takes"},
      {"source a.svg\nmatte\n", "m.art:2: matte takes"},
      {"source a.svg\njpeg 101\n", "m.art:2: jpeg takes"},
      {"source a.svg\nframe\n", "m.art:2: frame takes an element id or -"},
      {"source a.svg\nframe - offset=1\n", "m.art:2: offset takes X,Y"},
      {"source a.svg\nframe - action=jump\n", "m.art:2: bad action \"jump\""},
      {"source a.svg\nframe - action=goto\n", "m.art:2: bad action \"goto\""},
      {"source a.svg\nframe - action=goto,1\n", "m.art:2: bad action"},
      {"source a.svg\nframe - action=-1\n", "m.art:2: bad action"},
      {"source a.svg\nframe - speed=3\n", "m.art:2: unknown frame option \"speed=3\""},
      {"source a.svg\nkey 0x000000\njpeg\nframe -\n", "m.art:4: a JPEG picture cannot have a colour key"},
      {"source a.svg\nframe -\nstate\nframe -\n", "m.art:3: state after frames that belong to no state"},
      {"source a.svg\nstate\nstate\nframe -\n", "m.art:3: empty state"},
      {"source a.svg\nstate\nframe -\nstate\n", "m.art: the last state has no frames"},
      {"# nothing\nsource a.svg\n", "m.art: no frames"},
      {"source a.svg\ninclude missing.inc\n", "m.art:2: cannot read missing.inc"},
      {"source a.svg\ninclude bad.inc\n", "bad.inc:2: unknown directive \"oops\""},
      {"source a.svg\ninclude self.inc\n", "includes nested too deeply"},
  };
  // self.inc includes itself, so parsing stops at a depth limit instead of recursing without end.
  const std::map<std::string, std::string> files = {{"bad.inc", "frame -\noops\n"},
                                                    {"self.inc", "include self.inc\n"}};
  for (const Case& c : cases) {
    ArtManifest m;
    std::string error;
    EXPECT_FALSE(Parse(c.text, m, error, files)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\ngot: " << error;
  }
}

TEST(ArtManifest, AThousandPicturesAtMost) {
  std::string text = "source a.svg\n";
  for (int i = 0; i <= 1000; ++i) text += "param n " + std::to_string(i) + "\nframe -\n";
  ArtManifest m;
  std::string error;
  EXPECT_FALSE(Parse(text, m, error));
  EXPECT_NE(error.find("m.art:2003: more than 1000 pictures"), std::string::npos) << error;
}

TEST(ArtTemplate, FillsEscapesAndComputes) {
  const std::map<std::string, std::string> p = {
      {"w", "150"}, {"t", "18"}, {"label", "Q&A <\"x\">"}, {"neg", "-4"}};
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"<text>${label}</text>", "<text>Q&amp;A &lt;&quot;x&quot;&gt;</text>"},
      {"width=\"${w}\"", "width=\"150\""},
      {"${w-t*2+6}", "120"},  // * before + and -
      {"${w/2-4}", "71"},
      {"${w*2/3}", "100"},
      {"${w-t-2}", "130"},  // left to right within one level
      {"${neg*2}", "-8"},
      {"${w/4}", "37"},
      {"no placeholders $ { }", "no placeholders $ { }"},
  };
  for (const Case& c : cases) {
    std::string out, error;
    ASSERT_TRUE(art::FillTemplate(c.in, p, out, error)) << c.in << ": " << error;
    EXPECT_EQ(out, c.out) << c.in;
  }
  struct Bad {
    const char* in;
    const char* error;
  } bad[] = {
      {"${missing}", "\"missing\" has no value"},
      {"${label+1}", "\"label\" is not a number"},
      {"${w/0}", "division by zero"},
      {"${w+}", "\"\" has no value"},
      {"${w", "unclosed"},
  };
  for (const Bad& b : bad) {
    std::string out, error;
    EXPECT_FALSE(art::FillTemplate(b.in, p, out, error)) << b.in;
    EXPECT_NE(error.find(b.error), std::string::npos) << b.in << ": " << error;
  }
}

}  // namespace
