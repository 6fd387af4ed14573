/*
 * Checks help markup by splitting the text into words at spaces, tabs and line ends; a '<' starts
 * a new word and a '>' ends one. ScanHelpText checks the bytes as it goes and hands each word to
 * Scanner::Word. Word sorts a tag into plain tags, font sizes, picture registrations, picture
 * displays or unknown tags. All results build up in one HelpScan, and a picture must be registered
 * before any tag that shows it.
 */
#include "tools/helpmarkup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// substr clamps its length, so a string shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Tags are compared in lowercase form, so "<BR>" counts the same as "<br>".
constexpr std::string_view kPlainTags[] = {
    "<br>",     "<tab>",  "<b>",      "</b>",        "<i>",       "</i>",        "<u>",
    "</u>",     "<sh>",   "</sh>",    "<normal>",    "</font_size>", "<inverse>", "<left>",
    "<right>",  "<center>", "<justify>", "<left_clip>", "<right_clip>",
};

struct Scanner {
  tools::HelpScan scan;

  void Problem(int line, const std::string& why) {
    scan.problems.push_back("line " + std::to_string(line) + ": " + why);
  }

  bool Registered(std::string_view name) const {
    return std::any_of(scan.pictures.begin(), scan.pictures.end(),
                       [&](const tools::HelpPicture& p) { return p.name == name; });
  }

  void AddPicture(int line, std::string_view word, bool jpeg) {
    // word is "<add_xxxx_NAME_PATH>"; the name ends at the first '_'.
    std::string_view rest = word.substr(10, word.size() - 11);
    const std::size_t cut = rest.find('_');
    if (cut == std::string_view::npos || cut + 1 == rest.size()) {
      Problem(line, "\"" + std::string(word) + "\" names no picture file");
      return;
    }
    const std::string name(rest.substr(0, cut));
    const std::string path(rest.substr(cut + 1));
    if (name.empty()) return Problem(line, "\"" + std::string(word) + "\" has an empty picture name");
    // The first registration of a name is kept, and a later one is reported.
    if (Registered(name)) return Problem(line, "picture " + name + " is registered twice (the second is ignored)");
    // An absolute path or any ".." anywhere in the path is refused.
    if (path.front() == '/' || path.find("..") != std::string::npos)
      return Problem(line, "picture path " + path + " leaves the game folder");
    scan.pictures.push_back({name, path, jpeg});
  }

  void Word(int line, std::string_view word) {
    // Words that are not tags are plain text and need no check.
    if (word.empty() || word.front() != '<') return;
    if (word.back() != '>') return Problem(line, "tag \"" + std::string(word) + "\" has no closing '>'");
    const std::string low = Lower(word);
    if (std::find(std::begin(kPlainTags), std::end(kPlainTags), low) != std::end(kPlainTags)) {
      if (low == "<br>") ++scan.breaks;
      return;
    }
    if (StartsWith(low, "<font_size_")) {
      // "<font_size_" is 11 characters, so "<font_size_12>" yields "12", and "<font_size_>" yields
      // an empty string that fails AllDigits.
      std::string_view n = std::string_view(low).substr(11, low.size() - 12);
      if (!AllDigits(n) || n.size() > 2 || n == "0" || n == "00")
        Problem(line, "\"" + std::string(word) + "\" wants a size of 1 to 99 points");
      return;
    }
    if (StartsWith(low, "<add_jpeg_")) return AddPicture(line, word, true);
    if (StartsWith(low, "<add_clip_")) return AddPicture(line, word, false);
    for (std::string_view tag : {"<pic_up_", "<pic_down_", "<pic_center_"}) {
      if (!StartsWith(low, tag)) continue;
      // The name keeps the word's original case. It is recorded in shown even when it is not
      // registered.
      const std::string name(word.substr(tag.size(), word.size() - tag.size() - 1));
      if (!Registered(name)) Problem(line, "picture " + name + " is shown before it is registered");
      scan.shown.push_back(name);
      return;
    }
    Problem(line, "unknown tag \"" + std::string(word) + "\" (it would show as text)");
  }
};

}  // namespace

tools::HelpScan tools::ScanHelpText(std::string_view text) {
  Scanner s;
  int line = 1, wordLine = 1;
  std::string word;
  auto flush = [&] {
    s.Word(wordLine, word);
    word.clear();
  };
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // A CR is reported, but it still counts as whitespace below.
    if (c == '\r') s.Problem(line, "CR in a line end (the help text uses LF)");
    else if ((c < 32 && c != '\n' && c != '\t') || c > 126) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "byte 0x%02X is not printable ASCII", c);
      s.Problem(line, buf);
    }
    // The view sets every '<' off before and every '>' after, so tags are
    // words of their own wherever they stand.
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      flush();
    } else if (c == '<') {
      flush();
      // A word's line is the line where it starts; a line end flushes the word, so no word spans
      // two lines.
      wordLine = line;
      word += ch;
    } else {
      if (word.empty()) wordLine = line;
      word += ch;
      // A '>' ends the word even with text right after it, so "<b>bold" gives "<b>" and "bold".
      if (c == '>') flush();
    }
    if (c == '\n') ++line;
  }
  // A last word with no whitespace after it is still checked.
  flush();
  return std::move(s.scan);
}
