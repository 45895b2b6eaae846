#include "driver/totals_text.h"

#include <vector>

#include "driver/unattended_texts.h"

namespace campofix::driver {
namespace {

std::string field_total(const repair::FieldTotal& field) {
  return field.type == 'M' ? std::to_string(field.filled) + std::string(texts::kMemos) : field.sum;
}

// The totals of every copy of `name` in `totals`, ", " between.
std::string copies_of(const repair::ControlTotals& totals, const std::string& name) {
  std::string out;
  for (const repair::FieldTotal& field : totals.fields) {
    if (field.name == name) out += (out.empty() ? "" : ", ") + field_total(field);
  }
  return out;
}

}  // namespace

std::string totals_text(const repair::ControlTotals& before, const repair::ControlTotals* after) {
  const repair::ControlTotals& counted = after != nullptr ? *after : before;
  std::string out = std::string(texts::kControlTotals) + std::string(texts::kRecords) +
                    std::to_string(counted.records) + std::string(texts::kDeleted) +
                    std::to_string(counted.deleted);
  std::vector<std::string> named;
  for (const repair::FieldTotal& field : counted.fields) {
    bool seen = false;
    for (const std::string& name : named) seen = seen || name == field.name;
    if (seen) continue;
    named.push_back(field.name);
    out += "; " + field.name + " ";
    if (after == nullptr) {
      out += copies_of(before, field.name);
      continue;
    }
    bool duplicated = false;
    for (const repair::FieldTotal& copy : before.fields) {
      duplicated = duplicated || (copy.duplicated && copy.name == field.name);
    }
    if (duplicated) {
      out += std::string(texts::kBefore).substr(1) + copies_of(before, field.name) +
             std::string(texts::kAfter);
    }
    out += field_total(field);
  }
  return out;
}

}  // namespace campofix::driver
