// The top-ten table: rows of finished games keyed by score, and its text
// form (one row per line: date TAB name TAB table id TAB score LF). Texts are
// byte strings; the text form has no escapes.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct TScoresTableRec {
  std::string date;
  std::string name;
  std::string table;
};

class TScoresTable {
 public:
  // Reading stops once the table holds this many rows: far more than the
  // game ever writes, and a bound on what a crafted file can cost.
  static constexpr int kMaxRows = 1000;
  // Characters of a player's name that are recorded.
  static constexpr std::size_t kMaxName = 25;

  // Every row by score; rows of equal score stay in the order they were
  // added. Readers walk it from the highest score down.
  std::multimap<int, TScoresTableRec> records;
  // Rows written so far per name followed directly by table id (SaveToText).
  std::map<std::string, int> rowCounts;

  // Adds the rows of a text (without emptying the table first) until the
  // table holds kMaxRows; lines with other than three TABs are ignored. The
  // text is outside data: names are cleaned and cut as CleanName does.
  // Always true.
  bool LoadFromText(std::string_view text);
  // Appends the text form: highest score first, at most ten rows per name
  // and table id. Always true.
  bool SaveToText(std::string& out);
  // Adds one row after the rows of equal score, each text cleaned on its
  // own (CleanField), so no row can break the text form.
  void Add(int score, TScoresTableRec row);
  // Adds one row from "date TAB name TAB table TAB score", missing fields
  // empty; accepts anything.
  void AddRecord(std::string_view line);
  // Score-0 rows of this name and table id until there are `count` of them:
  // the top-ten dialog's fillers, which never pile up however often it opens.
  void AddFillers(std::string_view date, std::string_view name, std::string_view table, int count);
  void Clear();
  void RemoveTable(std::string_view id);
  // The first `count` rows of a table id from the highest score down, rows
  // of equal score in the order they were added: the rows the top ten shows.
  std::vector<std::multimap<int, TScoresTableRec>::const_iterator> Best(std::string_view table,
                                                                          std::size_t count) const;

  // A score field read like strtol with a 32-bit long: leading blanks
  // skipped, 0 without digits, saturated at the int range.
  static int ReadScore(std::string_view field);
  // The text without control characters (bytes below 32 and 127): what a
  // caller puts between the TABs of a line, such as a player's name.
  static std::string CleanField(std::string_view text);
  // A player's name as it is recorded: cleaned, then cut to kMaxName.
  static std::string CleanName(std::string_view text);
};
