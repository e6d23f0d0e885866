// The list bookkeeping behind every list control, on a recording fake in
// place of the widgets: what each operation leaves in the list, which
// element is shown, what the windows around are told and what is enabled.
#include "editors/logic/array_core.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/records.h"

namespace {

// Plays the widgets: an item editor holding one T, the choice's entries and
// selection, the count, the enabled state and a log of what was sent.
template <typename T>
class recording_list : public array_core<T> {
 public:
  explicit recording_list(bool resizeable = true) : array_core<T>(resizeable) {}

  T item{};  // what the item editor shows (tests type into it)
  std::vector<std::string> entries;
  int count = 0;
  int selection = -1;
  bool enabled = false;
  std::vector<std::string> log;
  std::vector<std::vector<int>> item_selects;
  // Counts the refills of the choice, so a test can tell "refilled with the same entries" from
  // "left alone".
  int entry_fills = 0;
  // Runs while an event is being "handled up the window chain".
  std::function<void(list_event, int)> on_event;

  using array_core<T>::size;

  // Joins the log with single spaces; an empty string means that nothing was sent.
  std::string events() const {
    std::string s;
    for (const auto& e : log) s += (s.empty() ? "" : " ") + e;
    return s;
  }

 protected:
  T get_item() override {
    // A rule for the core: it may read or write the item editor only while an element is shown.
    // Breaking it fails whichever test is running.
    EXPECT_GE(this->current_or_none(), 0) << "get_item without a shown element";
    return item;
  }
  void set_item(const T& v) override {
    EXPECT_GE(this->current_or_none(), 0) << "set_item without a shown element";
    item = v;
  }
  void enable_controls() override { enabled = true; }
  void disable_controls() override { enabled = false; }
  void show_entries(const std::vector<std::string>& labels, int n, int sel) override {
    ++entry_fills;
    // Labels come either one per element or not at all. Without them the entries are numbered from
    // 1, so three elements read "1", "2", "3" while their indices are 0 to 2.
    if (static_cast<int>(labels.size()) == n) {
      entries = labels;
    } else {
      EXPECT_TRUE(labels.empty());
      entries.clear();
      for (int i = 0; i < n; ++i) entries.push_back(std::to_string(i + 1));
    }
    count = n;
    // The selection must fit the new entries; for an empty list that leaves only -1.
    EXPECT_GE(sel, -1);
    EXPECT_LT(sel, n);
    selection = sel;
  }
  void show_selection(int i) override {
    EXPECT_GE(i, -1);
    // Entries shown and elements stored may differ while an operation is under way, for example
    // when an element has been added but the choice is not yet refilled. The larger of the two is
    // the limit.
    EXPECT_LT(i, count > this->size() ? count : this->size());
    selection = i;
  }
  void select_in_item(std::vector<int> path) override { item_selects.push_back(path); }
  void send(list_event e, int value) override {
    switch (e) {
      case list_event::selection_changed: log.push_back("SEL"); break;
      case list_event::item_added: log.push_back("ADDED(" + std::to_string(value) + ")"); break;
      case list_event::item_copied: log.push_back("COPIED(" + std::to_string(value) + ")"); break;
      case list_event::item_deleted: log.push_back("DELETED(" + std::to_string(value) + ")"); break;
    }
    // Runs inside the sending call, after the event is logged, so the hook sees the list exactly
    // as a window handling the event would. An unset std::function throws when called, hence the
    // test.
    if (on_event) on_event(e, value);
  }
};

using strings = std::vector<std::string>;

// A list of `n` elements "e0".."e(n-1)" showing element `shown`.
void load(recording_list<std::string>& list, int n, int shown) {
  strings v;
  for (int i = 0; i < n; ++i) v.push_back("e" + std::to_string(i));
  list.set_value(v);
  // A fresh list shows element 0 after a load, or none if the load was empty. Asking for -1 on a
  // filled list therefore needs a deselect.
  if (shown != list.current) list.set_index(shown);
  // Selecting sends an event of its own, which must not count towards the operation under test.
  list.log.clear();
}

// ---------------------------------------------------------------------------
// New, Copy and Delete.

struct operation_case {
  const char* name;
  int size;          // elements before
  int shown;         // element shown before (-1: none)
  const char* edit;  // typed into the item editor first (nullptr: nothing)
  char action;       // 'n' New, 'c' Copy, 'd' Delete
  // Expected afterwards:
  const char* events;
  strings list;
  int current;
  bool enabled;
};

// Events are listed in the order sent, with the new index in parentheses for New and Copy.
// Deleting sends SEL only when the index has to move: removing the last of three takes it from 2
// to 1, while removing the middle one leaves it at 1. With nothing shown in a filled list, Delete
// removes nothing but still sends DELETED(0).
const operation_case operation_cases[] = {
    {"new_on_empty", 0, -1, nullptr, 'n', "SEL ADDED(0)", {""}, 0, true},
    {"new_keeps_edit_of_shown", 3, 1, "edited", 'n', "SEL ADDED(3)", {"e0", "edited", "e2", ""}, 3, true},
    {"new_after_five", 5, 2, "x", 'n', "SEL ADDED(5)", {"e0", "e1", "x", "e3", "e4", ""}, 5, true},
    {"new_without_selection", 2, -1, "lost", 'n', "SEL ADDED(2)", {"e0", "e1", ""}, 2, true},
    {"copy_takes_edit", 3, 1, "edited", 'c', "SEL COPIED(3) ADDED(3)",
     {"e0", "edited", "e2", "edited"}, 3, true},
    {"copy_of_last", 2, 1, nullptr, 'c', "SEL COPIED(2) ADDED(2)", {"e0", "e1", "e1"}, 2, true},
    {"copy_on_empty_is_new", 0, -1, nullptr, 'c', "SEL ADDED(0)", {""}, 0, true},
    {"copy_without_selection_is_new", 2, -1, nullptr, 'c', "SEL ADDED(2)", {"e0", "e1", ""}, 2, true},
    {"delete_middle_drops_edit", 3, 1, "dropped", 'd', "DELETED(0)", {"e0", "e2"}, 1, true},
    {"delete_first", 3, 0, nullptr, 'd', "DELETED(0)", {"e1", "e2"}, 0, true},
    {"delete_last", 3, 2, nullptr, 'd', "SEL DELETED(0)", {"e0", "e1"}, 1, true},
    {"delete_only", 1, 0, nullptr, 'd', "DELETED(0)", {}, -1, false},
    {"delete_on_empty", 0, -1, nullptr, 'd', "", {}, -1, false},
    {"delete_without_selection", 3, -1, nullptr, 'd', "DELETED(0)", {"e0", "e1", "e2"}, -1, false},
};

class list_operations : public ::testing::TestWithParam<operation_case> {};

TEST_P(list_operations, leave_list_selection_and_enabling_as_expected) {
  const operation_case& c = GetParam();
  recording_list<std::string> list;
  load(list, c.size, c.shown);
  // Typed text sits in the item editor only. The list does not have it until the core fetches it,
  // which New and Copy must do and Delete must not.
  if (c.edit) list.item = c.edit;
  // Taken after loading, which fills the choice too.
  const int fills_before = list.entry_fills;
  switch (c.action) {
    case 'n': list.add_item(); break;
    case 'c': list.copy_item(); break;
    case 'd': list.delete_item(); break;
  }
  EXPECT_EQ(list.events(), c.events);
  EXPECT_EQ(list.data, c.list);
  EXPECT_EQ(list.current, c.current);
  EXPECT_EQ(list.enabled, c.enabled);
  // Deleting from an empty list is the one row without events. It has to leave the choice alone as
  // well.
  if (std::string(c.events).empty()) {
    EXPECT_EQ(list.entry_fills, fills_before) << "nothing happened, nothing shown";
    return;
  }
  EXPECT_EQ(list.count, static_cast<int>(c.list.size()));
  EXPECT_EQ(list.entries.size(), c.list.size());
  EXPECT_EQ(list.selection, c.current);
  if (c.current >= 0) {
    EXPECT_EQ(list.item, c.list[c.current]) << "item editor shows the element";
  }
}

// Names each case after its row, so a failure points straight at the table.
INSTANTIATE_TEST_SUITE_P(table, list_operations, ::testing::ValuesIn(operation_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(list_operations, new_after_empty_load_left_a_stale_index_starts_at_zero) {
  recording_list<std::string> list;
  load(list, 5, 4);
  list.set_value({});
  // The index outlives the elements it pointed to. New must drop it, or the selection would start
  // from a place that no longer exists.
  EXPECT_EQ(list.current, 4);
  list.item = "old editor text";
  list.add_item();
  EXPECT_EQ(list.data, strings{""});
  EXPECT_EQ(list.current, 0);
  // The old text must reach neither the new element nor the editor.
  EXPECT_EQ(list.item, "");
  EXPECT_EQ(list.events(), "SEL ADDED(0)");
}

// Checked type by type because the defaults are not all zeros. A turret's subobjects start at -1,
// for instance, where 0 would already be the first index.
TEST(list_operations, new_elements_are_the_record_defaults) {
  recording_list<hfg_special> specials;
  specials.add_item();
  EXPECT_EQ(specials.data.at(0).properties, "$special=subsystem");

  recording_list<hfg_turret> turrets;
  turrets.add_item();
  EXPECT_EQ(turrets.data.at(0).base_subobject, -1);
  EXPECT_EQ(turrets.data.at(0).arm_subobject, -1);

  recording_list<hfg_eye_pos> eyes;
  eyes.add_item();
  EXPECT_EQ(eyes.data.at(0).parent_subobject, -1);
  EXPECT_TRUE(eyes.data.at(0).normal == make_vector(0, 0, 1));

  recording_list<hfg_glow_array> banks;
  banks.add_item();
  EXPECT_EQ(banks.data.at(0).parent_subobject, 0);

  recording_list<hfg_thrust_glow> glows;
  glows.add_item();
  EXPECT_TRUE(glows.data.at(0).normal == make_vector(0, 0, -1));

  recording_list<hfg_hardpoint> points;
  points.add_item();
  EXPECT_TRUE(points.data.at(0).normal == make_vector(0, 0, 1));

  recording_list<hfg_insig> insignia;
  insignia.add_item();
  const hfg_insig_generator& g = insignia.data.at(0).generator;
  EXPECT_TRUE(g.projection == make_vector(-1, 0, 0));
  EXPECT_TRUE(g.up == make_vector(0, 1, 0));
  EXPECT_FLOAT_EQ(g.length, 3.0f);
  EXPECT_FLOAT_EQ(g.back_off, 0.005f);
  EXPECT_EQ(g.subdivision, 128);
  EXPECT_FLOAT_EQ(g.merge_threshold, 0.9999f);

  recording_list<vector3d> vectors;
  // Text left in the editor from before: the new zero vector has to replace it, not be overwritten
  // by it.
  vectors.item = make_vector(7, 8, 9);
  vectors.add_item();
  EXPECT_TRUE(vectors.data.at(0) == make_vector(0, 0, 0));
  EXPECT_TRUE(vectors.item == make_vector(0, 0, 0));

  // Here an element is itself a list, and it starts out empty.
  recording_list<std::vector<hfg_hardpoint>> weapon_banks;
  weapon_banks.add_item();
  EXPECT_TRUE(weapon_banks.data.at(0).empty());

  recording_list<int> indices;
  indices.add_item();
  EXPECT_EQ(indices.data.at(0), 0);
}

// Labels read from a "model" that the windows around update when they
// handle the list event: they must not lag one edit behind.
strings label_model;
std::string model_label(int i) {
  // The list can be one element ahead of this model until the list event is handled, so an index
  // past the end gives an empty label instead of reading out of range.
  return i >= 0 && i < static_cast<int>(label_model.size()) ? label_model[i] : std::string();
}

TEST(list_operations, labels_from_the_model_follow_each_change_at_once) {
  recording_list<std::string> list;
  list.label_fn = model_label;
  list.on_event = [&](list_event e, int) {
    // get_value also stores the text being edited, so the model gets it too. Selection changes are
    // passed over because they alter no element.
    if (e != list_event::selection_changed) label_model = list.get_value();
  };
  label_model = {"alpha", "beta", "gamma"};
  list.set_value(label_model);
  EXPECT_EQ(list.entries, label_model);

  list.set_index(1);
  list.delete_item();
  // The labels have to be read after the DELETED event is handled. Read before it, the first two
  // would still be "alpha" and "beta".
  EXPECT_EQ(list.entries, (strings{"alpha", "gamma"}));

  list.add_item();
  EXPECT_EQ(list.entries, (strings{"alpha", "gamma", ""}));
  list.item = "delta";
  list.copy_item();
  // Copy stores the typed "delta" in the shown element before duplicating it, so both entries
  // carry it.
  EXPECT_EQ(list.entries, (strings{"alpha", "gamma", "delta", "delta"}));
}

// ---------------------------------------------------------------------------
// Loading and selecting.

TEST(list_loading, a_fresh_list_shows_nothing) {
  recording_list<std::string> list;
  EXPECT_TRUE(list.data.empty());
  EXPECT_EQ(list.current, -1);
  EXPECT_EQ(list.current_or_none(), -1);
  EXPECT_TRUE(list.get_value().empty());
}

TEST(list_loading, set_value_clamps_the_shown_element_and_tells_nobody) {
  recording_list<std::string> list;
  list.set_value({"a", "b", "c"});
  EXPECT_EQ(list.entries, (strings{"1", "2", "3"}));
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(list.current, 0);
  EXPECT_EQ(list.selection, 0);
  EXPECT_EQ(list.item, "a");
  EXPECT_TRUE(list.enabled);
  // Loading is not an edit, so the windows around hear nothing.
  EXPECT_EQ(list.events(), "");

  load(list, 5, 4);
  list.set_value({"x", "y"});
  // Index 4 does not fit two elements and is clamped to 1, the last.
  EXPECT_EQ(list.current, 1);
  EXPECT_EQ(list.item, "y");
  EXPECT_EQ(list.events(), "");
}

TEST(list_loading, an_empty_load_clears_the_choice_and_keeps_the_stale_index) {
  recording_list<std::string> list;
  load(list, 3, 2);
  list.set_value({});
  EXPECT_EQ(list.count, 0);
  EXPECT_TRUE(list.entries.empty());
  EXPECT_EQ(list.selection, -1);
  EXPECT_FALSE(list.enabled);
  EXPECT_EQ(list.current, 2);
  // The raw index may be stale; current_or_none checks it against the size. Code that reads an
  // element needs the checked one.
  EXPECT_EQ(list.current_or_none(), -1);
  EXPECT_TRUE(list.get_value().empty());
  list.on_select_next();
  list.on_select_previous();
  EXPECT_EQ(list.events(), "");

  list.set_value({"p", "q"});
  // The stale 2 is clamped to 1, not reset to 0, so the position carries over an empty load as far
  // as the new list allows.
  EXPECT_EQ(list.current, 1);
  EXPECT_EQ(list.item, "q");
}

TEST(list_loading, set_index_outside_the_list_clears_the_selection_once) {
  // Just past the end, far past it, and negative: each ends up as the same -1, whatever number was
  // given.
  for (int i : {3, 8, -1, -5}) {
    SCOPED_TRACE(i);
    recording_list<std::string> list;
    load(list, 3, 1);
    list.item = "typed";
    list.set_index(i);
    EXPECT_EQ(list.current, -1);
    EXPECT_EQ(list.selection, -1);
    EXPECT_FALSE(list.enabled);
    EXPECT_EQ(list.events(), "SEL");
    EXPECT_EQ(list.data, (strings{"e0", "e1", "e2"})) << "a deselect stores nothing";
  }
}

TEST(list_loading, moving_the_selection_stores_the_edit_of_the_element_left) {
  recording_list<std::string> list;
  load(list, 3, 0);
  list.item = "changed";
  list.set_index(2);
  EXPECT_EQ(list.data, (strings{"changed", "e1", "e2"}));
  EXPECT_EQ(list.item, "e2");
  list.item = "also";
  EXPECT_EQ(list.get_value(), (strings{"changed", "e1", "also"}));
  // So get_value is not a pure read: it changes data when the editor holds something new.
  EXPECT_EQ(list.data[2], "also") << "reading the value stores the edit";
}

// With a single element, next and previous land on the same one and still send SEL. With none
// shown they do nothing, even in a filled list.
TEST(list_navigation, next_and_previous_wrap_and_need_a_selection) {
  struct step {
    int size, shown;
    bool next;
    int expect;
    const char* events;
  };
  const step steps[] = {
      {3, 2, true, 0, "SEL"},  {3, 0, false, 2, "SEL"}, {3, 1, true, 2, "SEL"},
      {3, 1, false, 0, "SEL"}, {1, 0, true, 0, "SEL"},  {1, 0, false, 0, "SEL"},
      {3, -1, true, -1, ""},   {3, -1, false, -1, ""},  {0, -1, true, -1, ""},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(std::to_string(s.size) + "/" + std::to_string(s.shown) + (s.next ? " next" : " prev"));
    recording_list<std::string> list;
    load(list, s.size, s.shown);
    if (s.shown >= 0) list.item = "edit";
    s.next ? list.on_select_next() : list.on_select_previous();
    EXPECT_EQ(list.current, s.expect);
    EXPECT_EQ(list.events(), s.events);
    if (s.shown >= 0) {
      // The edit belongs to the element left, not to the one moved to.
      EXPECT_EQ(list.data[s.shown], "edit");
    }
  }
}

// The first number picks the element here and the rest goes down to the item editor. A -1 in
// second place hands nothing down. A first number out of range keeps the shown element, so {7, 1}
// stays at 0 but still passes {1} on.
TEST(list_navigation, index_paths) {
  struct path_case {
    std::vector<int> path;
    int current;
    std::vector<std::vector<int>> handed_down;
  };
  const path_case cases[] = {
      {{2}, 2, {}},
      {{2, 1}, 2, {{1}}},
      {{2, -1}, 2, {}},
      {{2, 1, 4}, 2, {{1, 4}}},
      {{7, 1}, 0, {{1}}},
      {{-3, 1}, 0, {{1}}},
      {{}, 0, {}},
  };
  for (const path_case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.path));
    recording_list<std::string> list;
    load(list, 5, 0);
    list.select(c.path);
    EXPECT_EQ(list.current, c.current);
    EXPECT_EQ(list.item_selects, c.handed_down);
    // No case asks for element 0 while it is shown, so ending at 0 means that the selection never
    // moved.
    EXPECT_EQ(list.events(), c.current != 0 ? "SEL" : "");
  }
}

// ---------------------------------------------------------------------------
// A long seeded walk through every operation, against a plain vector.

// What a user of the list expects, written out plainly: the stored list, the
// index shown (kept raw, it may be stale), and the item editor's text.
struct expected_list {
  strings stored;
  int current = -1;
  std::string editor;
  std::string events;

  // Guards each use of current as a subscript, since an empty load leaves it pointing past the
  // end.
  bool shown() const { return current >= 0 && current < static_cast<int>(stored.size()); }
  void log(const std::string& e) { events += (events.empty() ? "" : " ") + e; }
  void select(int i) {
    const int n = static_cast<int>(stored.size());
    if (i >= 0 && i < n) {
      // Stored before the editor is overwritten. Picking the element already shown thus saves its
      // text and reads it back. A deselect takes the other branch and drops the text.
      if (shown()) stored[current] = editor;
      current = i;
      editor = stored[i];
    } else {
      current = -1;
    }
    log("SEL");
  }
  void add() {
    stored.push_back("");
    const int n = static_cast<int>(stored.size());
    // After an empty load current may still be 0, which becomes valid again as soon as one element
    // exists. Without this reset, select would store the old editor text in the new element.
    if (n == 1) current = -1;
    select(n - 1);
    log("ADDED(" + std::to_string(n - 1) + ")");
  }
  void copy() {
    // With nothing to copy it acts as New, so only ADDED is logged and not COPIED.
    if (!shown()) return add();
    stored[current] = editor;
    stored.push_back(stored[current]);
    const int n = static_cast<int>(stored.size());
    select(n - 1);
    log("COPIED(" + std::to_string(n - 1) + ") ADDED(" + std::to_string(n - 1) + ")");
  }
  // The typed text is never stored here: it goes with the element, and the editor takes over the
  // one that moved into its place.
  void erase() {
    if (stored.empty()) return;
    if (shown()) {
      stored.erase(stored.begin() + current);
      const int n = static_cast<int>(stored.size());
      if (n == 0) {
        current = -1;
      } else {
        // True only when the last element was removed. With three elements and index 2, n is now 2
        // and the index becomes 1.
        if (current >= n) {
          current = n - 1;
          log("SEL");
        }
        editor = stored[current];
      }
    }
    // Also logged when nothing was shown and nothing removed; only an empty list stays silent.
    log("DELETED(0)");
  }
  void load(const strings& v) {
    stored = v;
    // Leaves both the index and the editor text as they were. The next filled load clamps the
    // index.
    if (stored.empty()) return;
    const int n = static_cast<int>(stored.size());
    if (current < 0) current = 0;
    if (current >= n) current = n - 1;
    editor = stored[current];
  }
};

TEST(list_sweep, twenty_thousand_seeded_steps_match_a_plain_vector) {
  // A fixed seed repeats the same walk on each run, so a failing step can be reached again. The
  // distribution is left to the standard library, so another library may walk differently.
  std::mt19937 rng(20261226);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto random_list = [&] {
    strings v(pick(0, 6));
    for (auto& s : v) s = "s" + std::to_string(pick(0, 999));
    return v;
  };

  recording_list<std::string> list;
  expected_list want;
  int edits = 0;
  for (int step = 0; step < 20000; ++step) {
    // The size before the operation; the range of picks and the wrapping of next and previous
    // depend on it.
    const int n = static_cast<int>(want.stored.size());
    list.log.clear();
    want.events.clear();
    // Out of 100: 20 new, 12 copy, 18 delete, 15 pick, 5 load, 18 type, 5 next, 4 previous, 3
    // read. Adding outweighs deleting, and the loads of at most six elements cut the list back.
    const int op = pick(0, 99);
    std::string what;
    if (op < 20) {
      what = "new";
      list.add_item();
      want.add();
    } else if (op < 32) {
      what = "copy";
      list.copy_item();
      want.copy();
    } else if (op < 50) {
      what = "delete";
      list.delete_item();
      want.erase();
    } else if (op < 65) {
      // A pick in the choice: a valid entry mostly, sometimes none or past.
      const int i = pick(-2, n + 1);
      what = "pick " + std::to_string(i);
      list.set_index(i);
      // Nothing matching is done to the expected list: a rebuild must neither send an event nor
      // move the selection.
      list.rebuild_list();
      want.select(i);
    } else if (op < 70) {
      const strings v = random_list();
      what = "load " + std::to_string(v.size());
      list.set_value(v);
      want.load(v);
    } else if (op < 88) {
      // Typing into the item editor, also while it shows nothing.
      const std::string text = "edit" + std::to_string(++edits);
      what = "type " + text;
      list.item = text;
      // Text typed while nothing is shown stays in the editor until an element is loaded over it,
      // and must not turn up in the list.
      want.editor = text;
    } else if (op < 93) {
      what = "next";
      list.on_select_next();
      if (want.shown()) want.select(want.current + 1 < n ? want.current + 1 : 0);
    } else if (op < 97) {
      what = "previous";
      list.on_select_previous();
      if (want.shown()) want.select(want.current > 0 ? want.current - 1 : n - 1);
    } else {
      what = "read";
      strings expect = want.stored;
      if (want.shown()) expect[want.current] = want.editor;
      ASSERT_EQ(list.get_value(), expect) << "step " << step;
      // Reading stores the edit in the real list, so the expected one has to follow or the
      // comparison of data below would fail.
      want.stored = expect;
    }
    SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
    // Compared after every step and fatal on the first difference, since both sides would drift
    // apart from there and later failures would say little.
    ASSERT_EQ(list.data, want.stored);
    ASSERT_EQ(list.current_or_none(), want.shown() ? want.current : -1);
    if (want.stored.empty()) {
      // The raw indices are compared only here, where a stale one can remain. For a filled list
      // the checked index above is enough.
      ASSERT_EQ(list.current, want.current) << "stale index kept";
    }
    ASSERT_EQ(list.item, want.editor);
    ASSERT_EQ(list.events(), want.events);
    ASSERT_EQ(list.enabled, want.shown());
    ASSERT_EQ(list.count, static_cast<int>(want.stored.size()));
    // The choice must show none for a stale index, so it is compared with the checked one.
    ASSERT_EQ(list.selection, list.current_or_none());
  }
}

}  // namespace
