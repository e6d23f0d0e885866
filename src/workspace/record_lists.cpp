/*
 * Builds the list controls for the model's record kinds, most of them just by handing
 * type_array_ctrl fixed ids, captions and orientations. A list keeps its elements in data while
 * its item editor shows one of them, and a read-back takes that one from the editor's fields, so
 * code that changes the shown element in data has to show it again. Two lists add behaviour: new
 * paths get names, and a weapon bank can re-aim its normals. Lists nest, and command events climb
 * from inner lists through outer ones, so a handler may have to tell its own events by window id.
 */
#include "workspace/record_lists.h"

#include <wx/toplevel.h>

#include "editors/editor_events.h"
#include "workspace/convergence_calculator.h"
#include "workspace/logic/convergence.h"
#include "workspace/logic/path_naming.h"

// The first string is accepted but not read; the title is the second one. Other lists here take
// the title first, followed by the item caption or by no further text, so check a constructor's
// order before passing strings to it.
point_array_ctrl::point_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString&,
                                   const wxString& title, int)
    : type_array_ctrl(parent, x, y, w, h, title, no_item_caption(), wxVERTICAL, wxEXPAND, ID_ITEM_ARRAY, true,
                      wxVERTICAL) {}

hard_point_array_ctrl::hard_point_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                                             int)
    : type_array_ctrl(parent, x, y, w, h, title, no_item_caption(), wxVERTICAL, wxEXPAND, ID_ITEM_ARRAY, true,
                      wxVERTICAL) {}

glow_point_array_ctrl::glow_point_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                                             int)
    : type_array_ctrl(parent, x, y, w, h, title, no_item_caption(), wxVERTICAL, wxEXPAND, ID_ITEM_ARRAY, true,
                      wxVERTICAL) {}

spcl_point_array_ctrl::spcl_point_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString&,
                                             const wxString& title, int)
    : type_array_ctrl(parent, x, y, w, h, title, no_item_caption(), wxVERTICAL, wxEXPAND, ID_ITEM_ARRAY, true,
                      wxVERTICAL) {}

eye_point_array_ctrl::eye_point_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                                           int)
    : type_array_ctrl(parent, x, y, w, h, title, no_item_caption(), wxVERTICAL, wxEXPAND, ID_ITEM_ARRAY, true,
                      wxVERTICAL) {}

// The false, where the other lists pass true, goes with having no New, Copy or Delete: the owner
// of the face decides how many corners there are.
insignia_vert_array_ctrl::insignia_vert_array_ctrl(wxWindow* parent, int x, int y, int w, int h,
                                                   const wxString& title, const wxString& item_caption)
    : type_array_ctrl(parent, x, y, w, h, title, item_caption, wxVERTICAL, wxEXPAND, ID_LIST_ARRAY, false,
                      wxVERTICAL) {}

// The id -1 is wxID_ANY, so this list carries neither of the two ids that the stepping keys go by.
cross_section_array_ctrl::cross_section_array_ctrl(wxWindow* parent, int x, int y, int w, int h,
                                                   const wxString&, const wxString& title, int)
    : type_array_ctrl(parent, x, y, w, h, title, no_item_caption(), wxHORIZONTAL, wxEXPAND, -1, true,
                      wxVERTICAL) {}

insignia_face_array_ctrl::insignia_face_array_ctrl(wxWindow* parent, int x, int y, int w, int h,
                                                   const wxString& title, const wxString& item_caption)
    : type_array_ctrl(parent, x, y, w, h, title, item_caption, wxVERTICAL, wxEXPAND, ID_LIST_ARRAY, true,
                      wxVERTICAL) {}

dock_pnt_array_ctrl::dock_pnt_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                                         const wxString& item_caption)
    : type_array_ctrl(parent, x, y, w, h, title, item_caption, wxVERTICAL, wxEXPAND, ID_LIST_ARRAY, true,
                      wxVERTICAL) {}

insignia_array_ctrl::insignia_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                                         const wxString& item_caption)
    : type_array_ctrl(parent, x, y, w, h, title, item_caption, wxVERTICAL, wxEXPAND, ID_LIST_ARRAY, true,
                      wxVERTICAL) {}

turret_array_ctrl::turret_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString&,
                                     const wxString& title, int)
    : type_array_ctrl(parent, x, y, w, h, title, no_item_caption(), wxVERTICAL, wxEXPAND, ID_LIST_ARRAY, true,
                      wxVERTICAL) {}

glow_bank_array_ctrl::glow_bank_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                                           int)
    : type_array_ctrl(parent, x, y, w, h, title, no_item_caption(), wxVERTICAL, wxEXPAND, ID_LIST_ARRAY, true,
                      wxVERTICAL) {}

thruster_bank_array_ctrl::thruster_bank_array_ctrl(wxWindow* parent, int x, int y, int w, int h,
                                                   const wxString& title, int)
    : type_array_ctrl(parent, x, y, w, h, title, no_item_caption(), wxVERTICAL, wxEXPAND, ID_LIST_ARRAY, true,
                      wxVERTICAL) {}

// ---- paths ----

using path_list_base = type_array_ctrl<hfg_path, path_ctrl>;

// The alias is needed because the macro splits its arguments at commas, and
// type_array_ctrl<hfg_path, path_ctrl> contains one. Naming the base list here keeps the base's
// own event handlers in the chain.
wxBEGIN_EVENT_TABLE(path_array_ctrl, path_list_base)
  EVT_COMMAND(wxID_ANY, ARRAY_ITEM_ADDED, path_array_ctrl::name_new_path)
wxEND_EVENT_TABLE()

path_array_ctrl::path_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString&,
                                 const wxString& title, int)
    : type_array_ctrl(parent, x, y, w, h, title, no_item_caption(), wxVERTICAL, wxEXPAND, ID_LIST_ARRAY, true,
                      wxVERTICAL) {}

void path_array_ctrl::name_new_path(wxCommandEvent& event) {
  // The windows above commit the list afterwards, and with it the name.
  event.Skip();
  if (event.GetId() != GetId()) return;
  // The new element is already in data, so count includes it. With three paths and n = 2, the name
  // is worked out from data[1].name and the count 3; for n = 0 there is no path before it and an
  // empty name is passed instead.
  const int n = event.GetInt();
  const int count = static_cast<int>(data.size());
  if (n < 0 || n >= count) return;
  data[static_cast<size_t>(n)].name = next_path_name(n > 0 ? data[static_cast<size_t>(n) - 1].name : "", count);
  // The item editor shows the new element: show it its name, or the next
  // read-back would take the old one from the field.
  const int shown = current_or_none();
  if (shown >= 0) item_editor->set_value(data[static_cast<size_t>(shown)]);
}

// ---- weapon banks ----

wxBEGIN_EVENT_TABLE(weapon_hard_point_array_ctrl, hard_point_array_ctrl)
  EVT_BUTTON(ID_CONVERGE, weapon_hard_point_array_ctrl::on_converge)
wxEND_EVENT_TABLE()

weapon_hard_point_array_ctrl::weapon_hard_point_array_ctrl(wxWindow* parent, int x, int y, int w, int h,
                                                           const wxString& title, int unused)
    : hard_point_array_ctrl(parent, x, y, w, h, title, unused) {
  // The button is a child of this list, so its click climbs to the event table above, and
  // wxWidgets destroys it together with the list. It joins a sizer the base constructor has
  // already set up, hence the Layout call.
  converge_button = new wxButton(this, ID_CONVERGE, _("Convergence"));
  sizer->Add(converge_button, 0, 0, 0);
  sizer->Layout();
  // Built after the list disabled its controls: an empty bank cannot be
  // converged.
  if (data.empty()) converge_button->Disable();
}

void weapon_hard_point_array_ctrl::on_converge(wxCommandEvent&) {
  convergence_calculator dialog(wxGetTopLevelParent(this));
  // Only OK (1) acts: Cancel gives 0, and the close box and Esc act as Cancel.
  if (dialog.ShowModal() != 1) return;
  // What the point editor shows belongs to the bank before it is re-aimed.
  std::vector<hfg_hardpoint> points = get_value();
  // Works on the copy read back above. The index is -1 when no point is shown; the flags from the
  // dialog decide whether it matters or the whole bank is re-aimed.
  converge_points(points, current_or_none(), dialog.point, dialog.flags);
  set_value(points);
  // set_value tells nobody, so the change is announced by hand, and only once the list holds the
  // new normals, because the windows above read it back on this event.
  send_editor_event(*this, EDITOR_DATA_CHANGED, GetId(), 0);
}

// Changes data only: no event is sent and the item editor is not refreshed. When the element is
// the shown one, the caller has to show it again, or the next read-back takes the old normal from
// the field.
void weapon_hard_point_array_ctrl::converge_point(int index, const vector3d& target, int flags) {
  if (index < 0 || index >= static_cast<int>(data.size())) return;
  hfg_hardpoint& p = data[static_cast<size_t>(index)];
  p.normal = converged_normal(p.point, p.normal, target, flags);
}

// A list whose item editor is itself a list: an element is a whole bank, and the editor's own
// current element is a point of that bank. The two levels have different ids, ID_LIST_ARRAY here
// and ID_ITEM_ARRAY inside, so their keys and events do not mix.
weapon_point_type_ctrl::weapon_point_type_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString&,
                                               const wxString& title, int)
    : type_array_ctrl(parent, x, y, w, h, title, _("Point"), wxVERTICAL, wxEXPAND, ID_LIST_ARRAY, true,
                      wxHORIZONTAL) {}
