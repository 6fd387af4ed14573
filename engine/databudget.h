// One memory budget over what the data folder's pictures decode to: the
// pixels and masks of every sprite file and picture file the game reads and
// the frame records that point into them. Each file counts once, at the most
// one read of it held, however often it is read again (a dialog that loads
// its digits at every opening adds nothing) and by whatever name (BudgetName).
// A reader asks before it allocates, so a file that would pass the budget is
// refused while the memory is still free, with the file named.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class DataBudget {
 public:
  // The default data set holds about 12 MiB; ten times that leaves room
  // for larger pictures and keeps the whole game (about 100 MB without its
  // pictures) well under 400 MB.
  static constexpr std::int64_t kDefaultLimit = std::int64_t{128} << 20;

  explicit DataBudget(std::int64_t limit = kDefaultLimit) : limit_(limit) {}

  // Whether the file, holding `bytes`, fits beside the other files.
  bool Fits(const std::string& file, std::int64_t bytes) const;
  // The file was read whole and holds `bytes`.
  void Record(const std::string& file, std::int64_t bytes);
  // Forgets every file: a data folder taken anew.
  void Clear() {
    files_.clear();
    held_ = 0;
  }
  // Why a file holding `bytes` does not fit, for messages.
  std::string Refusal(const std::string& file, std::int64_t bytes) const;

  std::int64_t Held() const { return held_; }
  std::int64_t Limit() const { return limit_; }

 private:
  std::int64_t Others(const std::string& file) const;

  std::int64_t limit_;
  std::int64_t held_ = 0;
  std::map<std::string, std::int64_t> files_;
};

// What a width x height picture holds in a pixel section of its own: rows
// padded to 4 bytes and one spare row, as DibSection::Create lays it out.
constexpr std::int64_t SectionBytes(std::int64_t width, std::int64_t height) {
  return (width * 24 + 31) / 32 * 4 * (height + 1);
}

// The program's budget, which every sprite and picture file read counts
// against.
DataBudget& FolderBudget();

// The name a file counts under: its real path, so that one file read as
// "clp/num.clp" by a screen and by its real path for the help counts once.
// A path that cannot be resolved counts as written.
std::string BudgetName(const std::string& path);
