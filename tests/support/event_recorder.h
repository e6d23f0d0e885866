// Logs the editor framework's events (the ten types of editors/editor_events.h,
// plus wxEVT_COMBOBOX, wxEVT_RADIOBOX and wxEVT_TEXT) that reach a window, in
// order, as (type, id, int). Put it on a panel that holds the control under
// test; every event is passed on after it is logged. Needs hfg2_editors.
//
//   wxPanel* parent = new wxPanel(frame);
//   event_recorder log(*parent);
//   auto* f = new float_ctrl(parent, 0, 0, 90, 40, "x");
//   f->set_value(2);
//   EXPECT_TRUE(log.entries.empty());
//   EXPECT_EQ(log.text(), "EDITOR_DATA_CHANGED(123,0)");
#pragma once

#include <wx/event.h>
#include <wx/window.h>

#include <string>
#include <vector>

#include "editors/editor_events.h"

struct recorded_event {
  wxEventType type;
  int id;
  int value;
};

inline std::string editor_event_name(wxEventType type) {
  struct named {
    wxEventType type;
    const char* name;
  };
  static const named names[] = {
      {ARRAY_ITEM_ADDED, "ARRAY_ITEM_ADDED"},
      {ARRAY_ITEM_COPIED, "ARRAY_ITEM_COPIED"},
      {ARRAY_ITEM_DELETED, "ARRAY_ITEM_DELETED"},
      {ARRAY_SELECT_NEXT, "ARRAY_SELECT_NEXT"},
      {ARRAY_SELECT_PREVIOUS, "ARRAY_SELECT_PREVIOUS"},
      {EDITOR_DATA_CHANGED, "EDITOR_DATA_CHANGED"},
      {EDITOR_SELECTION_CHANGED, "EDITOR_SELECTION_CHANGED"},
      {DRAW_BSP_DEBUG_CHANGED, "DRAW_BSP_DEBUG_CHANGED"},
      {COMBO_GOT_FOCUS, "COMBO_GOT_FOCUS"},
      {EDITOR_POINT_MOVED, "EDITOR_POINT_MOVED"},
  };
  for (const named& n : names)
    if (n.type == type) return n.name;
  if (type == wxEVT_COMBOBOX) return "wxEVT_COMBOBOX";
  if (type == wxEVT_RADIOBOX) return "wxEVT_RADIOBOX";
  if (type == wxEVT_TEXT) return "wxEVT_TEXT";
  return "event " + std::to_string(type);
}

class event_recorder : public wxEvtHandler {
 public:
  explicit event_recorder(wxWindow& where) {
    for (wxEventType t : recorded_types()) where.Bind(wxEventTypeTag<wxCommandEvent>(t), &event_recorder::on_event, this);
  }

  static std::vector<wxEventType> recorded_types() {
    return {ARRAY_ITEM_ADDED,         ARRAY_ITEM_COPIED,      ARRAY_ITEM_DELETED, ARRAY_SELECT_NEXT,
            ARRAY_SELECT_PREVIOUS,    EDITOR_DATA_CHANGED,    EDITOR_SELECTION_CHANGED,
            DRAW_BSP_DEBUG_CHANGED,   COMBO_GOT_FOCUS,        EDITOR_POINT_MOVED,
            wxEVT_COMBOBOX,           wxEVT_RADIOBOX,         wxEVT_TEXT};
  }

  // How many logged events have this type (and this id, unless wxID_ANY).
  int count(wxEventType type, int id = wxID_ANY) const {
    int n = 0;
    for (const recorded_event& e : entries)
      if (e.type == type && (id == wxID_ANY || e.id == id)) ++n;
    return n;
  }

  // "NAME(id,int) NAME(id,int) ...", for messages and exact sequence checks.
  std::string text() const {
    std::string s;
    for (const recorded_event& e : entries) {
      if (!s.empty()) s += ' ';
      s += editor_event_name(e.type) + "(" + std::to_string(e.id) + "," + std::to_string(e.value) + ")";
    }
    return s;
  }
  // The names only, in order.
  std::string names() const {
    std::string s;
    for (const recorded_event& e : entries) {
      if (!s.empty()) s += ' ';
      s += editor_event_name(e.type);
    }
    return s;
  }

  void clear() { entries.clear(); }

  std::vector<recorded_event> entries;

 private:
  void on_event(wxCommandEvent& event) {
    entries.push_back({event.GetEventType(), event.GetId(), event.GetInt()});
    event.Skip();
  }
};
