// The undo history of one chunk panel: whole snapshots of the panel's value,
// oldest first, and the index of the one the panel shows. It switches the
// main window's Undo and Redo commands through the editor services (nothing
// is switched while no services are set, at start-up and shut-down).
//
//   undo_history<std::vector<hfg_path>> h;
//   h.push(paths);          // after every committed edit
//   if (h.undo(paths)) ...  // paths now holds the previous snapshot
//   h.redo(paths);
//   h.refresh_undo_state(); // when the panel comes back into view
//   h.reset();              // empty again, both commands off
//
// Whether a push records anything is decided by T's operator== (vectors
// within 0.0001 per component, records by their own equality, lists element
// by element). T needs copies and ==.
#pragma once

#include <cstdint>
#include <vector>

#include "editors/logic/editor_services.h"

template <class T>
class undo_history {
 public:
  std::vector<T> states;
  // Index of the state the panel shows; -1 when no state matches it (empty,
  // or an undo went past the oldest state).
  std::int32_t position = -1;
  // Counts the pushes that recorded a new state: a caller compares it before
  // and after a push to learn whether the value had changed.
  std::uint64_t revision = 0;

  // Records v after a committed edit, dropping the redo tail. A value equal
  // to the shown state adds nothing and switches nothing, but replaces that
  // state: fields the equality leaves out (a special point's name, an
  // insignia generator's back-off) then survive a later undo and redo.
  void push(const T& v) {
    if (position >= 0 && position < size() && states[position] == v) {
      states[position] = v;
      return;
    }
    ++position;
    ++revision;
    states.erase(states.begin() + position, states.end());
    states.push_back(v);
    enable_redo(false);
    if (position > 0) enable_undo(true);
  }

  // The previous state into out. False, with out untouched, when there is
  // none; the position never falls below -1.
  bool undo(T& out) {
    if (position >= 0) --position;
    if (position <= 0) enable_undo(false);
    if (position < 0) return false;
    enable_redo(true);
    out = states[position];
    return true;
  }

  // The next state into out. False, changing nothing, at the newest state.
  bool redo(T& out) {
    if (position >= size() - 1) return false;
    ++position;
    if (position == size() - 1) enable_redo(false);
    if (position > 0) enable_undo(true);
    out = states[position];
    return true;
  }

  // Sets both commands from the position: Undo when an older state exists,
  // Redo when a newer one does.
  void refresh_undo_state() {
    enable_undo(position > 0);
    enable_redo(position >= 0 && position < size() - 1);
  }

  // Empty, position -1, both commands off.
  void reset() {
    states.clear();
    position = -1;
    refresh_undo_state();
  }

 private:
  std::int32_t size() const { return static_cast<std::int32_t>(states.size()); }
  static void enable_undo(bool on) {
    if (editor_services* s = current_editor_services()) s->enable_undo(on);
  }
  static void enable_redo(bool on) {
    if (editor_services* s = current_editor_services()) s->enable_redo(on);
  }
};
