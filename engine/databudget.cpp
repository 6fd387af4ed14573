/*
 * Keeps each picture file's byte count at the largest size recorded for it, plus a running total
 * that Fits checks against one limit. FolderBudget is the single instance for the program, and
 * BudgetName gives the key each file counts under.
 */
#include "engine/databudget.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// Rounds up to whole mebibytes: 1 byte gives "1 MiB", and 1048577 bytes gives "2 MiB".
std::string MiB(std::int64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB"; }

}  // namespace

std::int64_t DataBudget::Others(const std::string& file) const {
  const auto it = files_.find(file);
  return held_ - (it == files_.end() ? 0 : it->second);
}

// A file read again counts at the larger of its old and new sizes. With 10 MiB recorded and 6 MiB
// asked, 10 MiB still counts, so a smaller re-read always fits whenever the old state did.
bool DataBudget::Fits(const std::string& file, std::int64_t bytes) const {
  const auto it = files_.find(file);
  const std::int64_t before = it == files_.end() ? 0 : it->second;
  return Others(file) + std::max(before, bytes) <= limit_;
}

void DataBudget::Record(const std::string& file, std::int64_t bytes) {
  std::int64_t& kept = files_[file];
  if (bytes <= kept) return;
  held_ += bytes - kept;
  kept = bytes;
}

std::string DataBudget::Refusal(const std::string& file, std::int64_t bytes) const {
  return "with it the data folder's pictures would hold " + MiB(Others(file) + bytes) + ", more than the " +
         MiB(limit_) + " the game allows them";
}

DataBudget& FolderBudget() {
  static DataBudget budget;
  return budget;
}

std::string BudgetName(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
  return ec || real.empty() ? path : real.string();
}
