/*
 * Parses a line-based sprite description into a ClpFile and writes it with WriteClp. Each line is
 * cut at '#', split on whitespace and, unless empty, passed to Parser, which keeps the image-name
 * table and fills the ClpFile it was given. Images are stored in order under their names, and each
 * frame joins the last sequence opened. Pictures load relative to the description's folder and are
 * converted from RGBA to BGR with inverted alpha. The first bad line stops parsing, and its line
 * number is put before the reason.
 */
#include "tools/clppack.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

#include "tools/commands.h"
#include "tools/pictureload.h"

namespace tools {
namespace {

// Checking errno and the end pointer makes overflow, trailing characters and out-of-range values
// fail: "12x" fails, and so does "-5" with min 1.
bool ParseInt(const std::string& s, long min, long max, int& out, int base = 10) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, base);
  if (errno != 0 || *end != '\0' || v < min || v > max) return false;
  out = static_cast<int>(v);
  return true;
}

// 0xRRGGBB or RRGGBB.
bool ParseColour(std::string s, int& out) {
  // The prefix is stripped first, so 0xFF8000 and FF8000 both need exactly six hex digits; the
  // digit check also keeps strtol from taking a sign or spaces.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = s.substr(2);
  return s.size() == 6 && s.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos &&
         ParseInt(s, 0, 0xFFFFFF, out, 16);
}

bool ParseKind(const std::string& s, int& kind) {
  static const std::map<std::string, int> names = {{"raw", clp::kKindRaw},
                                                   {"alpha", clp::kKindRawAlpha},
                                                   {"jpeg", clp::kKindJpeg},
                                                   {"jpeg-alpha", clp::kKindJpegAlpha}};
  const auto it = names.find(s);
  if (it != names.end()) {
    kind = it->second;
    return true;
  }
  // Any other word must be a decimal int32, so kinds outside the four names can still be written
  // by number.
  return ParseInt(s, -0x7FFFFFFFL - 1, 0x7FFFFFFFL, kind);
}

class Parser {
 public:
  Parser(const std::string& baseDir, ClpFile& out) : baseDir_(baseDir), out_(out) {}

  bool Line(std::vector<std::string>& w) {
    // "shared" and "sequence" take no arguments; with extra words they fall through to the
    // unknown-line error.
    if (w[0] == "shared" && w.size() == 1) {
      out_.shared = true;
      return true;
    }
    if (w[0] == "image") return Image(w);
    if (w[0] == "sequence" && w.size() == 1) {
      out_.sequences.emplace_back();
      return true;
    }
    if (w[0] == "frame") return Frame(w);
    return Fail("unknown line \"" + w[0] + "\"");
  }

  std::string error;

 private:
  bool Fail(const std::string& why) {
    error = why;
    return false;
  }

  // image NAME KIND (file PATH | fill W H COLOUR) [quality Q]
  bool Image(std::vector<std::string>& w) {
    if (w.size() < 4) return Fail("image NAME KIND file PATH | fill W H COLOUR");
    const std::string& name = w[1];
    if (names_.count(name) != 0) return Fail("image \"" + name + "\" defined twice");
    ClpImage image;
    if (!ParseKind(w[2], image.kind)) return Fail("bad image kind \"" + w[2] + "\"");
    std::size_t next = 0;
    if (w[3] == "file" && w.size() >= 5) {
      RgbaPicture picture;
      const std::filesystem::path path = std::filesystem::path(baseDir_) / w[4];
      if (!LoadPicture(path.string(), picture, error)) return false;
      // Each 4-byte RGBA pixel becomes 3 bytes in reverse colour order, with alpha dropped here.
      std::vector<std::uint8_t> bgr(static_cast<std::size_t>(picture.width) * picture.height * 3);
      for (std::size_t i = 0, j = 0; i < bgr.size(); i += 3, j += 4) {
        bgr[i] = picture.rgba[j + 2];
        bgr[i + 1] = picture.rgba[j + 1];
        bgr[i + 2] = picture.rgba[j];
      }
      // FromBgr replaces the whole image, so the kind parsed earlier is passed back in.
      image = ClpImage::FromBgr(picture.width, picture.height, std::move(bgr), image.kind);
      if (clp::HasAlpha(image.kind))
        for (std::size_t i = 0; i < image.alpha.size(); ++i)
          image.alpha[i] = static_cast<std::uint8_t>(255 - picture.rgba[i * 4 + 3]);
      next = 5;
    } else if (w[3] == "fill" && w.size() >= 7) {
      int width = 0, height = 0, colour = 0;
      if (!ParseInt(w[4], 1, clp::kMaxSide, width) || !ParseInt(w[5], 1, clp::kMaxSide, height))
        return Fail("fill size out of range (1 to " + std::to_string(clp::kMaxSide) + ")");
      if (!ParseColour(w[6], colour)) return Fail("bad colour \"" + w[6] + "\"");
      image = ClpImage::Solid(width, height, colour, image.kind);
      next = 7;
    } else {
      return Fail("image NAME KIND file PATH | fill W H COLOUR");
    }
    // Trailing options come in name/value pairs; quality is the only one known, and if it is
    // repeated the last value wins.
    for (; next < w.size(); next += 2) {
      if (w[next] != "quality" || next + 1 >= w.size() ||
          !ParseInt(w[next + 1], 1, 100, image.jpegQuality))
        return Fail("unexpected \"" + w[next] + "\" (only: quality 1-100)");
    }
    // An image's index is its position in images, and frames refer to it by that index.
    names_[name] = static_cast<int>(out_.images.size());
    out_.images.push_back(std::move(image));
    return true;
  }

  // frame IMAGE [x=N] [y=N] [key=COLOUR|top-left|none] [action=N] [a=N] [b=N]
  bool Frame(std::vector<std::string>& w) {
    if (out_.sequences.empty()) return Fail("frame before any sequence");
    if (w.size() < 2) return Fail("frame IMAGE [x=N] [y=N] [key=K] [action=N] [a=N] [b=N]");
    ClpFrame frame;
    const auto it = names_.find(w[1]);
    // Names are tried before numbers, so an image named "3" shadows index 3.
    if (it != names_.end())
      frame.image = it->second;
    else if (!ParseInt(w[1], 0, static_cast<long>(out_.images.size()) - 1, frame.image))
      return Fail("no image \"" + w[1] + "\"");
    for (std::size_t i = 2; i < w.size(); ++i) {
      const std::size_t eq = w[i].find('=');
      const std::string field = w[i].substr(0, eq);
      // A field with no '=' gets an empty value, which every value parser refuses.
      const std::string value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
      const long lo = -0x7FFFFFFFL - 1, hi = 0x7FFFFFFFL;
      bool ok = true;
      if (field == "x") ok = ParseInt(value, lo, hi, frame.x);
      else if (field == "y") ok = ParseInt(value, lo, hi, frame.y);
      else if (field == "action") ok = ParseInt(value, lo, hi, frame.action);
      else if (field == "a") ok = ParseInt(value, lo, hi, frame.argA);
      else if (field == "b") ok = ParseInt(value, lo, hi, frame.argB);
      else if (field == "key" && value == "top-left") frame.key = -1;
      else if (field == "key" && value == "none") frame.key = -2;
      else if (field == "key") ok = ParseColour(value, frame.key);
      else ok = false;
      if (!ok) return Fail("bad frame field \"" + w[i] + "\"");
    }
    out_.sequences.back().push_back(frame);
    return true;
  }

  std::string baseDir_;
  // out_ refers to the caller's ClpFile, so the Parser must not outlive it.
  ClpFile& out_;
  std::map<std::string, int> names_;
};

}  // namespace

bool ParseClpDescription(const std::string& text, const std::string& baseDir, ClpFile& out,
                         std::string& error) {
  // out is reset first; after a failure it keeps whatever was parsed before the bad line.
  out = ClpFile();
  Parser parser(baseDir, out);
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    if (!parser.Line(w)) {
      // Line numbers count every line, blank and comment lines included.
      error = std::to_string(number) + ": " + parser.error;
      return false;
    }
  }
  return true;
}

int ClpPackCommand(int argc, char** argv) {
  if (argc != 3) return Usage("clp-pack DESC OUT");
  std::string text, error;
  if (!ReadInput(argv[1], kMaxSourceFile, text, error)) {
    std::fprintf(stderr, "datatool: %s\n", error.c_str());
    return 1;
  }
  ClpFile file;
  // Image paths resolve against the description's folder; a bare file name gives an empty base, so
  // its images resolve from the working folder.
  const std::string base = std::filesystem::path(argv[1]).parent_path().string();
  if (!ParseClpDescription(text, base, file, error)) {
    // The error already starts with the line number, so this prints "DESC:12: reason".
    std::fprintf(stderr, "datatool: %s:%s\n", argv[1], error.c_str());
    return 1;
  }
  if (!WriteClp(file, argv[2], error)) {
    std::fprintf(stderr, "datatool: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace tools
