/*
 * Parses art manifests into a list of distinct pictures and a list of frame states, and fills SVG
 * templates from picture parameters. Parser reads line by line. Directives such as source, param,
 * size, key, matte, jpeg and raw change the Cursor's current picture settings, which persist until
 * changed. Each frame line snapshots those settings as a picture, reusing an equal one already
 * listed, and appends a frame to the last state. include runs the same Parser on another file's
 * text, so settings and states carry across files. FillTemplate replaces ${...} placeholders
 * through Evaluate, which yields a parameter's text or integer arithmetic.
 */
#include "tools/artmanifest.h"

#include <charconv>
#include <sstream>

namespace art {
namespace {

constexpr int kMaxImages = 1000;
constexpr int kMaxIncludeDepth = 8;

struct Cursor {
  ArtImage current;  // settings the next frame's picture takes
  bool haveSource = false;
  bool explicitStates = false;
};

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Accepts only a whole decimal int with an optional minus: "12" and "-3" pass, "+3", "12px" and ""
// fail.
bool ParseInt(const std::string& s, int& v) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto r = std::from_chars(b, e, v);
  return r.ec == std::errc() && r.ptr == e;
}

bool ParseColour(const std::string& s, std::uint32_t& v) {
  // Exactly 0x or 0X and six hex digits, such as 0x00FF00; 0xFF00 is refused for its length.
  if (s.size() != 8 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return false;
  auto r = std::from_chars(s.data() + 2, s.data() + s.size(), v, 16);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// "X,Y" or "A,B" pairs and "name,a,b" actions.
std::vector<std::string> SplitCommas(const std::string& s) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t c = s.find(',', start);
    // Always yields at least one part and keeps empty parts: "a,,b" gives a, "", b.
    parts.push_back(s.substr(start, c - start));
    if (c == std::string::npos) return parts;
    start = c + 1;
  }
}

bool ParseAction(const std::string& s, ArtFrame& f) {
  static const std::map<std::string, int> names = {
      {"next", ActionNext},   {"stop", ActionStop},         {"die", ActionDie},
      {"goto", ActionGoto},   {"gotostop", ActionGotoStop}, {"event", ActionEvent}};
  std::vector<std::string> p = SplitCommas(s);
  // p[0] always exists, since SplitCommas never returns an empty list.
  auto it = names.find(p[0]);
  if (it != names.end()) {
    f.action = it->second;
  } else if (!ParseInt(p[0], f.action) || f.action < 0) {
    return false;
  }
  const bool wantsArgs = f.action >= ActionGoto && f.action <= ActionEvent;
  // Named goto, gotostop and event need their two numbers ("goto,2,1"). A bare numeric code such
  // as "3" is accepted with a and b left at 0, and any action may carry two numbers.
  if (p.size() == 1) return !wantsArgs || it == names.end();
  return p.size() == 3 && ParseInt(p[1], f.a) && ParseInt(p[2], f.b);
}

// Value of a "param" line: the rest of the line after the name, with one pair
// of surrounding double quotes taken off.
std::string ParamValue(const std::string& line, const std::string& name) {
  // The name is searched only after the word param, so in "param w w" the value is the second w.
  std::size_t at = line.find(name, line.find("param") + 5) + name.size();
  std::size_t b = line.find_first_not_of(" \t", at);
  if (b == std::string::npos) return "";
  std::size_t e = line.find_last_not_of(" \t\r");
  std::string v = line.substr(b, e - b + 1);
  // A value in double quotes loses just that outer pair; a lone opening quote is kept.
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return v;
}

class Parser {
 public:
  Parser(const IncludeReader& include, ArtManifest& out) : include_(include), out_(out) {}

  bool Run(const std::string& text, const std::string& name, int depth, std::string& error) {
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::string why;
      if (!Line(line, depth, why)) {
        // Errors from an included file already carry their own place.
        error = why.rfind("@", 0) == 0 ? why.substr(1) : name + ":" + std::to_string(number) + ": " + why;
        return false;
      }
    }
    return true;
  }

  bool Finish(const std::string& name, std::string& error) {
    // A manifest needs at least one frame, and its last state must not be empty; earlier empty
    // states are refused by the state directive.
    if (out_.states.empty() || out_.states.back().empty()) {
      error = name + ": " + (out_.states.empty() ? "no frames" : "the last state has no frames");
      return false;
    }
    return true;
  }

 private:
  bool Line(const std::string& line, int depth, std::string& why) {
    std::vector<std::string> w = Split(line);
    // w[0] is never empty because Split drops whitespace, so w[0][0] exists.
    if (w.empty() || w[0][0] == '#') return true;
    const std::string& d = w[0];
    ArtImage& c = cur_.current;
    if (d == "source") {
      if (w.size() != 2) return Fail(why, "source takes one path");
      c.source = w[1];
      // A new source drops the previous params; size, key, matte and format settings carry over.
      c.params.clear();
      cur_.haveSource = true;
    } else if (d == "param") {
      if (w.size() < 2) return Fail(why, "param takes a name and a value");
      // The value comes from the raw line rather than the split words, so inner spaces survive.
      c.params[w[1]] = ParamValue(line, w[1]);
    } else if (d == "size") {
      if (w.size() == 2 && w[1] == "auto") {
        // 0 x 0 tells the picture to take the document's own size.
        c.width = c.height = 0;
      } else if (w.size() != 3 || !ParseInt(w[1], c.width) || !ParseInt(w[2], c.height) ||
                 c.width < 1 || c.height < 1 || c.width > 4096 || c.height > 4096) {
        return Fail(why, "size takes a width and a height from 1 to 4096, or auto");
      }
    } else if (d == "key") {
      if (w.size() == 2 && w[1] == "none") {
        c.keyed = false;
        c.key = 0;
      } else if (w.size() != 2 || !ParseColour(w[1], c.key)) {
        return Fail(why, "key takes a colour 0xRRGGBB or none");
      } else {
        c.keyed = true;
      }
    } else if (d == "matte") {
      if (w.size() != 2 || !ParseColour(w[1], c.matte)) return Fail(why, "matte takes a colour 0xRRGGBB");
    } else if (d == "jpeg") {
      c.jpeg = true;
      // Each jpeg line resets quality to 90 before reading an optional new one.
      c.quality = 90;
      if (w.size() > 2 || (w.size() == 2 && (!ParseInt(w[1], c.quality) || c.quality < 1 || c.quality > 100)))
        return Fail(why, "jpeg takes an optional quality from 1 to 100");
    } else if (d == "raw") {
      if (w.size() != 1) return Fail(why, "raw takes nothing");
      c.jpeg = false;
    } else if (d == "state") {
      if (w.size() != 1) return Fail(why, "state takes nothing");
      // Frames placed before any state line go to an implicit state; mixing that with explicit
      // states is refused.
      if (!cur_.explicitStates && !out_.states.empty())
        return Fail(why, "state after frames that belong to no state");
      // An explicit state must get a frame before the next one starts.
      if (cur_.explicitStates && out_.states.back().empty()) return Fail(why, "empty state");
      cur_.explicitStates = true;
      out_.states.emplace_back();
    } else if (d == "frame") {
      return Frame(w, why);
    } else if (d == "include") {
      if (w.size() != 2) return Fail(why, "include takes one path");
      // Depth is 0 for the manifest, so at most eight nested includes are followed, which also
      // stops an include loop.
      if (depth >= kMaxIncludeDepth) return Fail(why, "includes nested too deeply");
      std::string text, reason;
      // An empty reason from the reader becomes "cannot read PATH".
      if (!include_ || !include_(w[1], text, reason)) return Fail(why, reason.empty() ? "cannot read " + w[1] : reason);
      std::string err;
      // The included text runs with the same Cursor and output, so its settings and frames
      // continue the manifest's.
      if (!Run(text, w[1], depth + 1, err)) return Fail(why, "@" + err);
    } else {
      return Fail(why, "unknown directive \"" + d + "\"");
    }
    return true;
  }

  bool Frame(const std::vector<std::string>& w, std::string& why) {
    if (w.size() < 2) return Fail(why, "frame takes an element id or -");
    if (!cur_.haveSource) return Fail(why, "frame before any source");
    // A copy of the current settings with this frame's layer; - means the whole document.
    ArtImage img = cur_.current;
    img.layer = w[1] == "-" ? "" : w[1];
    // Checked per frame because key and jpeg may be set in either order.
    if (img.jpeg && img.keyed) return Fail(why, "a JPEG picture cannot have a colour key");
    ArtFrame f;
    for (std::size_t i = 2; i < w.size(); ++i) {
      std::size_t eq = w[i].find('=');
      // An option without = gets an empty value, which offset and action both reject.
      std::string k = w[i].substr(0, eq), v = eq == std::string::npos ? "" : w[i].substr(eq + 1);
      if (k == "offset") {
        std::vector<std::string> p = SplitCommas(v);
        if (p.size() != 2 || !ParseInt(p[0], f.x) || !ParseInt(p[1], f.y))
          return Fail(why, "offset takes X,Y");
      } else if (k == "action") {
        if (!ParseAction(v, f)) return Fail(why, "bad action \"" + v + "\"");
      } else {
        return Fail(why, "unknown frame option \"" + w[i] + "\"");
      }
    }
    f.key = img.keyed ? static_cast<std::int32_t>(img.key) : kNoKey;
    f.image = -1;
    // Pictures equal in every field, params and layer included, are rendered once. A new one is
    // only added when none matches, so at most one index matches.
    for (std::size_t i = 0; i < out_.images.size(); ++i)
      if (out_.images[i] == img) f.image = static_cast<int>(i);
    if (f.image < 0) {
      if (static_cast<int>(out_.images.size()) >= kMaxImages) return Fail(why, "more than 1000 pictures");
      f.image = static_cast<int>(out_.images.size());
      out_.images.push_back(img);
    }
    // The first frame before any state line starts the implicit state.
    if (out_.states.empty()) out_.states.emplace_back();
    out_.states.back().push_back(f);
    return true;
  }

  static bool Fail(std::string& why, const std::string& msg) {
    why = msg;
    return false;
  }

  const IncludeReader& include_;
  ArtManifest& out_;
  Cursor cur_;
};

}  // namespace

bool ParseManifest(const std::string& text, const std::string& name, const IncludeReader& include,
                   ArtManifest& out, std::string& error) {
  out = ArtManifest{};
  Parser p(include, out);
  return p.Run(text, name, 0, error) && p.Finish(name, error);
}

namespace {

// "name", or integer arithmetic on numeric parameters and integers with
// + - * / and the usual precedence ("w-t*2+6"); division truncates.
bool Evaluate(const std::string& expr, const std::map<std::string, std::string>& params,
              std::string& value, std::string& error) {
  // With no operator, a name found among the params yields that parameter's text unchanged, even
  // if it is not a number.
  std::size_t n = expr.find_first_of("+-*/");
  auto it = params.find(expr.substr(0, n));
  if (n == std::string::npos && it != params.end()) {
    value = it->second;
    return true;
  }
  // A term is an int literal or a parameter whose value parses as an int. Spaces are not skipped,
  // so "w - 2" looks up "w ".
  auto term = [&](const std::string& t, long long& v) {
    int i = 0;
    if (ParseInt(t, i)) {
      v = i;
      return true;
    }
    auto p = params.find(t);
    if (p == params.end()) {
      error = "template parameter \"" + t + "\" has no value";
      return false;
    }
    if (!ParseInt(p->second, i)) {
      error = "template parameter \"" + t + "\" is not a number";
      return false;
    }
    v = i;
    return true;
  };
  // A sum of products: * and / bind tighter than + and -.
  long long sum = 0, product = 0;
  char addOp = '+';
  if (!term(expr.substr(0, n), product)) return false;
  while (n < expr.size()) {
    const char op = expr[n];
    std::size_t e = expr.find_first_of("+-*/", n + 1);
    long long operand = 0;
    if (!term(expr.substr(n + 1, e - n - 1), operand)) return false;
    // With w=40 and t=3, "w-t*2+6" runs: product 40; at - sum 40, product 3; * makes product 6; at
    // + sum 34, product 6; the end gives 34+6 = 40.
    if (op == '*') {
      product *= operand;
    } else if (op == '/') {
      if (operand == 0) {
        error = "division by zero in \"" + expr + "\"";
        return false;
      }
      // Truncates toward zero: with a=-7, "a/2" gives -3.
      product /= operand;
    } else {
      // A + or - closes the pending product into the sum with the sign that came before it.
      sum = addOp == '+' ? sum + product : sum - product;
      addOp = op;
      product = operand;
    }
    n = e == std::string::npos ? expr.size() : e;
  }
  const long long v = addOp == '+' ? sum + product : sum - product;
  value = std::to_string(v);
  return true;
}

}  // namespace

bool FillTemplate(const std::string& text, const std::map<std::string, std::string>& params,
                  std::string& out, std::string& error) {
  out.clear();
  std::size_t pos = 0;
  for (;;) {
    std::size_t b = text.find("${", pos);
    if (b == std::string::npos) break;
    // The placeholder ends at the first } after ${, and everything between is handed to Evaluate
    // as it stands.
    std::size_t e = text.find('}', b + 2);
    if (e == std::string::npos) {
      error = "unclosed ${ in template";
      return false;
    }
    std::string value;
    if (!Evaluate(text.substr(b + 2, e - b - 2), params, value, error)) return false;
    // Template text between placeholders is copied unescaped; only substituted values are escaped,
    // so a parameter a<b becomes a&lt;b.
    out.append(text, pos, b - pos);
    // Values land in SVG text and attributes, so markup characters are escaped.
    for (char ch : value) {
      switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch;
      }
    }
    pos = e + 1;
  }
  out.append(text, pos, std::string::npos);
  return true;
}

}  // namespace art
