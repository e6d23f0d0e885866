/*
 * Runs scripted pushes, undos, redos, refreshes and resets against the undo history and compares
 * its position, its stored states and the calls that switch the Undo and Redo commands after each
 * step. Small builders make the steps, a shared table strings them into sequences, and one runner
 * plays a sequence on a fresh history. The table is played twice, with a fake recording the calls
 * and with no services installed. Two further tests cover values that compare equal without being
 * identical, where a push replaces the current state and adds none.
 */
#include "editors/logic/undo_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/records.h"
#include "model/vector3d.h"
#include "support/fake_editor_services.h"

namespace {

enum class op { push, undo, redo, refresh, reset };
enum class sw { unset, on, off };  // a command switch as the services last saw it

// One action with everything expected once it is done. The builders below fill the fields that do
// not apply to an action with neutral values, and the runner compares the result and the output
// only for undo and redo.
struct step {
  op what;
  std::string arg;  // pushed value
  bool result;      // of undo and redo
  std::string out;  // after undo or redo (starts as "-")
  // Index of the current state; -1 when there is none or when undo has gone past the oldest.
  int position;
  std::vector<std::string> states;
  sw undo, redo;
  std::string calls;  // enabling calls this step made
};

struct sequence {
  const char* name;
  std::vector<step> steps;
};

using V = std::vector<std::string>;
const sw U = sw::unset, ON = sw::on, OFF = sw::off;

step push(const std::string& v, int pos, V states, sw u, sw r, const std::string& calls) {
  return {op::push, v, false, "", pos, std::move(states), u, r, calls};
}
step undo(bool res, const std::string& out, int pos, V states, sw u, sw r, const std::string& calls) {
  return {op::undo, "", res, out, pos, std::move(states), u, r, calls};
}
step redo(bool res, const std::string& out, int pos, V states, sw u, sw r, const std::string& calls) {
  return {op::redo, "", res, out, pos, std::move(states), u, r, calls};
}
step refresh(int pos, V states, sw u, sw r, const std::string& calls) {
  return {op::refresh, "", false, "", pos, std::move(states), u, r, calls};
}
// A reset must always leave no states and position -1, so only the switches and calls are
// parameters.
step reset(sw u, sw r, const std::string& calls) { return {op::reset, "", false, "", -1, {}, u, r, calls}; }

const V abc{"a", "b", "c"};

// Pushes a, b, c from empty.
std::vector<step> push_abc() {
  // The first push leaves Undo untouched, because a single state has nothing before it. From the
  // second on, each push that records a state switches Redo off and then Undo on.
  return {push("a", 0, {"a"}, U, OFF, "redo(0)"), push("b", 1, {"a", "b"}, ON, OFF, "redo(0) undo(1)"),
          push("c", 2, abc, ON, OFF, "redo(0) undo(1)")};
}

// Takes the first list by value, so the prefix is extended in a copy.
std::vector<step> then(std::vector<step> a, const std::vector<step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<sequence>& sequences() {
  // Undo from position 0 returns false and moves to -1, yet the states stay, so a redo from there
  // returns "a" again. A new value drops everything after the position: pushing "d" at 0 in {a, b,
  // c} leaves {a, d}, and at -1 it leaves {d}. A value equal to the current state drops nothing
  // and makes no calls. Redo logs "redo(0)" only on reaching the newest state, and nothing when it
  // lands on the oldest.
  static const std::vector<sequence> all = {
      {"an equal push records and switches nothing",
       {push("a", 0, {"a"}, U, OFF, "redo(0)"), push("a", 0, {"a"}, U, OFF, "")}},
      {"undo walks back and stops at -1",
       then(push_abc(),
            {undo(true, "b", 1, abc, ON, ON, "redo(1)"), undo(true, "a", 0, abc, OFF, ON, "undo(0) redo(1)"),
             undo(false, "a", -1, abc, OFF, ON, "undo(0)"), undo(false, "a", -1, abc, OFF, ON, "undo(0)"),
             push("d", 0, {"d"}, OFF, OFF, "redo(0)")})},
      {"redo walks forward, Undo only above the oldest state",
       then(push_abc(),
            {undo(true, "b", 1, abc, ON, ON, "redo(1)"), undo(true, "a", 0, abc, OFF, ON, "undo(0) redo(1)"),
             undo(false, "a", -1, abc, OFF, ON, "undo(0)"), redo(true, "a", 0, abc, OFF, ON, ""),
             redo(true, "b", 1, abc, ON, ON, "undo(1)"), redo(true, "c", 2, abc, ON, OFF, "redo(0) undo(1)"),
             redo(false, "c", 2, abc, ON, OFF, "")})},
      {"a push at the oldest state drops the redo tail",
       then(push_abc(), {undo(true, "b", 1, abc, ON, ON, "redo(1)"),
                         undo(true, "a", 0, abc, OFF, ON, "undo(0) redo(1)"),
                         push("d", 1, {"a", "d"}, ON, OFF, "redo(0) undo(1)"),
                         redo(false, "a", 1, {"a", "d"}, ON, OFF, "")})},
      {"an equal push at the oldest state keeps the redo tail",
       then(push_abc(), {undo(true, "b", 1, abc, ON, ON, "redo(1)"),
                         undo(true, "a", 0, abc, OFF, ON, "undo(0) redo(1)"), push("a", 0, abc, OFF, ON, ""),
                         redo(true, "b", 1, abc, ON, ON, "undo(1)")})},
      {"refresh and reset follow the position",
       {refresh(-1, {}, OFF, OFF, "undo(0) redo(0)"), push("a", 0, {"a"}, OFF, OFF, "redo(0)"),
        push("b", 1, {"a", "b"}, ON, OFF, "redo(0) undo(1)"),
        refresh(1, {"a", "b"}, ON, OFF, "undo(1) redo(0)"),
        undo(true, "a", 0, {"a", "b"}, OFF, ON, "undo(0) redo(1)"),
        refresh(0, {"a", "b"}, OFF, ON, "undo(0) redo(1)"), reset(OFF, OFF, "undo(0) redo(0)"),
        undo(false, "a", -1, {}, OFF, OFF, "undo(0)"), redo(false, "a", -1, {}, OFF, OFF, ""),
        push("c", 0, {"c"}, OFF, OFF, "redo(0)")}},
  };
  return all;
}

// Finds the last value a command was given, or unset if the log never mentions it.
sw switch_state(const std::vector<std::string>& log, const std::string& command) {
  // Searching from the back lets the latest call win. The match includes the opening bracket, so
  // the flag is the character after it: in "undo(1)" the name has 4 characters and the flag stands
  // at index 5.
  for (auto it = log.rbegin(); it != log.rend(); ++it)
    if (it->compare(0, command.size() + 1, command + "(") == 0) return (*it)[command.size() + 1] == '1' ? ON : OFF;
  return U;
}

// Joins the entries from the given index on, so one step's calls can be compared as a single
// string.
std::string joined(const std::vector<std::string>& log, std::size_t from) {
  std::string s;
  for (std::size_t i = from; i < log.size(); ++i) s += (s.empty() ? "" : " ") + log[i];
  return s;
}

// Runs one sequence; with services, also checks what they were told.
void run(const sequence& seq, fake_editor_services* services) {
  undo_history<std::string> h;
  // Kept across all steps, because a failed undo or redo must leave it alone. After a reset, for
  // example, a failing undo still shows the "a" from an earlier step.
  std::string out = "-";
  for (std::size_t i = 0; i < seq.steps.size(); ++i) {
    const step& s = seq.steps[i];
    SCOPED_TRACE(std::string(seq.name) + ", step " + std::to_string(i + 1));
    // The log keeps growing over the sequence; its length before the step marks where this step's
    // calls begin.
    const std::size_t logged = services ? services->log.size() : 0;
    bool result = false;
    switch (s.what) {
      case op::push: h.push(s.arg); break;
      case op::undo: result = h.undo(out); break;
      case op::redo: result = h.redo(out); break;
      case op::refresh: h.refresh_undo_state(); break;
      case op::reset: h.reset(); break;
    }
    if (s.what == op::undo || s.what == op::redo) {
      EXPECT_EQ(result, s.result);
      EXPECT_EQ(out, s.out);
    }
    EXPECT_EQ(h.position, s.position);
    EXPECT_EQ(h.states, s.states);
    if (services) {
      EXPECT_EQ(joined(services->log, logged), s.calls);
      // Looks at the whole log, not just this step: a step that makes no call must leave the
      // switch as it was.
      EXPECT_EQ(switch_state(services->log, "undo"), s.undo);
      EXPECT_EQ(switch_state(services->log, "redo"), s.redo);
    }
  }
}

TEST(undo_history, sequences_switch_undo_and_redo) {
  for (const sequence& seq : sequences()) {
    fake_editor_services services;
    run(seq, &services);
  }
}

TEST(undo_history, sequences_without_services_call_nothing) {
  for (const sequence& seq : sequences()) {
    fake_editor_services services;
    // The fake installed itself when built, so it is taken out for the run and put back before it
    // goes out of scope. Its log can stay empty only if the history made no calls to it.
    editor_services* installed = set_editor_services(nullptr);
    run(seq, nullptr);
    set_editor_services(installed);
    EXPECT_TRUE(services.log.empty()) << seq.name;
  }
}

TEST(undo_history, nearly_equal_vector_replaces_the_state) {
  fake_editor_services services;
  undo_history<vector3d> h;
  h.push({1, 2, 3});
  // The z values differ by about 0.00005, which vector3d treats as equal, so no second state is
  // added but the newer value takes the place of the old one. The difference of 0.001 further down
  // is too large and does add a state.
  h.push({1, 2, 3.00005f});
  ASSERT_EQ(h.states.size(), 1u);
  EXPECT_EQ(h.position, 0);
  EXPECT_EQ(h.states[0].z, 3.00005f);  // exactly the newer value
  // The one entry comes from the first push; replacing a state switches nothing.
  EXPECT_EQ(services.log, (std::vector<std::string>{"redo(0)"}));
  h.push({1, 2, 3.001f});
  EXPECT_EQ(h.states.size(), 2u);
}

TEST(undo_history, fields_outside_equality_survive_undo_and_redo) {
  fake_editor_services services;
  undo_history<std::vector<hfg_insig>> h;
  std::vector<hfg_insig> list(2);
  // The generator fields take no part in comparing the lists. Changing only them makes the second
  // push an equal one, which must still store the new numbers.
  list[1].generator.back_off = 0.005f;
  h.push(list);
  list[1].generator.back_off = 0.25f;
  list[1].generator.subdivision = 16;
  h.push(list);
  ASSERT_EQ(h.states.size(), 1u);

  std::vector<hfg_insig> out = list;
  // With one state, undo fails and moves to -1; the redo then returns that state, so the output
  // comes from the history.
  EXPECT_FALSE(h.undo(out));
  EXPECT_TRUE(h.redo(out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].generator.back_off, 0.25f);
  EXPECT_EQ(out[1].generator.subdivision, 16);

  // A real edit after it still records a state of its own.
  list[1].offset = {0, 0, 1};
  h.push(list);
  EXPECT_EQ(h.states.size(), 2u);
  EXPECT_TRUE(h.undo(out));
  // Stepping back gives 0.25, not 0.005: the equal push had updated the older state before the
  // offset edit added another.
  EXPECT_EQ(out[1].generator.back_off, 0.25f);
}

}  // namespace
