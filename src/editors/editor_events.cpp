#include "editors/editor_events.h"

// Registered during static initialisation, in this order; static event tables
// hold references to these variables, so their order against the tables'
// construction does not matter.
wxDEFINE_EVENT(ARRAY_ITEM_ADDED, wxCommandEvent);
wxDEFINE_EVENT(ARRAY_ITEM_COPIED, wxCommandEvent);
wxDEFINE_EVENT(ARRAY_ITEM_DELETED, wxCommandEvent);
wxDEFINE_EVENT(ARRAY_SELECT_NEXT, wxCommandEvent);
wxDEFINE_EVENT(ARRAY_SELECT_PREVIOUS, wxCommandEvent);
wxDEFINE_EVENT(EDITOR_DATA_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(EDITOR_SELECTION_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(DRAW_BSP_DEBUG_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(COMBO_GOT_FOCUS, wxCommandEvent);
wxDEFINE_EVENT(EDITOR_POINT_MOVED, wxCommandEvent);

bool send_editor_event(wxWindow& sender, wxEventType type, int id, int value) {
  wxCommandEvent event(type, id);
  event.SetInt(value);
  return sender.GetEventHandler()->ProcessEvent(event);
}
