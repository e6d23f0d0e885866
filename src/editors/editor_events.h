// The editor framework's own command events. Controls never write the model:
// they announce what happened with one of these (a plain wxCommandEvent: type,
// the sender's window id, an int; never an event object), processed at once
// through the sender's own handler chain so that it rises through the parent
// windows to the main panel. POINT_PICKED belongs to the view
// (view/gl_canvas.h).
//
//   send_editor_event(*this, EDITOR_DATA_CHANGED, GetId());
//   // in a parent's static table:
//   EVT_COMMAND(wxID_ANY, EDITOR_DATA_CHANGED, my_panel::on_data_changed)
//
// Who sends what (id; int):
//   ARRAY_ITEM_ADDED / ARRAY_ITEM_COPIED / ARRAY_ITEM_DELETED: a list control
//     (its id; the new or copied element's index, 0 for a deletion)
//   ARRAY_SELECT_NEXT / ARRAY_SELECT_PREVIOUS: the main window's navigation
//   EDITOR_DATA_CHANGED: a text field losing the focus, a combo pick (its id; 0)
//   EDITOR_SELECTION_CHANGED: a list control or picker that changed selection
//   DRAW_BSP_DEBUG_CHANGED: the subobject panel's check box (1 ticked, else 0)
//   COMBO_GOT_FOCUS: a combo gaining the focus or opening its list (its id; 0)
//   EDITOR_POINT_MOVED: a panel that took a point moved in the 3D view
#pragma once

#include <wx/event.h>
#include <wx/window.h>

wxDECLARE_EVENT(ARRAY_ITEM_ADDED, wxCommandEvent);
wxDECLARE_EVENT(ARRAY_ITEM_COPIED, wxCommandEvent);
wxDECLARE_EVENT(ARRAY_ITEM_DELETED, wxCommandEvent);
wxDECLARE_EVENT(ARRAY_SELECT_NEXT, wxCommandEvent);
wxDECLARE_EVENT(ARRAY_SELECT_PREVIOUS, wxCommandEvent);
wxDECLARE_EVENT(EDITOR_DATA_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(EDITOR_SELECTION_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(DRAW_BSP_DEBUG_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(COMBO_GOT_FOCUS, wxCommandEvent);
wxDECLARE_EVENT(EDITOR_POINT_MOVED, wxCommandEvent);

// Builds the event and has `sender`'s event handler process it now; returns
// whether some handler took it. Every handler up the chain has run when this
// returns.
bool send_editor_event(wxWindow& sender, wxEventType type, int id, int value = 0);
