#include "platform/table/size_fit.h"

#include <gtest/gtest.h>

namespace campofix::platform {
namespace {

TEST(DamagedRecordsTest, KeepsTheFirstRunsAndCountsEveryRecord) {
  DamagedRecords records;
  for (const std::uint64_t record : {3, 4, 5, 9}) records.add(record);
  EXPECT_EQ(records.count, 4u);
  EXPECT_EQ(records.runs, (std::vector<RecordRun>{{3, 5}, {9, 9}}));
  EXPECT_TRUE(records.all_kept());

  DamagedRecords scattered;
  for (std::uint64_t record = 2; record <= 60; record += 2) scattered.add(record);
  EXPECT_EQ(scattered.count, 30u);
  ASSERT_EQ(scattered.runs.size(), DamagedRecords::kRunsKept);
  EXPECT_EQ(scattered.runs.back(), (RecordRun{20, 20}));
  EXPECT_FALSE(scattered.all_kept());
}

// Records found past the header's count join those before them once a record with a good
// flag shows they are records: a run that goes on across the two is one run.
TEST(DamagedRecordsTest, LaterRecordsJoinTheRunTheyContinue) {
  DamagedRecords before;
  before.add(7);
  before.add(8);
  DamagedRecords later;
  for (const std::uint64_t record : {9, 10, 12}) later.add(record);
  before.add(later);
  EXPECT_EQ(before.count, 5u);
  EXPECT_EQ(before.runs, (std::vector<RecordRun>{{7, 10}, {12, 12}}));

  DamagedRecords full;
  for (std::uint64_t record = 1; record <= 20; record += 2) full.add(record);
  DamagedRecords more;
  more.add(20);
  more.add(30);
  full.add(more);
  EXPECT_EQ(full.count, 12u);
  EXPECT_EQ(full.runs.back(), (RecordRun{19, 20}));
  EXPECT_FALSE(full.all_kept());
}

}  // namespace
}  // namespace campofix::platform
