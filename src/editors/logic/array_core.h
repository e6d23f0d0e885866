// The bookkeeping of a list shown one element at a time: the list itself,
// which element the item editor shows, and what New, Copy, Delete, a pick
// and the Previous/Next commands do to both. No toolkit here: the list
// control (editors/array_ctrl.h) supplies the widgets through the pure
// virtual operations at the bottom, a test supplies a recording fake.
//
// Rules the operations keep:
// - Every move of the selection first stores the item editor's value into
//   the element being left, so no edit is lost.
// - get_item and set_item are called only while 0 <= current < data.size().
// - `current` may be stale after set_value with an empty list (it keeps its
//   value until the list is loaded again or grows); read the shown element
//   only through current_or_none().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What the list tells the windows around it; the control maps these onto its
// command events.
enum class list_event {
  selection_changed,  // an element was selected or the selection cleared
  item_added,         // int: index of the new element
  item_copied,        // int: index of the copy (followed by item_added)
  item_deleted,       // int: 0
};

template <typename T>
class array_core {
 public:
  // Label of element i as UTF-8 bytes; null means numbered entries "1", "2"...
  using label_function = std::string (*)(int);

  std::vector<T> data;
  std::int32_t current = -1;
  label_function label_fn = nullptr;
  bool resizeable = true;

  explicit array_core(bool resizeable_list = true) : resizeable(resizeable_list) {}
  virtual ~array_core() = default;
  array_core(const array_core&) = delete;
  array_core& operator=(const array_core&) = delete;

  // The shown element, or -1 when there is none (also when `current` is
  // stale past the end of the list).
  int current_or_none() const {
    return current >= 0 && static_cast<std::size_t>(current) < data.size() ? current : -1;
  }

  // Selects element i. Past the end or negative: no selection. Always tells
  // the windows around (selection_changed), also when nothing changed.
  void set_index(int i) {
    const int n = size();
    if (i >= n) {
      disable_controls();
      current = -1;
      i = -1;
    } else if (i < 0) {
      disable_controls();
      current = -1;  // every negative index means none
      i = -1;
    } else {
      enable_controls();
      if (current_or_none() >= 0) data[current] = get_item();
      current = i;
      set_item(data[i]);
    }
    show_selection(i);
    send(list_event::selection_changed, 0);
  }

  // Shows the entries and the count again (the labels may come from the
  // model, so they are read anew each time).
  void rebuild_list() {
    std::vector<std::string> labels;
    if (label_fn) {
      labels.reserve(data.size());
      for (int i = 0; i < size(); ++i) labels.push_back(label_fn(i));
    }
    show_entries(labels, size(), current_or_none());
  }

  // Loads a new list without telling anyone. The shown element keeps its
  // index, clamped into the new list; an empty list keeps `current` as it
  // was (see the class comment).
  void set_value(const std::vector<T>& v) {
    data = v;
    if (data.empty()) {
      disable_controls();
      show_entries({}, 0, -1);
      return;
    }
    const int n = size();
    if (current < 0) current = 0;
    if (current >= n) current = n - 1;
    set_item(data[current]);
    rebuild_list();
    enable_controls();
  }

  // The list with the item editor's value stored into the shown element.
  std::vector<T> get_value() {
    if (current_or_none() >= 0) data[current] = get_item();
    return data;
  }

  // Next element, wrapping to the first; nothing without a selection.
  void on_select_next() {
    const int c = current_or_none();
    if (c < 0) return;
    set_index(c + 1 < size() ? c + 1 : 0);
  }

  // Previous element, wrapping to the last; nothing without a selection.
  void on_select_previous() {
    const int c = current_or_none();
    if (c < 0) return;
    set_index(c - 1 >= 0 ? c - 1 : size() - 1);
  }

  // Appends T{} and selects it. Derived lists may override to show the new
  // element differently; call this first.
  virtual void add_item() {
    data.push_back(T{});
    const int n = size();
    if (n == 1) {
      // Whatever the item editor still shows belongs to no element now.
      current = -1;
      enable_controls();
    }
    set_index(n - 1);
    rebuild_list();
    send(list_event::item_added, n - 1);
    after_list_event();
  }

  // Appends a copy of the shown element (with the item editor's edits) and
  // selects the copy; without a shown element, a virtual add_item.
  virtual void copy_item() {
    const int c = current_or_none();
    if (c < 0) {
      add_item();
      return;
    }
    data[c] = get_item();
    T copy = data[c];
    data.push_back(std::move(copy));
    const int n = size();
    set_index(n - 1);
    rebuild_list();
    send(list_event::item_copied, n - 1);
    send(list_event::item_added, n - 1);
    after_list_event();
  }

  // Erases the shown element (its edits are dropped); the element after it,
  // or the new last one, is shown. With no shown element nothing is erased
  // but the windows are still told.
  virtual void delete_item() {
    if (data.empty()) return;
    if (current_or_none() >= 0) {
      data.erase(data.begin() + current);
      const int n = size();
      if (current >= n && n > 0) set_index(n - 1);
      if (n > 0) {
        set_item(data[current]);
      } else {
        disable_controls();
        current = -1;
      }
    }
    rebuild_list();
    send(list_event::item_deleted, 0);
    after_list_event();
  }

  // Index path: path[0] selects an element of this list when it names one;
  // independently, a second entry that is not negative hands the rest of the
  // path to the item editor. Any path is accepted.
  void select(std::vector<int> path) {
    if (path.empty()) return;
    if (path[0] >= 0 && path[0] < size()) set_index(path[0]);
    if (path.size() >= 2 && path[1] >= 0) {
      path.erase(path.begin());
      select_in_item(std::move(path));
    }
  }

 protected:
  int size() const { return static_cast<int>(data.size()); }

  // Labels may come from the model, which the windows around update only
  // when they handle the list event: show them once more afterwards.
  void after_list_event() { rebuild_list(); }

  // The item editor's value for the shown element.
  virtual T get_item() = 0;
  // Shows v (always data[current]) in the item editor.
  virtual void set_item(const T& v) = 0;
  virtual void enable_controls() = 0;
  virtual void disable_controls() = 0;
  // The entries: `labels` holds label_fn's results, or is empty for numbered
  // entries 1..count; `selection` is an entry or -1.
  virtual void show_entries(const std::vector<std::string>& labels, int count, int selection) = 0;
  // Selects entry i (-1: none) without changing the entries.
  virtual void show_selection(int i) = 0;
  // Hands the rest of an index path to the item editor.
  virtual void select_in_item(std::vector<int> path) = 0;
  virtual void send(list_event e, int value) = 0;
};
