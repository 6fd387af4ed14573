// Marked-up text into lines of styled words and pictures: the pre-pass, the
// tags, wrapping, inline pictures and the layouts that must end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/datatool.h"
#include "tests/text/viewhelpers.h"
#include "text/ascrolltext.h"
#include "tools/clpwriter.h"
#include "tools/jpegenc.h"

namespace {

using textview::Lines;
using textview::Measure;
using textview::Plain;

class Layout : public ::testing::Test {
 protected:
  void SetUp() override { InitTextStyle(); }

  // A view of the given width with the plain style.
  static std::unique_ptr<AScrollText> View(int width, int height = 100, TextStyle style = Plain()) {
    return std::make_unique<AScrollText>(&style, 0, 0, width, height, "", AlignLeft, false, 0);
  }

  // A fresh, empty folder of this test's own.
  static std::string Dir() {
    return testsupport::ScratchDir(std::string("layout_") +
                                   testing::UnitTest::GetInstance()->current_test_info()->name())
        .string();
  }
};

TEST_F(Layout, RecordsStartWithTheirDefaults) {
  const AScrollWord word;
  EXPECT_FALSE(word.isPicture);
  EXPECT_EQ(word.width, 0);
  EXPECT_TRUE(word.text.empty());
  EXPECT_EQ(word.style.textColour, 0x004129);
  EXPECT_EQ(word.style.backColour, 0xFFFFFF);
  EXPECT_EQ(word.style.flags, StyleBold);
  EXPECT_EQ(word.style.points, 16);
  EXPECT_STREQ(word.style.face, "Arial");
  EXPECT_EQ(word.shadowStyle.textColour, 0xFFFFFF);
  EXPECT_EQ(word.shadowStyle.backColour, 0xFFFFFF);

  const AScrollString line;
  EXPECT_EQ(line.alignment, AlignJustify);
  EXPECT_EQ(line.placement, PicUp);
  EXPECT_EQ(line.indent, 0);
  EXPECT_EQ(line.wordGap, 5);
  EXPECT_FALSE(line.placePictures);

  // A view without a style of its own takes the default view style.
  AScrollText view(nullptr, 0, 0, 50, 20, "", AlignLeft, false, 0x123456);
  EXPECT_EQ(view.style.textColour, 0x004129);
  EXPECT_EQ(view.shadowStyle.textColour, 0x123456);
  EXPECT_TRUE(view.stopped);
  ASSERT_EQ(view.frameCount, 1);
  EXPECT_EQ(view.canvas->colourKey, 0xFFFFFF);
}

TEST_F(Layout, DeletingALineLeavesItsPictureWithTheView) {
  auto view = View(200);
  auto* picture = new OBitmap;
  picture->Create(8, 8, 0x00FF00);
  view->AddPicture("p", picture);
  view->AddText("<pic_up_p>", AlignLeft, false);
  ASSERT_EQ(Lines(*view), (std::vector<std::string>{"[p]"}));
  view->ClearLines();
  ASSERT_EQ(view->pictures.count("p"), 1u);
  EXPECT_TRUE(view->pictures["p"]->HasPixels());
  // The first registration of a name stays.
  view->AddPicture("p", nullptr);
  EXPECT_EQ(view->pictures["p"], picture);
  delete picture;
}

TEST_F(Layout, ANullPictureIsRefused) {
  auto view = View(600);
  view->AddPicture("p", nullptr);
  EXPECT_EQ(view->pictures.count("p"), 0u);
  view->AddText("<pic_up_p> <pic_center_p>", AlignLeft, false);
  EXPECT_EQ(Lines(*view), (std::vector<std::string>{"NO_SUCH_PICTURE NO_SUCH_PICTURE"}));
  view->Render(0, false);
  // The name is still free for a picture.
  OBitmap picture(8, 8);
  view->AddPicture("p", &picture);
  view->AddText("<pic_up_p>", AlignLeft, false);
  EXPECT_EQ(Lines(*view), (std::vector<std::string>{"[p]"}));
}

TEST_F(Layout, PrePassSetsEveryTagOffAsAWord) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a<b>c", "a <b> c"},
      {"x<BR>y", "x \ny"},
      {"a<Tab>b", "a\t b"},
      {"a\tb", "a\t b"},
      {"word<tab>", "word\t "},  // the TAB stays the word's last byte
      {"<<b>", " <<b> "},       // of two '<' only the first is set off
      {"<\tx", " <\tx"},        // the byte after '<' is not looked at
      {"<>", " <> "},
      {"a>b", "a> b"},
      {"<", " <"},
      {"<br", " <br"},
      {"<br><br>", " \n \n"},
  };
  for (const auto& c : cases) EXPECT_EQ(SeparateTags(c.in), c.out) << c.in;
}

TEST_F(Layout, LowerCasingIsAsciiOnly) {
  EXPECT_EQ(LowerCase("AbZ<BR>\xC9\xE9\xD0"), "abz<br>\xC9\xE9\xD0");
}

TEST_F(Layout, EmptyTextAddsNoLineButStillClears) {
  auto view = View(200);
  view->AddText("one two", AlignLeft, false);
  ASSERT_EQ(view->lines.size(), 1u);
  view->AddText(" ", AlignLeft, true);
  EXPECT_EQ(view->lines.size(), 1u);
  view->AddText("", AlignLeft, false);
  EXPECT_TRUE(view->lines.empty());
  view->AddText("one", AlignLeft, false);
  view->AddText("two", AlignLeft, true);
  EXPECT_EQ(Lines(*view), (std::vector<std::string>{"one", "two"}));
}

TEST_F(Layout, TagsStandAsWordsAndBreaksMakeParagraphs) {
  auto view = View(400);
  view->AddText("word<b>next a<BR>b", AlignLeft, false);
  EXPECT_EQ(Lines(*view), (std::vector<std::string>{"word next a", "b"}));
  EXPECT_EQ(textview::Find(*view, "word")->style.flags, 0);
  EXPECT_EQ(textview::Find(*view, "next")->style.flags, StyleBold);
  // A tag the view does not know is text.
  view->AddText("<bold> x", AlignLeft, false);
  EXPECT_EQ(Lines(*view), (std::vector<std::string>{"<bold> x"}));
}

TEST_F(Layout, EveryTagChangesTheWordsAfterIt) {
  const TextStyle base = Plain(12);
  const struct {
    const char* markup;  // the word "w" follows
    int flags, points, textColour, backColour;
    bool shadow;
  } cases[] = {
      {"<b>", StyleBold, 12, 0x000000, 0xFFFFFF, false},
      {"<b> a </B>", 0, 12, 0x000000, 0xFFFFFF, false},
      {"<i>", StyleItalic, 12, 0x000000, 0xFFFFFF, false},
      {"<i> </i>", 0, 12, 0x000000, 0xFFFFFF, false},
      {"<u>", StyleUnderline, 12, 0x000000, 0xFFFFFF, false},
      {"<u> </u>", 0, 12, 0x000000, 0xFFFFFF, false},
      {"<b> <i> <u> <normal>", 0, 12, 0x000000, 0xFFFFFF, false},
      {"<sh>", 0, 12, 0x000000, 0xFFFFFF, true},
      {"<SH> </sh>", 0, 12, 0x000000, 0xFFFFFF, false},
      {"<font_size_20>", 0, 20, 0x000000, 0xFFFFFF, false},
      {"<FONT_SIZE_20>", 0, 20, 0x000000, 0xFFFFFF, false},
      {"<font_size_20", 0, 2, 0x000000, 0xFFFFFF, false},  // no '>': its last digit goes
      {"<font_size_30> a </font_size>", 0, 12, 0x000000, 0xFFFFFF, false},
      {"<font_size_0>", 0, 12, 0x000000, 0xFFFFFF, false},
      {"<font_size_x>", 0, 12, 0x000000, 0xFFFFFF, false},
      {"<font_size_>", 0, 12, 0x000000, 0xFFFFFF, false},
      {"<font_size_", 0, 12, 0x000000, 0xFFFFFF, false},
      {"<font_size_144>", 0, kMaxMarkupPoints, 0x000000, 0xFFFFFF, false},  // the largest, exactly
      {"<font_size_145>", 0, kMaxMarkupPoints, 0x000000, 0xFFFFFF, false},
      {"<font_size_99999999999999>", 0, kMaxMarkupPoints, 0x000000, 0xFFFFFF, false},
      {"<font_size_1>", 0, kMinMarkupPoints, 0x000000, 0xFFFFFF, false},
      {"<font_size_-5>", 0, kMinMarkupPoints, 0x000000, 0xFFFFFF, false},
      {"<inverse>", 0, 12, 0xFFFFFF, 0x000000, false},
      {"<sh> <inverse>", 0, 12, 0xFFFFFF, 0x000000, false},
      {"<inverse> <sh>", 0, 12, 0xFFFFFF, 0x000000, true},
      {"<inverse> <Inverse>", 0, 12, 0x000000, 0xFFFFFF, false},
  };
  for (const auto& c : cases) {
    auto view = View(600, 100, base);
    view->AddText(std::string(c.markup) + " w", AlignLeft, false);
    const AScrollWord* w = textview::Find(*view, "w");
    ASSERT_NE(w, nullptr) << c.markup;
    EXPECT_EQ(w->style.flags, c.flags) << c.markup;
    EXPECT_EQ(w->shadowStyle.flags, c.flags) << c.markup;
    EXPECT_EQ(w->style.points, c.points) << c.markup;
    EXPECT_EQ(w->shadowStyle.points, c.points) << c.markup;
    EXPECT_EQ(w->style.textColour, c.textColour) << c.markup;
    EXPECT_EQ(w->style.backColour, c.backColour) << c.markup;
    EXPECT_EQ(w->shadowStyle.backColour, 0xFFFFFF) << c.markup;  // inverse leaves the shadow alone
    EXPECT_EQ(w->shadow, c.shadow) << c.markup;
    EXPECT_EQ(w->width, Measure(w->style, "w").w) << c.markup;
    // The base style is back after the call.
    EXPECT_EQ(view->style.points, 12) << c.markup;
    EXPECT_EQ(view->style.flags, 0) << c.markup;
  }
}

TEST_F(Layout, ShadowChangesOutliveTheCall) {
  auto view = View(300);
  view->AddText("<b> <sh> bold", AlignLeft, false);
  view->AddText("next", AlignLeft, false);
  const AScrollWord* w = textview::Find(*view, "next");
  EXPECT_EQ(w->style.flags, 0);
  EXPECT_EQ(w->shadowStyle.flags, StyleBold);
  EXPECT_TRUE(w->shadow);
}

TEST_F(Layout, AlignmentTagsHoldForTheRestOfTheCall) {
  const struct {
    const char* tag;
    TextAlign align;
  } cases[] = {
      {"<left>", AlignLeft},         {"<RIGHT>", AlignRight},         {"<center>", AlignCenter},
      {"<justify>", AlignJustify},   {"<left_clip>", AlignLeftClip},  {"<right_clip>", AlignRightClip},
  };
  for (const auto& c : cases) {
    auto view = View(300);
    view->AddText(std::string("a <br> ") + c.tag + " b <br> c", AlignCenter, false);
    ASSERT_EQ(view->lines.size(), 3u) << c.tag;
    EXPECT_EQ(view->lines[0].alignment, AlignCenter) << c.tag;
    EXPECT_EQ(view->lines[1].alignment, c.align) << c.tag;
    EXPECT_EQ(view->lines[2].alignment, c.align) << c.tag;
  }
}

// A word or picture that ends exactly at the canvas's right edge stays on
// its line; one pixel narrower a canvas and it goes to the next (a TAB
// word counts five blanks). A line
// whose words reach the edge with their blank is full: a tag after them
// acts on the next line.
TEST_F(Layout, AWordEndingAtTheRightEdgeStaysOnItsLine) {
  const int blank = Measure(Plain(), " ").w;
  const int ab = Measure(Plain(), "ab").w, cd = Measure(Plain(), "cd").w;
  OBitmap picture;
  picture.Create(20, 8, 0x00FF00);
  struct Case {
    const char* name;
    const char* text;
    int width;
    std::vector<std::string> lines;
    TextAlign secondLine;
  } cases[] = {
      {"a word at the edge", "ab cd", ab + blank + cd, {"ab cd"}, AlignLeft},
      {"a word a pixel past it", "ab cd", ab + blank + cd - 1, {"ab", "cd"}, AlignLeft},
      {"a picture at the edge", "ab <pic_up_p>", ab + blank + 20, {"ab [p]"}, AlignLeft},
      {"a picture a pixel past it", "ab <pic_up_p>", ab + blank + 20 - 1, {"ab", "[p]"}, AlignLeft},
      {"a full line leaves the tag to the next", "ab cd <right> ab", ab + blank + cd + blank, {"ab cd", "ab"},
       AlignRight},
      {"a TAB word is five blanks wide", "ab <tab> cd", ab + blank + 5 * blank + blank + cd, {"ab \t cd"},
       AlignLeft},
      {"and no narrower", "ab <tab> cd", ab + blank + 5 * blank + blank + cd - 1, {"ab \t", "cd"}, AlignLeft},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    auto view = View(t.width);
    view->AddPicture("p", &picture);
    view->AddText(t.text, AlignLeft, false);
    EXPECT_EQ(Lines(*view), t.lines);
    EXPECT_EQ(view->lines[0].alignment, AlignLeft);
    if (view->lines.size() > 1) {
      EXPECT_EQ(view->lines[1].alignment, t.secondLine);
    }
  }
}

TEST_F(Layout, AnOverLongWordStandsAloneUnlessTheLineClips) {
  const std::string wide(30, 'W');
  const int blank = Measure(Plain(), " ").w;
  ASSERT_GT(Measure(Plain(), wide).w, 100);

  auto left = View(100);
  left->AddText("a " + wide + " b", AlignLeft, false);
  EXPECT_EQ(Lines(*left), (std::vector<std::string>{"a", wide, "b"}));
  EXPECT_EQ(left->lines[1].width, Measure(Plain(), wide).w);
  EXPECT_EQ(left->lines[1].wordGap, blank);

  auto clip = View(100);
  clip->AddText("a " + wide + " b", AlignLeftClip, false);
  EXPECT_EQ(Lines(*clip), (std::vector<std::string>{"a " + wide + " b"}));
}

TEST_F(Layout, WrappedLeftAndJustifiedLinesReachTheRightEdge) {
  const int width = 200;
  const int blank = Measure(Plain(), " ").w;
  const std::string text = "one two three four five six seven eight nine ten eleven twelve thirteen";
  for (TextAlign align : {AlignLeft, AlignJustify}) {
    auto view = View(width);
    view->AddText(text, align, false);
    ASSERT_GE(view->lines.size(), 3u);
    for (size_t i = 0; i + 1 < view->lines.size(); ++i) {
      const AScrollString& line = view->lines[i];
      int end = line.indent;
      for (size_t k = 0; k < line.words.size(); ++k)
        end += line.words[k].width + (k + 1 < line.words.size() ? line.wordGap : 0);
      const int gaps = static_cast<int>(line.words.size()) - 1;
      EXPECT_LE(end, width - blank) << i;
      EXPECT_GE(end, width - blank - gaps) << i;  // the spread is truncated per gap
    }
    EXPECT_EQ(view->lines.back().wordGap, blank);
  }
}

TEST_F(Layout, WrappedRightAndCentredLinesKeepNaturalGaps) {
  // Stretched gaps would push a right-aligned line's words past the edge.
  const int blank = Measure(Plain(), " ").w;
  for (TextAlign align : {AlignRight, AlignCenter}) {
    auto view = View(200);
    view->AddText("one two three four five six seven eight nine ten eleven twelve", align, false);
    ASSERT_GE(view->lines.size(), 3u);
    for (const AScrollString& line : view->lines) EXPECT_EQ(line.wordGap, blank);
  }
}

// A clipped line that a picture ends before its paragraph does keeps
// natural gaps, whether it ran past the edge or stopped short of it:
// spreading it to the edge would pull the words of a long one over each
// other.
TEST_F(Layout, ClippedLinesEndedByAPictureKeepNaturalGaps) {
  const int blank = Measure(Plain(), " ").w;
  struct Case {
    const char* text;
    int pictureWidth;
    bool pastTheEdge;
  };
  for (const Case& c : {Case{"one two three four five six seven <pic_up_p> eight", 30, true},
                        Case{"one two <pic_up_p> three", 90, false}}) {
    for (TextAlign align : {AlignLeftClip, AlignRightClip}) {
      SCOPED_TRACE(testing::Message() << c.text << " " << align);
      OBitmap picture;
      picture.Create(c.pictureWidth, 8, 0x00FF00);
      auto view = View(100);
      view->AddPicture("p", &picture);
      view->AddText(c.text, align, false);
      ASSERT_EQ(view->lines.size(), 2u);
      EXPECT_EQ(view->lines[0].width > 100, c.pastTheEdge);
      EXPECT_TRUE(view->lines[1].words[0].isPicture);
      for (const AScrollString& line : view->lines) EXPECT_EQ(line.wordGap, blank);
    }
  }
}

class Pictures : public Layout {
 protected:
  static void WriteJpeg(const std::string& path, int w, int h) {
    std::vector<std::uint8_t> rgb(static_cast<size_t>(w) * h * 3, 0x40), out;
    ASSERT_TRUE(tools::EncodeJpeg(rgb.data(), rgb.size(), w, h, tools::JpegColour::Rgb, 90, out));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
  }
  static void WriteClip(const std::string& path, int w, int h, int colour) {
    tools::ClpFile f;
    f.images.push_back(tools::ClpImage::Solid(w, h, colour));
    f.images.push_back(tools::ClpImage::Solid(w + 4, h, 0x0000FF));
    f.sequences = {{{.image = 0, .key = -2}}, {{.image = 1, .key = -2}}};
    std::string error;
    ASSERT_TRUE(tools::WriteClp(f, path, error)) << error;
  }
  // A word of 'i's as wide as fits in maxWidth: it fills a line.
  static std::string Filler(int maxWidth) {
    std::string s = "i";
    while (Measure(Plain(), s + "i").w <= maxWidth) s += 'i';
    return s;
  }
  static bool IsRedSquare(const OBitmap* p) {
    if (!p || p->Width() != 10 || p->Height() != 10) return false;
    const uint8_t* px = p->Pixels();
    return px && px[0] == 0 && px[1] == 0 && px[2] == 0xFF;
  }
};

TEST_F(Pictures, MarkupLoadsJpegAndSpriteFilesByName) {
  const std::string dir = Dir();
  std::filesystem::create_directories(dir + "/pics");
  WriteJpeg(dir + "/pics/map_1.jpg", 24, 16);
  WriteClip(dir + "/pics/tank.clp", 20, 12, 0x00FF00);
  auto view = View(300);
  view->pictureFolder = dir;
  view->AddText("<ADD_JPEG_Map_pics/map_1.jpg> <add_clip_tank_pics/tank.clp> <pic_up_Map> <pic_down_tank>",
                AlignLeft, false);
  EXPECT_TRUE(view->pictureProblems.empty()) << view->pictureProblems[0];
  ASSERT_EQ(view->pictures.count("Map"), 1u);
  EXPECT_EQ(view->pictures["Map"]->Width(), 24);
  // A sprite file gives its first state's first frame.
  ASSERT_EQ(view->pictures.count("tank"), 1u);
  EXPECT_EQ(view->pictures["tank"]->Width(), 20);
  EXPECT_EQ(view->ownedPictures.size(), 2u);
  EXPECT_EQ(Lines(*view), (std::vector<std::string>{"[Map] [tank]"}));
  EXPECT_EQ(view->lines[0].placement, PicDown);
  // A name is matched exactly: inline tags must keep its case.
  view->AddText("<pic_up_map>", AlignLeft, false);
  EXPECT_EQ(Lines(*view), (std::vector<std::string>{"NO_SUCH_PICTURE"}));
}

TEST_F(Pictures, APictureShownBeforeItsAddIsNoSuchPicture) {
  const std::string dir = Dir();
  WriteClip(dir + "/a.clp", 8, 8, 0x00FF00);
  auto view = View(400);
  view->pictureFolder = dir;
  view->AddText("<pic_center_a> <add_clip_a_a.clp> <pic_center_a>", AlignLeft, false);
  EXPECT_EQ(Lines(*view), (std::vector<std::string>{"NO_SUCH_PICTURE [a]"}));
  EXPECT_EQ(view->pictureProblems, (std::vector<std::string>{"no picture named a"}));
}

TEST_F(Pictures, UnreadableOrRefusedFilesGiveARedSquare) {
  const std::string dir = Dir();
  std::filesystem::create_directories(dir + "/folder.clp");
  WriteClip(dir + "/../outside.clp", 8, 8, 0x00FF00);
  std::ofstream(dir + "/junk.clp") << "not a sprite file";
  std::ofstream(dir + "/huge.jpg").put('x');
  std::filesystem::resize_file(dir + "/huge.jpg", kMaxMarkupPictureFile + 1);
  const char* paths[] = {"missing.jpg", "folder.clp", "../outside.clp", "/etc/passwd", "a/../../outside.clp",
                         "junk.clp",    "huge.jpg",   ""};
  for (const char* path : paths) {
    auto view = View(300);
    view->pictureFolder = dir;
    const bool jpeg = std::string(path).find(".jpg") != std::string::npos;
    view->AddText(std::string(jpeg ? "<add_jpeg_x_" : "<add_clip_x_") + path + "> <pic_up_x>", AlignLeft, false);
    EXPECT_TRUE(IsRedSquare(view->pictures["x"])) << path;
    EXPECT_EQ(Lines(*view), (std::vector<std::string>{"[x]"})) << path;
    ASSERT_EQ(view->pictureProblems.size(), 1u) << path;
    EXPECT_NE(view->pictureProblems[0].find("picture x from"), std::string::npos);
  }
}

TEST_F(Pictures, ASecondAddOfANameIsIgnored) {
  const std::string dir = Dir();
  WriteClip(dir + "/a.clp", 8, 8, 0x00FF00);
  auto view = View(300);
  view->pictureFolder = dir;
  view->AddText("<add_clip_p_missing.clp> <add_clip_p_a.clp>", AlignLeft, false);
  EXPECT_TRUE(IsRedSquare(view->pictures["p"]));
  EXPECT_EQ(view->ownedPictures.size(), 1u);
  // Pictures stay through later calls until they are cleared.
  view->AddText("<pic_up_p>", AlignLeft, false);
  EXPECT_EQ(Lines(*view), (std::vector<std::string>{"[p]"}));
  view->Clear();
  EXPECT_TRUE(view->pictures.empty());
  EXPECT_TRUE(view->ownedPictures.empty());
  EXPECT_TRUE(view->pictureProblems.empty());
}

// Names by the thousand for one file, written several ways: the file is
// read once and every name shows its one picture.
TEST_F(Pictures, EachFileIsReadOncePerView) {
  const std::string dir = Dir();
  std::filesystem::create_directories(dir + "/pics");
  WriteClip(dir + "/pics/a.clp", 20, 12, 0x00FF00);
  std::filesystem::create_symlink("pics/a.clp", dir + "/link.clp");  // a link that stays inside
  const char* spellings[] = {"pics/a.clp", "./pics/a.clp", "pics//a.clp", "link.clp"};
  std::string markup;
  const int names = 2000;
  for (int i = 0; i < names; ++i)
    markup += "<add_clip_p" + std::to_string(i) + "_" + spellings[i % 4] + "> <pic_up_p" + std::to_string(i) + "> ";
  auto view = View(300);
  view->pictureFolder = dir;
  view->AddText(markup, AlignLeft, false);
  EXPECT_TRUE(view->pictureProblems.empty()) << view->pictureProblems[0];
  ASSERT_EQ(view->ownedPictures.size(), 1u);
  ASSERT_EQ(view->pictures.size(), static_cast<size_t>(names));
  for (const auto& [name, picture] : view->pictures) ASSERT_EQ(picture, view->ownedPictures[0].get()) << name;
  EXPECT_EQ(view->ownedPictures[0]->Width(), 20);
  // Refused paths share one red square, however many names they come under.
  view->AddText("<add_jpeg_x1_none.jpg> <add_jpeg_x2_none.jpg> <add_clip_x3_/etc/passwd>", AlignLeft, true);
  EXPECT_EQ(view->ownedPictures.size(), 2u);
  EXPECT_TRUE(IsRedSquare(view->pictures["x1"]));
  EXPECT_EQ(view->pictures["x1"], view->pictures["x3"]);
  EXPECT_EQ(view->pictureProblems.size(), 3u);
  // Cleared, the view reads the file again.
  view->Clear();
  view->AddText("<add_clip_q_pics/a.clp>", AlignLeft, false);
  EXPECT_EQ(view->ownedPictures.size(), 1u);
}

// The pictures one view's markup loads hold kMaxMarkupPixels together;
// beyond that every picture is the red square.
TEST_F(Pictures, PicturesStayWithinAPixelBudget) {
  // A tiny sprite file whose one 1 x 1 picture lives in a shared section of
  // the given size: what it holds is the whole section.
  auto sectionClip = [](const std::string& path, int w, int h) {
    tools::ClpFile f;
    f.images.push_back(tools::ClpImage::Solid(1, 1, 0x102030));
    f.shared = true;
    f.sharedWidth = w;
    f.sharedHeight = h;
    std::string error;
    ASSERT_TRUE(tools::WriteClp(f, path, error)) << error;
  };
  const std::string dir = Dir();
  const int side = 4096, rows = 4000;  // leaves room for fewer than 1024 x 1024 pixels
  ASSERT_EQ(std::int64_t{side} * side, kMaxMarkupPixels);
  sectionClip(dir + "/big.clp", side, rows);
  sectionClip(dir + "/more.clp", 1024, 1024);
  WriteJpeg(dir + "/square.jpg", 1024, 1024);
  WriteJpeg(dir + "/small.jpg", 16, 16);
  sectionClip(dir + "/last.clp", 8, 8);
  auto view = View(300);
  view->pictureFolder = dir;
  view->AddText("<add_clip_big_big.clp> <add_clip_more_more.clp> <add_jpeg_square_square.jpg> "
                "<add_jpeg_small_small.jpg> <add_clip_last_last.clp> <add_clip_again_big.clp>",
                AlignLeft, false);
  std::int64_t held = 0;
  for (const auto& picture : view->ownedPictures) held += HeldPixels(*picture);
  EXPECT_LE(held, kMaxMarkupPixels);
  EXPECT_EQ(view->pictures["big"]->Width(), 1);
  EXPECT_EQ(HeldPixels(*view->pictures["big"]), std::int64_t{side} * rows);
  EXPECT_TRUE(IsRedSquare(view->pictures["more"]));
  EXPECT_TRUE(IsRedSquare(view->pictures["square"]));  // refused by its header
  EXPECT_EQ(view->pictures["small"]->Width(), 16);      // still fits
  EXPECT_EQ(view->pictures["last"]->Width(), 1);
  EXPECT_EQ(view->pictures["again"], view->pictures["big"]);
  ASSERT_EQ(view->pictureProblems.size(), 2u);
  EXPECT_NE(view->pictureProblems[0].find("picture more from \"more.clp\": 1048576 pixels"), std::string::npos)
      << view->pictureProblems[0];
  EXPECT_NE(view->pictureProblems[1].find("picture square from"), std::string::npos);

  // At the edge: a picture that fills exactly the room left loads and spends
  // the budget, so the next file is not even read; one pixel more is refused
  // and leaves the room to the next.
  sectionClip(dir + "/nearly.clp", side, side - 1);  // leaves 4096 pixels
  sectionClip(dir + "/fills.clp", 64, 64);
  sectionClip(dir + "/past.clp", 17, 241);  // 4097
  WriteJpeg(dir + "/fills.jpg", 64, 64);
  WriteJpeg(dir + "/past.jpg", 17, 241);
  const struct {
    const char* tag;
    bool loads;
  } edges[] = {
      {"<add_clip_p_fills.clp>", true},
      {"<add_jpeg_p_fills.jpg>", true},
      {"<add_clip_p_past.clp>", false},
      {"<add_jpeg_p_past.jpg>", false},
  };
  for (const auto& e : edges) {
    SCOPED_TRACE(e.tag);
    auto edge = View(300);
    edge->pictureFolder = dir;
    edge->AddText(std::string("<add_clip_nearly_nearly.clp> ") + e.tag + " <add_jpeg_after_small.jpg>", AlignLeft,
                  false);
    ASSERT_FALSE(IsRedSquare(edge->pictures["nearly"]));
    EXPECT_EQ(IsRedSquare(edge->pictures["p"]), !e.loads);
    EXPECT_EQ(IsRedSquare(edge->pictures["after"]), e.loads);
    ASSERT_EQ(edge->pictureProblems.size(), 1u);
    const std::string want = e.loads ? "picture after from \"small.jpg\": the pictures' budget of 16777216 pixels is spent"
                                     : "4097 pixels, more than the pictures' budget leaves";
    EXPECT_NE(edge->pictureProblems[0].find(want), std::string::npos) << edge->pictureProblems[0];
    EXPECT_EQ(edge->pictureFiles.Reads(), e.loads ? 2 : 3);
  }
}

// Every link is followed to its end before the path is taken: it must end
// inside the folder, at a regular file, and a refusal says what is there.
TEST_F(Pictures, LinksAreFollowedAndCheckedBeforeAFileIsRead) {
  namespace fs = std::filesystem;
  const std::string root = Dir(), dir = root + "/data", outside = root + "/outside";
  fs::create_directories(dir);
  fs::create_directories(outside);
  WriteClip(outside + "/secret.clp", 8, 8, 0x00FF00);
  WriteClip(dir + "/inside.clp", 8, 8, 0x00FF00);
  fs::create_symlink(outside + "/secret.clp", dir + "/out.clp");
  fs::create_symlink("../outside", dir + "/outdir");
  fs::create_symlink("/dev/zero", dir + "/zero.clp");
  ASSERT_EQ(mkfifo((dir + "/pipe.clp").c_str(), 0600), 0);
  fs::create_symlink("pipe.clp", dir + "/pipelink.clp");
  fs::create_directories(dir + "/sub");
  fs::create_symlink("..", dir + "/sub/up");
  fs::create_symlink("gone.clp", dir + "/dangling.clp");
  const struct {
    const char* path;
    const char* why;  // empty: the picture loads
  } cases[] = {
      {"out.clp", "the path leads out of the data folder, to a file"},
      {"outdir/secret.clp", "the path leads out of the data folder, to a file"},
      {"zero.clp", "the path leads out of the data folder, to a device"},
      {"pipe.clp", "it is a named pipe, not a file"},
      {"pipelink.clp", "it is a named pipe, not a file"},
      {"sub", "it is a folder, not a file"},
      {"dangling.clp", "no such file"},
      {"sub/up/inside.clp", ""},
      {"sub/up/sub/up/out.clp", "the path leads out of the data folder, to a file"},
  };
  for (const auto& c : cases) {
    auto view = View(300);
    view->pictureFolder = dir;
    view->AddText(std::string("<add_clip_x_") + c.path + ">", AlignLeft, false);
    if (*c.why == '\0') {
      EXPECT_TRUE(view->pictureProblems.empty()) << c.path << ": " << view->pictureProblems[0];
      EXPECT_FALSE(IsRedSquare(view->pictures["x"])) << c.path;
      continue;
    }
    EXPECT_TRUE(IsRedSquare(view->pictures["x"])) << c.path;
    EXPECT_EQ(view->pictureProblems,
              (std::vector<std::string>{"picture x from \"" + std::string(c.path) + "\": " + c.why}));
  }
}

// A word put back for the next line is reported once, not again when it is
// taken up there.
TEST_F(Pictures, AnUnknownPictureIsReportedOnce) {
  const int tags = 300;
  std::string markup;
  std::vector<std::string> expected;
  for (int i = 0; i < tags; ++i) {
    markup += "<pic_up_q" + std::to_string(i) + "> ";
    expected.push_back("no picture named q" + std::to_string(i));
  }
  // Two of them do not fit a line: every second one is put back.
  const int word = Measure(Plain(), "NO_SUCH_PICTURE").w;
  auto view = View(word * 3 / 2);
  view->AddText(markup, AlignLeft, false);
  EXPECT_EQ(view->lines.size(), static_cast<size_t>(tags));
  EXPECT_EQ(view->pictureProblems, expected);
}

TEST_F(Pictures, BareTagsNeverShortenAnEmptyName) {
  const struct {
    const char* markup;
    std::vector<std::string> lines;
    size_t pictures;
  } cases[] = {
      {"<pic_up_", {"NO_SUCH_PICTURE"}, 0},
      {"<pic_center_", {"NO_SUCH_PICTURE"}, 0},
      {"<pic_down_>", {"NO_SUCH_PICTURE"}, 0},
      {"<add_jpeg_", {""}, 0},
      {"<add_clip_a", {""}, 0},
      {"<add_jpeg_a_", {""}, 1},  // an empty path: the red square under "a"
      {"<add_clip__>", {""}, 1},  // an empty name is a name
  };
  for (const auto& c : cases) {
    auto view = View(300);
    view->pictureFolder = Dir();
    view->AddText(c.markup, AlignLeft, false);
    EXPECT_EQ(Lines(*view), c.lines) << c.markup;
    EXPECT_EQ(view->pictures.size(), c.pictures) << c.markup;
  }
}

TEST_F(Pictures, APictureOpeningALineLetsTheParagraphFlowBesideIt) {
  auto view = View(200);
  OBitmap picture(30, 40);
  view->AddPicture("p", &picture);
  // The picture does not fit after the first word and opens the next line.
  view->AddText(Filler(180) + " <pic_up_p> one two three four five six seven eight", AlignLeft, false);
  ASSERT_GE(view->lines.size(), 3u);
  EXPECT_EQ(textview::Words(view->lines[1])[0], "[p]");
  EXPECT_EQ(view->lines[1].indent, 0);
  EXPECT_EQ(view->lines[1].placement, PicUp);
  // The line is laid out from 5, not 0: the picture, a blank, the words.
  const int blank = Measure(Plain(), " ").w;
  int width = 5 + 30 + blank;
  const std::vector<std::string> words = textview::Words(view->lines[1]);
  for (size_t i = 1; i < words.size(); ++i) width += Measure(Plain(), words[i]).w + blank;
  EXPECT_EQ(view->lines[1].width, width);
  for (size_t i = 2; i < view->lines.size(); ++i) EXPECT_EQ(view->lines[i].indent, 35) << i;
}

// A picture lower than the line so far places the pictures of the rest of
// its paragraph by the tag's placement (and the text at the top); one as
// high or higher does not. The tag names the placement of its line and
// those after it.
TEST_F(Pictures, APictureLowerThanItsLinePlacesThePictures) {
  const int h = Measure(Plain(), "Wg").h;
  struct Case {
    const char* name;
    int height;
    const char* tag;
    bool placePictures;
    PictureAlign placement;
  } cases[] = {
      {"lower", h - 1, "<pic_down_p>", true, PicDown},
      {"as high", h, "<pic_down_p>", false, PicDown},
      {"higher", h + 6, "<pic_up_p>", false, PicUp},
      {"lower, centred", 2, "<pic_center_p>", true, PicCenter},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    auto view = View(60);
    OBitmap picture(8, t.height);
    view->AddPicture("p", &picture);
    view->AddText(std::string("Wg ") + t.tag + " " + Filler(50) + "\nWg", AlignLeft, false);
    ASSERT_EQ(view->lines.size(), 3u);
    for (int i = 0; i < 2; ++i) {  // the picture's line and the next of its paragraph
      EXPECT_EQ(view->lines[static_cast<size_t>(i)].placePictures, t.placePictures) << i;
      EXPECT_EQ(view->lines[static_cast<size_t>(i)].placement, t.placement) << i;
    }
    EXPECT_FALSE(view->lines[2].placePictures);  // a new paragraph starts over
    EXPECT_EQ(view->lines[2].placement, PicCenter);
  }
}

// Layouts that the plain rules would never finish: each must end with every
// word of the text placed once, in order.
TEST_F(Pictures, EveryLayoutEndsWithEveryWordPlacedOnce) {
  const struct {
    const char* name;
    int canvas;
    int pictureWidth;
    std::string text;
  } cases[] = {
      // A picture leaving no room beside it (its width + 5 reaches the edge).
      {"no room beside", 100, 97, Filler(60) + " <pic_up_p> one two three four five six"},
      // A word wider than the room beside a picture, narrower than the canvas.
      {"wide after indent", 200, 100, Filler(150) + " <pic_up_p> one " + std::string(8, 'W') + " two"},
      // A picture exactly as wide as the canvas.
      {"picture as wide", 120, 120, "one <pic_up_p> two"},
      {"picture opening as wide", 120, 120, "<pic_up_p> two"},
      {"picture wider", 120, 200, "one <pic_up_p> two"},
      // A canvas without room for anything.
      {"no canvas", 0, 10, "one two <pic_up_p> three"},
  };
  ASSERT_LT(Measure(Plain(), std::string(8, 'W')).w, 200);
  ASSERT_GT(Measure(Plain(), std::string(8, 'W')).w, 100);
  for (const auto& c : cases) {
    auto view = View(c.canvas);
    OBitmap picture(c.pictureWidth, 20);
    view->AddPicture("p", &picture);
    view->AddText(c.text, AlignLeft, false);
    std::vector<std::string> placed, expected;
    for (const AScrollString& line : view->lines)
      for (const std::string& w : textview::Words(line)) placed.push_back(w);
    std::string word;
    for (char ch : c.text + " ") {
      if (ch != ' ') {
        word += ch;
      } else if (!word.empty()) {
        expected.push_back(word == "<pic_up_p>" ? "[p]" : word);
        word.clear();
      }
    }
    EXPECT_EQ(placed, expected) << c.name;
    EXPECT_LE(view->lines.size(), expected.size() + 2) << c.name;
  }
}

TEST_F(Pictures, APictureAsWideAsTheCanvasShowsOnALineOfItsOwn) {
  auto view = View(120);
  OBitmap picture(120, 50);
  view->AddPicture("p", &picture);
  view->AddText("one <pic_up_p> two", AlignLeft, false);
  EXPECT_EQ(Lines(*view), (std::vector<std::string>{"one", "[p]", "two"}));
  EXPECT_EQ(view->lines[1].height, 50);
}

TEST_F(Layout, PlainTextIsLaidOutAsItStands) {
  auto view = View(2000);
  view->pictureFolder = Dir();
  view->AddPlainText("<b>Name</b> <font_size_40> <pic_up_x> <add_jpeg_x_y.jpg> a<br>b \n c", AlignLeftClip, false);
  EXPECT_EQ(Lines(*view), (std::vector<std::string>{"<b>Name</b> <font_size_40> <pic_up_x> <add_jpeg_x_y.jpg> a<br>b",
                                                    "c"}));
  EXPECT_TRUE(view->pictures.empty());
  EXPECT_EQ(textview::Find(*view, "c")->style.points, 16);
  EXPECT_FALSE(textview::Find(*view, "c")->shadow);
}

TEST_F(Layout, AFailedMeasurementCountsAsNothing) {
  // A canvas without pixels measures nothing.
  AScrollText view(nullptr, 0, 0, 0, 0, "", AlignLeft, false, 0);
  ASSERT_FALSE(view.canvas->HasPixels());
  view.AddText("one two <b> three", AlignLeft, false);
  ASSERT_FALSE(view.lines.empty());
  for (const AScrollString& line : view.lines) {
    EXPECT_EQ(line.height, 0);
    for (const AScrollWord& w : line.words) EXPECT_EQ(w.width, 0);
  }
  EXPECT_EQ(view.TotalHeight(), 2 * static_cast<int>(view.lines.size()));
}

}  // namespace
