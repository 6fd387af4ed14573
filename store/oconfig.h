// OConfig: the dotted-key store behind the game configuration, the options
// file, the level files and the saved game, with its nested text format.
// Texts are byte strings; keys compare byte by byte as unsigned bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class OConfig {
 public:
  // Texts longer than this are refused by the loaders (positions are 32-bit).
  static constexpr std::size_t kMaxText = std::size_t{16} << 20;
  // Longest key (the open blocks' path and the name) a text may make; a
  // longer one ends the parse with an error. Every key costs its length in
  // memory, twice, so without a bound nested blocks would cost the square
  // of their depth.
  static constexpr std::size_t kMaxKey = 128;

  enum AssignKind { Block = 0, Table = 1, Scalar = 2, NoAssign = 3 };

  // Typed access. A missing key gives the default and sets `failed`.
  int GetInt(std::string_view key, int def);
  // The numbers of a bracket list; an empty vector for an empty list and
  // std::nullopt when the key is missing.
  std::optional<std::vector<int>> GetInts(std::string_view key, char separator);
  std::string GetString(std::string_view key, std::string_view def);
  // Leaf names directly under the prefix, in the order of the last parse.
  std::vector<std::string> ListSubKeys(std::string_view prefix) const;

  void SetInt(std::string_view key, int value, bool hex = false);
  void SetInts(std::string_view key, std::span<const int> numbers, char separator);
  void SetString(std::string_view key, std::string_view text);

  // Parse a text into the store (emptied first): 0 parsed, 1 parse error
  // (what was read before the error stays). LoadText stops at the first NUL.
  // `unread` then tells how much of the text was lost.
  int LoadText(const char* text);
  int LoadString(std::string_view text);

  // The nested text of `values`. Entries that could not be read back as
  // written (see IsWritable) are left out.
  std::string SaveText();
  // Writes SaveText() to a temporary file beside the path and renames it over
  // the path: 0 written, 1 failed (sets `failed`; the old file is kept).
  int SaveFile(const char* path);

  // Whether SaveText writes this entry (a top-level key with an empty value
  // also needs to be the last such key; see SaveText).
  static bool IsWritableKey(std::string_view key);
  static bool IsWritableValue(std::string_view value);

  static bool IsBlank(char c) {
    return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' ';
  }

  bool failed = false;
  std::map<std::string, std::string, std::less<>> values;
  std::vector<std::string> blockPaths;
  std::vector<std::string> valueKeys;
  std::string text;
  // Bytes at the end of the last text parsed that went into no key or block:
  // 0 when every item was taken, also for a text whose only fault is that it
  // ends right after the closing brace of an open block (result 1).
  std::size_t unread = 0;

 private:
  using Pos = std::uint32_t;

  int Parse();
  bool AtEnd(Pos p) const { return p >= text.size(); }
  Pos SkipBlanks(Pos p) const;
  std::string ReadName(Pos& pos) const;
  AssignKind ReadAssign(Pos& pos) const;
  std::string ReadValue(Pos& pos) const;
  std::string ReadTable(Pos& pos) const;
};
