/*
 * Implements OConfig: typed getters and setters over `values`, a parser of the nested text and a
 * writer of it. Values are kept as they appear in the text, brackets or quotes included; GetInts
 * and GetString strip the outer pair through Body. Parse walks `text` with 32-bit positions and
 * keeps the dotted path of open blocks as a prefix. SaveText rebuilds the nesting from the sorted
 * keys and keeps only entries that would parse back unchanged.
 */
#include "store/oconfig.h"


#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "store/decimal.h"

namespace {

// Matches what isspace gives in the C locale, unlike IsBlank, which also takes NUL but not \v or
// \f.
bool IsCSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int HexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The standard text-to-unsigned-long conversion in base 16 with a 32-bit
// long: white space, a sign, an optional "0x", hexadecimal digits. A number
// beyond 32 bits saturates to 0xFFFFFFFF. Empty when no digit is found.
std::optional<std::uint32_t> HexULong32(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsCSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // The prefix is skipped only when a hex digit follows it, so "0x" alone reads as the digit 0 and
  // gives 0.
  if (i + 2 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
      HexDigit(s[i + 2]) >= 0)
    i += 2;
  if (i >= s.size() || HexDigit(s[i]) < 0) return std::nullopt;
  std::uint64_t n = 0;
  bool over = false;
  for (; i < s.size() && HexDigit(s[i]) >= 0; ++i) {
    n = n * 16 + static_cast<unsigned>(HexDigit(s[i]));
    if (n > 0xFFFFFFFFu) {
      over = true;
      n = 0xFFFFFFFFu;
    }
  }
  if (over) return 0xFFFFFFFFu;
  auto u = static_cast<std::uint32_t>(n);
  // A minus sign negates modulo 2^32, so "-1" gives 0xFFFFFFFF; an overflow ignores the sign.
  return negative ? static_cast<std::uint32_t>(0u - u) : u;
}

std::string_view Body(std::string_view v) {
  return v.size() < 2 ? std::string_view() : v.substr(1, v.size() - 2);
}

}  // namespace

// ---- typed access ----------------------------------------------------------

int OConfig::GetInt(std::string_view key, int def) {
  failed = false;
  auto it = values.find(key);
  if (it == values.end()) {
    failed = true;
    return def;
  }
  std::string_view v = it->second;
  // Only a lowercase "0x" selects hex: "0x1F" gives 31, "0xFFFFFFFF" gives -1 through the int
  // conversion, and "0xg" gives def with `failed` still false.
  if (v.starts_with("0x")) {
    std::optional<std::uint32_t> n = HexULong32(v.substr(2));
    return n ? static_cast<int>(*n) : def;
  }
  // Decimal text cannot fail: "abc" gives 0 and leaves `failed` false.
  return DecimalLong32(v);
}

std::optional<std::vector<int>> OConfig::GetInts(std::string_view key, char separator) {
  failed = false;
  auto it = values.find(key);
  if (it == values.end()) {
    failed = true;
    return std::nullopt;
  }
  std::string_view body = Body(it->second);
  std::vector<int> out;
  std::size_t i = 0;
  // Each separator is skipped on its own, so "[1,,2]" with ',' gives {1, 2}; each piece goes
  // through DecimalLong32, so " 3" gives 3 and "x" gives 0.
  while (i < body.size()) {
    if (body[i] == separator) {
      ++i;
      continue;
    }
    std::size_t end = body.find(separator, i);
    if (end == std::string_view::npos) end = body.size();
    out.push_back(DecimalLong32(body.substr(i, end - i)));
    i = end;
  }
  return out;
}

std::string OConfig::GetString(std::string_view key, std::string_view def) {
  failed = false;
  auto it = values.find(key);
  if (it == values.end()) {
    failed = true;
    return std::string(def);
  }
  std::string_view body = Body(it->second);
  std::string out;
  out.reserve(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (c == '\\' && i + 1 < body.size()) {
      switch (body[i + 1]) {
        case 'n': c = '\n'; ++i; break;
        case 't': c = '\t'; ++i; break;
        case '0': c = '\0'; ++i; break;
        case '"': c = '"'; ++i; break;
        case '\\': ++i; break;
        default: break;  // an unknown escape keeps its backslash
      }
    }
    out += c;
  }
  return out;
}

std::vector<std::string> OConfig::ListSubKeys(std::string_view prefix) const {
  std::string p(prefix);
  // With "a" or "a." the key "a.x" matches but "a.x.y" does not; an empty prefix lists the
  // top-level keys.
  if (!p.empty() && p.back() != '.') p += '.';
  std::vector<std::string> out;
  // valueKeys comes from the last parse, so a key given twice is listed twice and keys added only
  // by setters are not listed.
  for (const std::string& k : valueKeys) {
    if (!k.starts_with(p) || k.find('.', p.size()) != std::string::npos) continue;
    std::size_t dot = k.rfind('.');
    out.push_back(dot == std::string::npos ? k : k.substr(dot + 1));
  }
  return out;
}

void OConfig::SetInt(std::string_view key, int value, bool hex) {
  char buf[16];
  // With a 32-bit int, %x needs at most 8 characters and %d at most 11, so 16 bytes always fit.
  if (hex) std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(value));
  else std::snprintf(buf, sizeof buf, "%d", value);
  values.insert_or_assign(std::string(key), std::string(buf));
}

void OConfig::SetInts(std::string_view key, std::span<const int> numbers, char separator) {
  std::string v = "[";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) v += separator;
    v += std::to_string(numbers[i]);
  }
  v += ']';
  values.insert_or_assign(std::string(key), std::move(v));
}

void OConfig::SetString(std::string_view key, std::string_view s) {
  // Escapes exactly the characters that GetString turns back, so the text returns unchanged.
  std::string v = "\"";
  v.reserve(s.size() + 2);
  for (char c : s) {
    switch (c) {
      case '"': v += "\\\""; break;
      case '\t': v += "\\t"; break;
      case '\n': v += "\\n"; break;
      case '\0': v += "\\0"; break;
      case '\\': v += "\\\\"; break;
      default: v += c;
    }
  }
  v += '"';
  values.insert_or_assign(std::string(key), std::move(v));
}

// ---- loading ---------------------------------------------------------------

int OConfig::LoadText(const char* s) {
  return LoadString(s ? std::string_view(s) : std::string_view());
}

int OConfig::LoadString(std::string_view s) {
  // Cleared before the size check, so a refused text also leaves the store empty.
  values.clear();
  blockPaths.clear();
  valueKeys.clear();
  text.clear();
  unread = 0;
  if (s.size() > kMaxText) {
    failed = true;
    unread = s.size();
    return 1;
  }
  text.assign(s);
  return Parse();
}

OConfig::Pos OConfig::SkipBlanks(Pos p) const {
  const Pos len = static_cast<Pos>(text.size());
  // Stopping one byte before the end keeps text[p + 1] in range; a blank standing last is left
  // unskipped, which lets "k=\n" read an empty value.
  while (p + std::uint64_t{1} < len) {
    if (IsBlank(text[p])) {
      ++p;
    } else if (text[p] == '/' && text[p + 1] == '/') {
      std::size_t lf = text.find('\n', p);
      if (lf == std::string::npos) return len;
      p = static_cast<Pos>(lf);
    } else {
      break;
    }
  }
  return p;
}

std::string OConfig::ReadName(Pos& pos) const {
  Pos p = SkipBlanks(pos);
  std::string name;
  while (!AtEnd(p) && !IsBlank(text[p]) && text[p] != '=') {
    name += text[p++];
    // A "}" that starts a name is returned alone, so "}x" closes a block and leaves "x" for the
    // next name, while "a}" stays one name.
    if (name == "}") break;
  }
  pos = p;
  return name;
}

OConfig::AssignKind OConfig::ReadAssign(Pos& pos) const {
  Pos p = SkipBlanks(pos);
  // "= {" followed by "[" is a table, with pos left on "[" for ReadTable; any other "= {" opens a
  // block, with pos past "{"; "=" followed by anything else is a scalar.
  if (AtEnd(p) || text[p] != '=') return NoAssign;
  Pos q = SkipBlanks(p + 1);
  if (AtEnd(q) || text[q] != '{') {
    pos = q;
    return Scalar;
  }
  Pos r = SkipBlanks(q + 1);
  if (!AtEnd(r) && text[r] == '[') {
    pos = r;
    return Table;
  }
  pos = q + 1;
  return Block;
}

std::string OConfig::ReadValue(Pos& pos) const {
  Pos p = SkipBlanks(pos);
  const std::size_t len = text.size();
  std::string v;
  if (!AtEnd(p) && (text[p] == '[' || text[p] == '"')) {
    const char open = text[p];
    const char close = open == '[' ? ']' : '"';
    std::size_t i = p + 1;
    std::size_t end = i;  // first character after the value
    if (open == '[') {
      std::size_t c = text.find(']', i);
      // An unclosed list or string runs to the end of the text; the closer is appended afterwards,
      // so a stored value always ends with it.
      end = c == std::string::npos ? len : c + 1;
      v.append(text, p, (c == std::string::npos ? len : c) - p);
    } else {
      while (i < len && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      if (i > len) i = len;  // a backslash standing last
      end = i < len ? i + 1 : len;
      v.append(text, p, i - p);
    }
    v += close;
    pos = static_cast<Pos>(end);
    return v;
  }
  Pos i = p;
  while (!AtEnd(i) && !IsBlank(text[i]) && text[i] != '}') ++i;
  v.assign(text, p, i - p);
  pos = i;
  return v;
}

std::string OConfig::ReadTable(Pos& pos) const {
  const std::size_t len = text.size();
  std::string v = "{";
  bool group = false;
  // Starts at the "[" that ReadAssign stopped on and keeps only bracket groups: "[1,2] , [3] }"
  // gives "{[1,2][3]}". Outside groups, everything except "}" and "//" comments is dropped; a "}"
  // inside a group does not end the table.
  std::size_t i = pos;
  while (i < len) {
    char c = text[i];
    if (!group && c == '}') {
      ++i;
      break;
    }
    if (!group && c == '/' && i + 1 < len && text[i + 1] == '/') {
      std::size_t lf = text.find('\n', i);
      i = lf == std::string::npos ? len : lf + 1;
      continue;
    }
    if (c == '[') group = true;
    if (group) v += c;
    if (c == ']') group = false;
    ++i;
  }
  v += '}';
  pos = static_cast<Pos>(i);
  return v;
}

int OConfig::Parse() {
  // prefix is the open blocks' path with a trailing dot, such as "a.b.".
  Pos pos = 0;
  std::string prefix;
  // Ends the parse at the item that starts at `from`: it and all after it
  // are lost.
  auto fail = [this](std::size_t from) {
    failed = true;
    unread = text.size() - from;
    return 1;
  };
  for (;;) {
    if (AtEnd(pos)) break;
    const Pos start = SkipBlanks(pos);
    std::string name = ReadName(pos);
    if (AtEnd(pos) && !name.empty()) {
      // A closing brace that ends the text still closes its block.
      return fail(name == "}" && !prefix.empty() ? text.size() : start);
    }
    if (name.empty()) {
      // "=" where a name is due: the rest of the text is not read.
      if (!AtEnd(start) && text[start] == '=') unread = text.size() - start;
      break;
    }
    if (name == "}") {
      if (prefix.empty()) return fail(start);
      // Drop the last component (a block named "a.b" leaves "a." behind).
      std::size_t dot = prefix.size() >= 2 ? prefix.rfind('.', prefix.size() - 2) : std::string::npos;
      prefix.resize(dot == std::string::npos ? 0 : dot + 1);
      continue;
    }
    AssignKind kind = ReadAssign(pos);
    if (kind == NoAssign || AtEnd(pos) || prefix.size() + name.size() > kMaxKey) return fail(start);
    std::string value;
    if (kind == Block) {
      // A block name may itself contain dots; blockPaths gets the path without the trailing dot.
      prefix += name;
      blockPaths.push_back(prefix);
      prefix += '.';
      continue;
    }
    if (kind == Table) {
      value = ReadTable(pos);
      if (AtEnd(pos)) return fail(start);
    } else {
      value = ReadValue(pos);
    }
    std::string key = prefix + name;
    // valueKeys keeps every occurrence of a key; values keeps the last one.
    valueKeys.push_back(key);
    values.insert_or_assign(std::move(key), std::move(value));
  }
  failed = false;
  return 0;
}

// ---- writing ---------------------------------------------------------------

bool OConfig::IsWritableKey(std::string_view key) {
  if (key.size() > kMaxKey) return false;  // would not read back
  std::size_t start = 0;
  for (bool first = true;; first = false) {
    std::size_t dot = key.find('.', start);
    std::string_view part = key.substr(start, dot == std::string_view::npos ? key.npos : dot - start);
    // An empty part comes from a leading, trailing or doubled dot; a part starting with "}" would
    // read as a closing, and one starting with "//" as a comment.
    if (part.empty() || part[0] == '}' || part.starts_with("//")) return false;
    // After a block opening, a leading "[" would be read as a table.
    if (!first && part[0] == '[') return false;
    for (char c : part)
      if (IsBlank(c) || c == '=') return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

bool OConfig::IsWritableValue(std::string_view value) {
  if (value.empty()) return true;  // SaveText writes it before a closing
  // A value with no blank or "}" and no opening "[", quote, "{" or "/" reads back as itself as a
  // bare value.
  bool plain = value[0] != '[' && value[0] != '"' && value[0] != '{' && value[0] != '/';
  for (char c : value)
    if (IsBlank(c) || c == '}') plain = false;
  if (plain) return true;
  // Anything else must read back as itself.
  OConfig probe;
  std::string line = "k=";
  line += value;
  line += '\n';
  if (probe.LoadString(line) != 0 || probe.values.size() != 1) return false;
  return probe.values.begin()->second == value;
}

std::string OConfig::SaveText() {
  std::string out;
  std::vector<std::string_view> prev;  // components of the last entry written
  auto close_to = [&](std::size_t depth) {
    while (prev.size() > depth) {
      prev.pop_back();
      out.append(prev.size(), '\t');
      out += "}\n";
    }
  };
  // A top-level empty value reads back only as the very last line, so only
  // one of them can be kept; it is written at the end.
  const std::string* lastTopEmpty = nullptr;
  std::vector<std::string_view> comps;
  // values is sorted, so all keys under one block path are adjacent and each block is opened once.
  for (const auto& [key, value] : values) {
    if (!IsWritableKey(key) || !IsWritableValue(value)) continue;
    comps.clear();
    std::string_view rest = key;
    for (std::size_t dot; (dot = rest.find('.')) != rest.npos; rest.remove_prefix(dot + 1))
      comps.push_back(rest.substr(0, dot));
    if (comps.empty() && value.empty()) {
      lastTopEmpty = &key;
      continue;
    }
    std::size_t common = 0;
    while (common < prev.size() && common < comps.size() && prev[common] == comps[common]) ++common;
    close_to(common);
    for (std::size_t d = common; d < comps.size(); ++d) {
      out.append(d, '\t');
      out += comps[d];
      out += " = {\n";
      prev.push_back(comps[d]);
    }
    out.append(comps.size(), '\t');
    out += rest;
    out += '=';
    out += value;
    out += '\n';
    // An empty value reads back empty only when a closing follows it.
    if (value.empty()) close_to(comps.size() - 1);
  }
  close_to(0);
  if (lastTopEmpty) {
    out += *lastTopEmpty;
    out += "=\n";
  }
  failed = false;
  return out;
}

int OConfig::SaveFile(const char* path) {
  // SaveText clears `failed`; restoring it means that here only a failed write changes it.
  const bool wasFailed = failed;
  std::string data = SaveText();
  failed = wasFailed;
  if (!path || !plat::ReplaceFile(path, data)) {
    failed = true;
    return 1;
  }
  return 0;
}
