/*
 * Checks that run_in_ranges covers every item once with half-open ranges, possibly on several
 * threads, and what happens when the callback throws. The callbacks record into vectors that the
 * calling thread reads only after the call has returned.
 */
#include "model/parallel_ranges.h"

#include <gtest/gtest.h>

#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(run_in_ranges, EveryItemOnceInRangesOfAtLeastTheMinimum) {
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 1},     {1, 1},          {7, 1},          {7, 100},
                                                       {65535, 65536}, {65536 * 3 + 5, 65536}, {1000000, 1}, {1000003, 4096}};
  for (const auto& [count, minimum] : cases) {
    std::vector<int> seen(count, 0);
    std::mutex m;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    run_in_ranges(count, minimum, [&](std::size_t first, std::size_t last) {
      // No lock is needed here, because ranges do not overlap and each element has one writer. The
      // list of ranges grows, so it does need one.
      for (std::size_t i = first; i < last; ++i) ++seen[i];
      std::lock_guard<std::mutex> lock(m);
      ranges.emplace_back(first, last);
    });
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(seen[i], 1) << "item " << i << " of " << count;
    EXPECT_LE(ranges.size(), 8u) << count;
    for (const auto& [first, last] : ranges) {
      EXPECT_LT(first, last) << count;  // no empty range is handed out
      // Only the range that ends at count may be short: 7 items with a minimum of 100 leave just
      // 0..7.
      if (last != count) {
        EXPECT_GE(last - first, minimum) << count;
      }
    }
  }
}

TEST(run_in_ranges, AFailingRangeIsRunAgainHereAndItsFailureReachesTheCaller) {
  // The first try of every range on another thread fails; each is then run
  // again on the calling thread and succeeds.
  const std::size_t count = 8 * 1000;
  std::vector<int> tries(count, 0), seen(count, 0);
  const std::thread::id caller = std::this_thread::get_id();
  run_in_ranges(count, 1000, [&](std::size_t first, std::size_t last) {
    // Throws before anything is counted, so the second run does not count items twice.
    if (std::this_thread::get_id() != caller && tries[first]++ == 0) throw std::bad_alloc();
    for (std::size_t i = first; i < last; ++i) ++seen[i];
  });
  for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(seen[i], 1) << "item " << i;
  // On the calling thread a failure is the caller's.
  EXPECT_THROW(run_in_ranges(count, 1000, [&](std::size_t first, std::size_t) {
                 if (first == 0) throw std::bad_alloc();
               }),
               std::bad_alloc);
}

}  // namespace
