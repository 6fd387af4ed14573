/*
 * Keeps finished-game rows in a multimap keyed by score and converts them to and from
 * tab-separated text. LoadFromText and AddRecord parse lines and pass each row to Add, which
 * cleans every field before inserting it. SaveToText and Best walk the map from the highest score
 * down. rowCounts is used only by SaveToText, which resets it at the start of each call.
 */
#include "store/scores.h"

#include <iterator>
#include <utility>

#include "store/decimal.h"

int TScoresTable::ReadScore(std::string_view field) { return DecimalLong32(field); }

bool TScoresTable::LoadFromText(std::string_view text) {
  std::string field, date, name, table;
  int tabs = 0;
  // The row bound is checked before each character, so reading stops as soon as a line's end adds
  // the last allowed row.
  for (std::size_t i = 0; i < text.size() && records.size() < static_cast<std::size_t>(kMaxRows); ++i) {
    const char c = text[i];
    // Characters before a line's end build up in field. Each of the first three TABs closes a
    // field in turn; later TABs only raise the count, so such lines are dropped below.
    if (c != '\n' && i + 1 != text.size()) {
      if (c == '\t') {
        if (tabs == 0) date = field;
        else if (tabs == 1) name = field;
        else if (tabs == 2) table = field;
        field.clear();
        ++tabs;
      } else if (c != '\r') {
        field += c;
      }
      continue;
    }
    // The line ends here (at LF, or at the text's last character).
    if (tabs == 3) {
      // At the text's last character, with no trailing LF, that character still belongs to the
      // score: "d\tn\tt\t42" reads 42, not 4.
      if (c != '\n') field += c;
      Add(ReadScore(field), TScoresTableRec{date, CleanName(name), table});
    }
    field.clear();
    tabs = 0;
  }
  return true;
}

bool TScoresTable::SaveToText(std::string& out) {
  for (auto& [key, count] : rowCounts) count = 0;
  // Reverse walk: highest score first, equal scores last-added first.
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    const TScoresTableRec& r = it->second;
    // The key is the name directly followed by the table id; a pair's eleventh and later rows are
    // skipped, not written.
    if (++rowCounts[r.name + r.table] > 10) continue;
    out += r.date;
    out += '\t';
    out += r.name;
    out += '\t';
    out += r.table;
    out += '\t';
    out += std::to_string(it->first);
    out += '\n';
  }
  return true;
}

void TScoresTable::AddRecord(std::string_view line) {
  TScoresTableRec r;
  std::string* fields[] = {&r.date, &r.name, &r.table};
  std::size_t start = 0;
  for (int f = 0; f < 3; ++f) {
    const std::size_t tab = line.find('\t', start);
    // Fields are filled in order until a TAB is missing: with "d\tn", date is d while name and
    // table stay empty.
    if (tab == std::string_view::npos) break;
    *fields[f] = line.substr(start, tab - start);
    start = tab + 1;
  }
  // The score is whatever follows the last TAB, or the whole line if it has none, so "d\tn" scores
  // "n", which reads as 0.
  const std::size_t last = line.rfind('\t');
  const std::string_view score = last == std::string_view::npos ? line : line.substr(last + 1);
  Add(ReadScore(score), std::move(r));
}

void TScoresTable::Add(int score, TScoresTableRec row) {
  for (std::string* f : {&row.date, &row.name, &row.table}) *f = CleanField(*f);
  // A multimap's emplace inserts after existing equal keys, which keeps rows of equal score in the
  // order they were added.
  records.emplace(score, std::move(row));
}

void TScoresTable::AddFillers(std::string_view date, std::string_view name, std::string_view table, int count) {
  const std::string cleanName = CleanField(name), cleanTable = CleanField(table);
  int have = 0;
  // Fillers have score 0, so only that equal range is counted: with count 10 and 7 matching rows,
  // three are added.
  for (auto [it, end] = records.equal_range(0); it != end; ++it)
    have += it->second.name == cleanName && it->second.table == cleanTable;
  for (; have < count; ++have) Add(0, TScoresTableRec{std::string(date), cleanName, cleanTable});
}

std::string TScoresTable::CleanField(std::string_view text) {
  std::string out;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 32 && c != 127) out += c;
  return out;
}

std::string TScoresTable::CleanName(std::string_view text) { return CleanField(text).substr(0, kMaxName); }

void TScoresTable::Clear() {
  records.clear();
  rowCounts.clear();
}

void TScoresTable::RemoveTable(std::string_view id) {
  for (auto it = records.begin(); it != records.end();)
    it = it->second.table == id ? records.erase(it) : std::next(it);
}

std::vector<std::multimap<int, TScoresTableRec>::const_iterator> TScoresTable::Best(std::string_view table,
                                                                                    std::size_t count) const {
  std::vector<std::multimap<int, TScoresTableRec>::const_iterator> out;
  // Score by score from the top; within one score, front to back.
  for (auto end = records.end(); end != records.begin() && out.size() < count;) {
    // lower_bound of the group's score finds its first row. With scores 3, 5, 5 the first pass
    // takes both 5s front to back; end then moves to their start, and the 3 follows.
    const auto begin = records.lower_bound(std::prev(end)->first);
    for (auto it = begin; it != end && out.size() < count; ++it)
      if (it->second.table == table) out.push_back(it);
    end = begin;
  }
  return out;
}
