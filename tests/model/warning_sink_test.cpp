// Warning sinks keep a bounded number of warnings: a reader stuck on bad
// input must not fill the memory with them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/warning_sink.h"

// Checks the two sinks by what they hand on. collecting_warning_sink keeps the first texts up to
// its limit and turns the rest into one closing count line, and capped_warning_sink forwards to
// another sink under the same rule. With a limit of 3 and ten warnings, items() gives w0 to w2
// plus a line for the 7 left out, so 4 entries. The capped sink sends its count line when it
// finishes.
TEST(WarningSink, CollectingSinkKeepsItsLimitAndEndsWithTheCount) {
  collecting_warning_sink sink(3);
  for (int i = 0; i < 10; ++i) sink.warn("w" + std::to_string(i));
  std::vector<std::string> items = sink.items();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0], "w0");
  EXPECT_EQ(items[2], "w2");
  EXPECT_EQ(items.back(), "... and 7 more warnings.");
  EXPECT_EQ(sink.left_out(), 7u);
}

TEST(WarningSink, CollectingSinkUnderItsLimitAddsNoCount) {
  collecting_warning_sink sink(3);
  sink.warn("a");
  sink.warn("b");
  // The third warning fills the sink exactly; a count line would need a fourth.
  sink.warn("c");
  EXPECT_EQ(sink.items(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(sink.left_out(), 0u);
}

TEST(WarningSink, DefaultSinkStaysBoundedUnderAFlood) {
  collecting_warning_sink sink;
  const std::string text(200, 'x');
  for (int i = 0; i < 1000000; ++i) sink.warn(text);
  std::vector<std::string> items = sink.items();
  EXPECT_EQ(items.size(), collecting_warning_sink::default_limit + 1);
  EXPECT_EQ(items.back(), "... and " + std::to_string(1000000 - collecting_warning_sink::default_limit) +
                              " more warnings.");
}

TEST(WarningSink, CappedSinkPassesOnTheFirstAndCountsTheRestOnce) {
  collecting_warning_sink target;
  {
    capped_warning_sink capped(&target, 2, "repairs");
    for (int i = 0; i < 5; ++i) capped.warn("r" + std::to_string(i));
    capped.finish();
    capped.finish();  // a second finish adds nothing
  }
  EXPECT_EQ(target.items(), (std::vector<std::string>{"r0", "r1", "... and 3 more repairs."}));

  collecting_warning_sink later;
  {
    capped_warning_sink capped(&later, 1);
    capped.warn("a");
    capped.warn("b");
  }  // the destructor finishes
  EXPECT_EQ(later.items(), (std::vector<std::string>{"a", "... and 1 more warnings."}));

  // A null target is allowed: there is no result to compare, so the check is that warn() and
  // finish() return normally.
  capped_warning_sink nowhere(nullptr, 1);
  nowhere.warn("dropped");
  nowhere.finish();
}
