/*
 * Checks the channel that reports the progress of a long task to a wxWidgets event handler as one
 * start event, an update for each step and one end event. A plain channel queues its events until
 * the loop is pumped, a yielding one has them handled before the call returns, and one without a
 * target only keeps its state. Most tests put the channel in an inner block, since its destruction
 * posts the end event, and pump afterwards. The error, code, message and flag set along the way
 * travel with the end event.
 */
#include "app/core/progress_channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "app/app_test_support.h"

namespace {

using kind = progress_record;

TEST(progress_channel, posts_start_updates_and_end_in_order) {
  // The handler is declared outside the block so that it outlives both the channel and the events
  // still queued for it.
  recording_handler h;
  {
    wxAsyncProgress p(&h, ID_PROGRESS_SAVE, false);
    p.set_total(4);
    p.step("one");
    p.step("two");
    // Setting the error, its code or a message posts nothing by itself. Start, two updates and end
    // make the four records, and these values first show in the last one.
    p.set_error_code(3);
    p.set_error();
    p.set_message("bad");
    EXPECT_TRUE(h.records.empty());  // queued, not handled yet
  }
  pump();
  ASSERT_EQ(h.records.size(), 4u);
  EXPECT_EQ(h.records[0].kind, kind::start);
  EXPECT_EQ(h.records[1].kind, kind::update);
  EXPECT_FLOAT_EQ(h.records[1].percent, 25.0f);
  EXPECT_EQ(h.records[1].done, 1);
  EXPECT_EQ(h.records[1].total, 4);
  EXPECT_EQ(h.records[1].message, "one");
  EXPECT_FLOAT_EQ(h.records[2].percent, 50.0f);
  EXPECT_EQ(h.records[2].message, "two");
  EXPECT_EQ(h.records[3].kind, kind::end);
  EXPECT_TRUE(h.records[3].error);
  EXPECT_EQ(h.records[3].error_code, 3);
  EXPECT_EQ(h.records[3].message, "bad");
  EXPECT_FALSE(h.records[3].flag);
  for (const progress_record& r : h.records) EXPECT_EQ(r.id, ID_PROGRESS_SAVE);
}

TEST(progress_channel, null_target_records_state_and_posts_nothing) {
  recording_handler h;
  {
    wxAsyncProgress p(nullptr, ID_PROGRESS_OPEN, true);
    p.set_total(2);
    p.step("x");
    p.set_flag();
    p.finish();
    // Without a target the counting still works: one step gives a done count of 1 and keeps its
    // text as the message.
    EXPECT_EQ(p.get_done(), 1);
    EXPECT_TRUE(p.get_flag());
    EXPECT_TRUE(p.is_finished());
    EXPECT_EQ(p.get_message(), "x");
  }
  pump();
  EXPECT_TRUE(h.records.empty());
}

TEST(progress_channel, end_is_posted_without_finish_and_carries_the_flag) {
  recording_handler h;
  {
    wxAsyncProgress p(&h, ID_PROGRESS_SAVE, false);
    p.set_message("last stage");
    p.set_flag();
  }
  pump();
  // Only start and end arrive, because neither set_message nor set_flag posts an update.
  ASSERT_EQ(h.records.size(), 2u);
  EXPECT_EQ(h.records[1].kind, kind::end);
  EXPECT_FALSE(h.records[1].error);
  EXPECT_EQ(h.records[1].message, "last stage");
  EXPECT_TRUE(h.records[1].flag);
}

TEST(progress_channel, percent_is_not_guarded_but_the_gauge_value_is) {
  wxAsyncProgress p(nullptr, 1, false);
  EXPECT_FALSE(std::isfinite(p.get_percent()));  // 0 / 0
  p.set_done(3);
  EXPECT_FALSE(std::isfinite(p.get_percent()));  // 3 / 0
  p.set_total(4);
  p.set_done(6);
  // 6 of 4 gives 150, so get_percent does not clamp and its callers have to expect values above
  // 100.
  EXPECT_FLOAT_EQ(p.get_percent(), 150.0f);
  // Counts are read as unsigned 32-bit numbers.
  p.set_done(-1);
  // Read as unsigned, -1 is 4294967295, and 4294967295 / 4 * 100 is about 1.07e11.
  EXPECT_GT(p.get_percent(), 1e9f);

  wxAsyncProgressUpdateEvt e(1);
  e.percent = 150.0f;
  EXPECT_EQ(e.gauge_value(), 100);
}

struct gauge_case {
  double percent;
  int gauge;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure output; otherwise it
// would print the struct as raw bytes.
void PrintTo(const gauge_case& c, std::ostream* os) { *os << c.percent; }

class percent_to_gauge_test : public ::testing::TestWithParam<gauge_case> {};

// Fractions are cut off, so 49.9 gives 49, and 150 is held at 100. Values beyond the range of a
// 32-bit int, such as 3e9, give 0 rather than 100, as do infinities and NaN.
TEST_P(percent_to_gauge_test, clamps_and_rejects_non_finite) {
  EXPECT_EQ(percent_to_gauge(GetParam().percent), GetParam().gauge) << GetParam().percent;
}

// The cases are named by index because test names may hold only letters, digits and underscores,
// which a value like -0.5 breaks.
INSTANTIATE_TEST_SUITE_P(
    cases, percent_to_gauge_test,
    ::testing::Values(gauge_case{std::numeric_limits<double>::quiet_NaN(), 0},
                      gauge_case{std::numeric_limits<double>::infinity(), 0},
                      gauge_case{-std::numeric_limits<double>::infinity(), 0}, gauge_case{-5, 0},
                      gauge_case{-0.5, 0}, gauge_case{0, 0}, gauge_case{49.9, 49}, gauge_case{100, 100},
                      gauge_case{150, 100}, gauge_case{3e9, 0}, gauge_case{1e30, 0}),
    [](const ::testing::TestParamInfo<gauge_case>& i) { return "case" + std::to_string(i.index); });

TEST(progress_channel, yielding_channel_delivers_its_events_before_notify_returns) {
  recording_handler h;
  wxAsyncProgress p(&h, ID_PROGRESS_TEXTURES, true);
  p.set_total(2);
  p.step("a");
  // Nothing pumps the loop here: start and the first update have already been handled when step
  // returns.
  ASSERT_EQ(h.records.size(), 2u);
  EXPECT_EQ(h.records[0].kind, kind::start);
  EXPECT_EQ(h.records[1].message, "a");
  p.step("b");
  ASSERT_EQ(h.records.size(), 3u);
  EXPECT_EQ(h.records[2].done, 2);
}

TEST(progress_channel, events_from_a_worker_thread_arrive_in_order_and_finished_is_published_last) {
  recording_handler h;
  auto* p = new wxAsyncProgress(&h, ID_PROGRESS_IMPORT, false);
  // The outcome is set before finish, so whoever sees is_finished return true can read the error,
  // code and message at once.
  std::thread worker([p] {
    p->set_total(100);
    for (int i = 0; i < 100; ++i) p->step("stage " + std::to_string(i));
    p->set_error_code(7);
    p->set_error();
    p->set_message("failed");
    p->finish();
  });
  // The creator of an import channel polls, then reads the outcome.
  ASSERT_TRUE(pump_until([&] { return p->is_finished(); }));
  EXPECT_TRUE(p->has_error());
  EXPECT_EQ(p->get_error_code(), 7);
  EXPECT_EQ(p->get_message(), "failed");
  // A std::thread that is destroyed while still joinable ends the process, so the join is needed
  // even though the channel reads finished.
  worker.join();
  delete p;
  ASSERT_TRUE(pump_until([&] { return h.ended(); }));
  // Start, 100 updates and end make 102 records, so the update for step i sits at index i + 1.
  ASSERT_EQ(h.records.size(), 102u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(h.records[static_cast<std::size_t>(i) + 1].done, i + 1);
  EXPECT_EQ(h.last().error_code, 7);
}

TEST(progress_channel, events_survive_being_copied_by_the_queue) {
  wxAsyncProgressEndEvt e(ID_PROGRESS_OPEN);
  e.error = true;
  e.error_code = 2;
  e.flag = true;
  e.set_message("File Signature is not HBX");
  // wxWidgets clones an event that is posted by reference, so a field the clone missed would be
  // lost on the way to the handler.
  std::unique_ptr<wxEvent> copy(e.Clone());
  auto& c = static_cast<wxAsyncProgressEndEvt&>(*copy);
  EXPECT_EQ(c.GetEventType(), PROGRESS_END);
  EXPECT_EQ(c.GetId(), ID_PROGRESS_OPEN);
  EXPECT_EQ(c.get_message(), "File Signature is not HBX");
  EXPECT_TRUE(c.error && c.flag);
  EXPECT_EQ(c.error_code, 2);
  // The category lets a loop that yields for thread events alone still deliver these.
  EXPECT_EQ(c.GetEventCategory(), wxEVT_CATEGORY_THREAD);
  // Allocated in the order start, end, update.
  EXPECT_LT(static_cast<wxEventType>(PROGRESS_START), static_cast<wxEventType>(PROGRESS_END));
  EXPECT_LT(static_cast<wxEventType>(PROGRESS_END), static_cast<wxEventType>(PROGRESS_UPDATE));
}

}  // namespace
