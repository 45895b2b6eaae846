/*
 * Builds the line by comparing texts, not numbers: the totals of a name's copies are joined into
 * one string for each side, and differing strings count as a total that moved. The walk follows
 * the fields of the later totals, or of the only ones given, so these set which names appear and
 * in what order. Names match by exact spelling.
 */
#include "driver/totals_text.h"

#include <vector>

#include "driver/unattended_texts.h"

namespace campofix::driver {
namespace {

// A memo field's total is how many are filled, so 18 gives "18 memos"; other types already carry
// their sum as text.
std::string field_total(const repair::FieldTotal& field) {
  return field.type == 'M' ? std::to_string(field.filled) + std::string(unattended_texts::kMemos)
                           : field.sum;
}

// The totals of every copy of `name` in `totals`, ", " between.
std::string copies_of(const repair::ControlTotals& totals, const std::string& name) {
  // Stays empty when no field has the name, which totals_text reads as a field that was not there
  // before.
  std::string out;
  for (const repair::FieldTotal& field : totals.fields) {
    if (field.name == name) out += (out.empty() ? "" : ", ") + field_total(field);
  }
  return out;
}

bool duplicated_in(const repair::ControlTotals& totals, const std::string& name) {
  for (const repair::FieldTotal& field : totals.fields) {
    if (field.duplicated && field.name == name) return true;
  }
  return false;
}

// "300", or where the count moved "antes 301, depois 300".
std::string count_text(std::uint64_t before, std::uint64_t after) {
  if (before == after) return std::to_string(after);
  // substr(1) drops the leading space of kBefore, as the text in front already ends in one.
  return std::string(unattended_texts::kBefore).substr(1) + std::to_string(before) +
         std::string(unattended_texts::kAfter) + std::to_string(after);
}

}  // namespace

std::string totals_text(const repair::ControlTotals& before, const repair::ControlTotals* after) {
  const repair::ControlTotals& counted = after != nullptr ? *after : before;
  std::string out =
      std::string(unattended_texts::kControlTotals) + std::string(unattended_texts::kRecords) +
      count_text(before.records, counted.records) + std::string(unattended_texts::kDeleted) +
      count_text(before.deleted, counted.deleted);
  std::vector<std::string> named;
  for (const repair::FieldTotal& field : counted.fields) {
    bool seen = false;
    // A duplicated name is told once, at its first copy, since copies_of gathers the others.
    for (const std::string& name : named) seen = seen || name == field.name;
    if (seen) continue;
    named.push_back(field.name);
    out += "; " + field.name + " ";
    const std::string was = copies_of(before, field.name);
    const std::string is = copies_of(counted, field.name);
    if (after == nullptr || was.empty()) {
      out += is;
      continue;
    }
    // A duplicated name on either side, or a total that moved: both are told.
    if (duplicated_in(before, field.name) || duplicated_in(counted, field.name) || was != is) {
      out += std::string(unattended_texts::kBefore).substr(1) + was +
             std::string(unattended_texts::kAfter);
    }
    out += is;
  }
  return out;
}

}  // namespace campofix::driver
