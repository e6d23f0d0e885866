// The panels of record lists: eye points, special points, paths, turrets,
// glow banks, thrusters, docking points, insignia and weapon banks. Each
// shows one record at a time in its list's item editor; the records with
// points have a point list inside that editor.
#include "workspace/chunk_panels.h"
#include "workspace/chunk_hosts.h"

#include <wx/intl.h>

#include "editors/editor_events.h"
#include "editors/logic/editor_services.h"
#include "workspace/logic/auto_gen.h"
#include "workspace/logic/weapon_banks.h"
#include "workspace/list_chunk_panel_impl.h"
#include "workspace/record_editors.h"
#include "workspace/record_lists.h"
#include "editors/value_array_ctrls.h"

namespace {

// The point list inside each record editor.
point_array_ctrl& points_of(path_ctrl& e) { return *e.verts; }
// The editors name their point lists differently, fire_points here and verts for paths. These
// overloads hide that, so points_chunk_panel can be written once; a new record kind with points
// needs its own overload.
vector_array_ctrl& points_of(turret_ctrl& e) { return *e.fire_points; }
glow_point_array_ctrl& points_of(glow_bank_point_ctrl& e) { return *e.points; }
glow_point_array_ctrl& points_of(thruster_bank_point_ctrl& e) { return *e.points; }
hard_point_array_ctrl& points_of(dock_pnt_ctrl& e) { return *e.points; }
// Insignia nest one level deeper than the others, from faces to corners, so they get two accessors
// of their own and do not go through points_of.
insignia_face_array_ctrl& faces_of(insignia_ctrl& e) { return *e.faces; }
insignia_vert_array_ctrl& corners_of(insignia_face_ctrl& e) { return *e.corners; }

// The item editor's record through its own transform: only the shown record
// moves, and nothing when none is shown.
template <class L>
void transform_shown(L& list, const tolvar::matrix& M, const vector3d& offset) {
  // -1 means no record is shown. The item editor exists even then and would hand out a record that
  // belongs to no element.
  if (list.current_or_none() < 0) return;
  // The record comes from the fields, so edits not yet committed move with it. Only the editor is
  // changed: the list picks the result up the next time it is read back, and since set_value sends
  // no event, announcing the change is left to the caller.
  auto record = list.item_editor->get_value();
  record.transform(M, offset);
  list.item_editor->set_value(record);
}

// The same for the editors that transform with the model (they also move
// the paths that hang on the record).
template <class L>
void transform_shown_with_model(L& list, const tolvar::matrix& M, const vector3d& offset) {
  // The record is not fetched here, because its own transform could not reach the paths in the
  // model; the editor's transform does both parts.
  if (list.current_or_none() < 0) return;
  list.item_editor->transform(M, offset);
}

}  // namespace

// An explicit instantiation compiles the template's members for one pair of types, so that other
// source files can link to them. It does not cover members inherited from a base class, so these
// lines are needed besides the points_chunk_panel ones further down.
template class list_chunk_panel<hfg_eye_pos, eye_point_array_ctrl>;
template class list_chunk_panel<hfg_special, spcl_point_array_ctrl>;
template class list_chunk_panel<hfg_path, path_array_ctrl>;
template class list_chunk_panel<hfg_turret, turret_array_ctrl>;
template class list_chunk_panel<hfg_glow_array, glow_bank_array_ctrl>;
template class list_chunk_panel<hfg_thruster, thruster_bank_array_ctrl>;
template class list_chunk_panel<hfg_dock_point, dock_pnt_array_ctrl>;
template class list_chunk_panel<hfg_insig, insignia_array_ctrl>;

// A path such as {2, 5} means record 2, then its point 5. The range test has to come first because
// the path is moved into the list afterwards.
template <class R, class L>
void points_chunk_panel<R, L>::select_path(index_path path) {
  if (this->in_range(path)) this->list->select(std::move(path));
}

// Gives {record, point}, with -1 for a level that has nothing current: {3, -1} for record 3
// without a current point, {-1, -1} when no record is shown. In the last case the point list is
// not asked, as what it holds belongs to no record.
template <class R, class L>
index_path points_chunk_panel<R, L>::get_selection_path() {
  const int record = this->shown_record();
  const int point = record < 0 ? -1 : points_of(*this->list->item_editor).current_or_none();
  return {record, point};
}

template <class R, class L>
void points_chunk_panel<R, L>::get_overlay_selection(int& l, int& item) {
  const index_path p = get_selection_path();
  l = p[0];
  item = p[1];
}

// The record goes first: changing it loads another record into the item editor, and with it
// another point list. In the reverse order the point would be picked in the old record's list and
// then lost.
template <class R, class L>
void points_chunk_panel<R, L>::set_overlay_selection(const int& l, const int& item) {
  this->list->set_index(l);
  points_of(*this->list->item_editor).set_index(item);
}

// These must stay below the member definitions above, since an explicit instantiation covers only
// the members defined before it.
template class points_chunk_panel<hfg_path, path_array_ctrl>;
template class points_chunk_panel<hfg_turret, turret_array_ctrl>;
template class points_chunk_panel<hfg_glow_array, glow_bank_array_ctrl>;
template class points_chunk_panel<hfg_thruster, thruster_bank_array_ctrl>;
template class points_chunk_panel<hfg_dock_point, dock_pnt_array_ctrl>;

// ---- eye and special points --------------------------------------------------

EYE_ctrl::EYE_ctrl(wxWindow* parent) : list_chunk_panel(parent, _("Eye Points")) {
  list = add_control(new eye_point_array_ctrl(this, 0, 0, 90, 190, wxString(), wxHORIZONTAL));
}

// An eye point has no list inside it, so only the first index counts and the rest of the path is
// ignored.
void EYE_ctrl::select_path(index_path path) {
  if (in_range(path)) list->set_index(path[0]);
}

overlay_point_set EYE_ctrl::get_overlay_points() { return eye_overlay(get_value()); }

// Works on a copy that includes the fields' current edits. The panel is reloaded only when
// write_back_eyes returns true; otherwise the copy is dropped and the controls stay as they are.
// No event is sent here. The other panels that write overlay points back through set_value follow
// the same pattern.
void EYE_ctrl::set_overlay_points(const overlay_point_set& points) {
  auto v = get_value();
  if (write_back_eyes(points, v)) set_value(v);
}

// The overlay's item number is the record index here; the group is not used, as the records are
// single points.
void EYE_ctrl::set_overlay_selection(const int&, const int& item) { list->set_index(item); }

void EYE_ctrl::transform(const tolvar::matrix& M, const vector3d& offset) { transform_shown(*list, M, offset); }

SPCL_ctrl::SPCL_ctrl(wxWindow* parent) : list_chunk_panel(parent, _("Special Points")) {
  list = add_control(new spcl_point_array_ctrl(this, 0, 0, 60, 230, _("Point"), wxString(), wxHORIZONTAL));
  list->label_fn = get_special_name;
}

void SPCL_ctrl::select_path(index_path path) {
  if (in_range(path)) list->set_index(path[0]);
}

overlay_point_set SPCL_ctrl::get_overlay_points() { return special_overlay(get_value()); }

void SPCL_ctrl::set_overlay_points(const overlay_point_set& points) {
  auto v = get_value();
  if (write_back_specials(points, v)) set_value(v);
}

void SPCL_ctrl::set_overlay_selection(const int&, const int& item) { list->set_index(item); }

// Uses the editor's transform because the paths attached to a special point are not in this
// panel's list and are reached through the model.
void SPCL_ctrl::transform(const tolvar::matrix& M, const vector3d& offset) {
  transform_shown_with_model(*list, M, offset);
}

// ---- paths -------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(PATH_ctrl, chunk_panel<std::vector<hfg_path>>)
  EVT_BUTTON(ID_AUTO_GEN, PATH_ctrl::make_missing_paths)
wxEND_EVENT_TABLE()

PATH_ctrl::PATH_ctrl(wxWindow* parent) : points_chunk_panel(parent, _("Paths")) {
  list = add_control(new path_array_ctrl(this, 0, 0, 60, 300, _("Path"), wxString(), wxHORIZONTAL));
  auto_gen_button = add_control(new wxButton(this, ID_AUTO_GEN, _("Auto-Gen")), 0);
}

void PATH_ctrl::save_to_model(hfg_file* model) {
  // The new list has to be in the model before the docks are cleaned up, because the check goes by
  // the model's path count. Swapping the two calls would test the docks against the old count.
  model->set_path_list(get_value());
  // A dock may list a path that this list no longer has (after Undo of an
  // Auto-Gen, say): such an index would name nothing or the wrong path.
  drop_dangling_dock_paths(model->docks, model->get_path_count());
}

overlay_point_set PATH_ctrl::get_overlay_points() { return path_overlay(get_value()); }

void PATH_ctrl::set_overlay_points(const overlay_point_set& points) {
  auto v = get_value();
  if (write_back_paths(points, v)) set_value(v);
}

// The path editor's transform moves the vertices in its own fields, so unlike the special points
// and docks this changes only the shown path.
void PATH_ctrl::transform(const tolvar::matrix& M, const vector3d& offset) {
  transform_shown_with_model(*list, M, offset);
}

// Plans from the model and from the paths as the panel shows them, edits included. The new paths
// go at the end, so the indices that docks already hold stay valid: with 4 paths present, the
// first new one gets index 4.
void PATH_ctrl::make_missing_paths(wxCommandEvent&) {
  hfg_file* model = current_model();
  if (!model) return;
  std::vector<hfg_path> paths = get_value();
  const auto_gen_plan plan = plan_auto_gen(*model, paths);
  paths.insert(paths.end(), plan.new_paths.begin(), plan.new_paths.end());
  // Replaces the dock's whole path list with the one planned path. Until the event below commits
  // the panel, the model's docks name paths the model does not have yet, so nothing that saves or
  // checks the docks may come in between.
  for (const auto& [dock, path] : plan.dock_paths) model->docks[dock].paths = {path};
  set_value(paths);
  // The new paths go into the model with the docks that name them, as one
  // edit the history records.
  send_editor_event(*this, EDITOR_DATA_CHANGED, 0);
}

// The :: picks the free function, which this member's name would otherwise hide. Without a model,
// or when no path can be made for i, the result is a default path, and the caller has to recognise
// that itself. The path is only returned, not added to the list. The two methods below work the
// same way.
hfg_path PATH_ctrl::make_turret_path(int i) {
  hfg_file* model = current_model();
  return model ? ::make_turret_path(*model, i).value_or(hfg_path{}) : hfg_path{};
}

hfg_path PATH_ctrl::make_subsystem_path(int i) {
  hfg_file* model = current_model();
  return model ? ::make_subsystem_path(*model, i).value_or(hfg_path{}) : hfg_path{};
}

hfg_path PATH_ctrl::make_dock_path(int i) {
  hfg_file* model = current_model();
  return model ? ::make_dock_path(*model, i).value_or(hfg_path{}) : hfg_path{};
}

// ---- turrets, glow banks, thrusters, docks -------------------------------------

TGUN_ctrl::TGUN_ctrl(wxWindow* parent) : points_chunk_panel(parent, _("Turrets")) {
  list = add_control(new turret_array_ctrl(this, 0, 0, 60, 300, _("Turret"), wxString(), wxHORIZONTAL));
  list->label_fn = get_turret_subobject_name;
}

overlay_point_set TGUN_ctrl::get_overlay_points() { return turret_overlay(get_value()); }

void TGUN_ctrl::set_overlay_points(const overlay_point_set& points) {
  auto v = get_value();
  if (write_back_turrets(points, v)) set_value(v);
}

// Moves only the shown turret. The trip through the editor's fields keeps the turret's type, which
// has no control, because turret_ctrl remembers it from the last record shown.
void TGUN_ctrl::transform(const tolvar::matrix& M, const vector3d& offset) { transform_shown(*list, M, offset); }

GLOW_ctrl::GLOW_ctrl(wxWindow* parent) : points_chunk_panel(parent, _("Glow Points")) {
  list = add_control(new glow_bank_array_ctrl(this, 0, 0, 90, 580, wxString(), wxHORIZONTAL));
}

overlay_point_set GLOW_ctrl::get_overlay_points() { return glow_bank_overlay(get_value()); }

void GLOW_ctrl::set_overlay_points(const overlay_point_set& points) {
  auto v = get_value();
  if (write_back_glow_banks(points, v)) set_value(v);
}

void GLOW_ctrl::transform(const tolvar::matrix& M, const vector3d& offset) { transform_shown(*list, M, offset); }

FUEL_ctrl::FUEL_ctrl(wxWindow* parent) : points_chunk_panel(parent, _("Thrusters")) {
  list = add_control(new thruster_bank_array_ctrl(this, 0, 0, 90, 330, wxString(), wxHORIZONTAL));
}

overlay_point_set FUEL_ctrl::get_overlay_points() { return thruster_overlay(get_value()); }

void FUEL_ctrl::set_overlay_points(const overlay_point_set& points) {
  auto v = get_value();
  if (write_back_thrusters(points, v)) set_value(v);
}

void FUEL_ctrl::transform(const tolvar::matrix& M, const vector3d& offset) { transform_shown(*list, M, offset); }

DOCK_ctrl::DOCK_ctrl(wxWindow* parent) : points_chunk_panel(parent, _("Docking Points")) {
  // This list takes the title first and the item caption second, so "Point" is the title here,
  // whereas the turret and path lists do not read their first string.
  list = add_control(new dock_pnt_array_ctrl(this, 0, 0, 60, 410, _("Point"), wxString()));
}

void DOCK_ctrl::select_path(index_path path) { list->select(std::move(path)); }

overlay_point_set DOCK_ctrl::get_overlay_points() { return dock_overlay(get_value()); }

void DOCK_ctrl::set_overlay_points(const overlay_point_set& points) {
  auto v = get_value();
  if (write_back_docks(points, v)) set_value(v);
}

// The shown dock's points move in the editor, while the paths it lists move in the model at once,
// before the panel itself is committed.
void DOCK_ctrl::transform(const tolvar::matrix& M, const vector3d& offset) {
  transform_shown_with_model(*list, M, offset);
}

// ---- insignia ------------------------------------------------------------------

INSG_ctrl::INSG_ctrl(wxWindow* parent) : list_chunk_panel(parent, _("Insignia")) {
  list = add_control(new insignia_array_ctrl(this, 0, 0, 60, 790, wxString(), wxString()));
}

void INSG_ctrl::set_value(const std::vector<hfg_insig>& v) { list->set_value(v); }

void INSG_ctrl::select_path(index_path path) { list->select(std::move(path)); }

// Names the insignia and its face, but not the corner. The overlay counts differently: there the
// pair is face and corner, see get_overlay_selection.
index_path INSG_ctrl::get_selection_path() {
  const int shown = shown_record();
  return {shown, shown < 0 ? -1 : faces_of(*list->item_editor).current_or_none()};
}

// Only the shown insignia is drawn, with its unsaved edits, and a null pointer stands for none.
// The pointer is to a local, so insignia_overlay must not keep it beyond the call.
overlay_point_set INSG_ctrl::get_overlay_points() {
  if (shown_record() < 0) return insignia_overlay(nullptr);
  const hfg_insig shown = list->item_editor->get_value();
  return insignia_overlay(&shown);
}

void INSG_ctrl::set_overlay_points(const overlay_point_set& points) {
  const int c = shown_record();
  if (c < 0) return;
  hfg_insig shown = list->item_editor->get_value();
  if (!write_back_insignia(points, shown)) return;
  // The overlay covers one insignia, so just that element is replaced and the list is not
  // reloaded. Both the stored element and the editor have to be set, or the two would disagree
  // about the shown record.
  list->data[c] = shown;
  list->item_editor->set_value(shown);
}

// Gives the face and the corner, for example 2 and 1 for corner 1 of face 2. Without a shown
// insignia both arguments keep the caller's values; an insignia without faces gives 0 and 0, not
// -1.
void INSG_ctrl::get_overlay_selection(int& l, int& item) {
  if (shown_record() < 0) return;
  auto& faces = faces_of(*list->item_editor);
  if (faces.data.empty()) {
    l = 0;
    item = 0;
    return;
  }
  l = faces.current_or_none();
  item = l < 0 ? -1 : corners_of(*faces.item_editor).current_or_none();
}

void INSG_ctrl::transform(const tolvar::matrix& M, const vector3d& offset) { transform_shown(*list, M, offset); }

// ---- weapon banks ----------------------------------------------------------------

template <int N>
WPNT_ctrl<N>::WPNT_ctrl(wxWindow* parent) : chunk_panel<std::vector<hfg_slot>>(parent, _("Weapon Points")) {
  bank_list = add_control(new weapon_point_type_ctrl(this, 0, 0, 90, 290, _("Gunpoint"), _("Bank"), wxHORIZONTAL));
}

// The list holds bare point vectors, so the weapon type N is put back on the banks here. Each call
// also overwrites current with what was read.
template <int N>
std::vector<hfg_slot> WPNT_ctrl<N>::get_value() {
  current = typed_banks(bank_list->get_value(), N);
  return current;
}

// current holds v as it was given until the next get_value replaces it with the banks read from
// the list.
template <int N>
void WPNT_ctrl<N>::set_value(const std::vector<hfg_slot>& v) {
  current = v;
  bank_list->set_value(split_banks(v, N));
}

// The model keeps the banks of both weapon types in one list and this panel edits only type N.
// Merging with the model's present list keeps the other type's banks, which a plain assignment
// would wipe out.
template <int N>
void WPNT_ctrl<N>::save_to_model(hfg_file* model) {
  model->set_weapon_bank_list(merge_banks(get_value(), N, model->get_weapon_bank_list()));
}

template <int N>
void WPNT_ctrl<N>::select_path(index_path path) {
  bank_list->select(std::move(path));
}

template <int N>
index_path WPNT_ctrl<N>::get_selection_path() {
  const int bank = bank_list->current_or_none();
  // The item editor is itself the point list, so it is asked directly and no points_of overload is
  // needed.
  return {bank, bank < 0 ? -1 : bank_list->item_editor->current_or_none()};
}

template <int N>
overlay_point_set WPNT_ctrl<N>::get_overlay_points() {
  return weapon_overlay(get_value(), N);
}

template <int N>
void WPNT_ctrl<N>::set_overlay_points(const overlay_point_set& points) {
  auto v = get_value();
  if (write_back_weapons(points, v)) set_value(v);
}

template <int N>
void WPNT_ctrl<N>::get_overlay_selection(int& l, int& item) {
  index_path p = get_selection_path();
  l = p[0];
  item = p[1];
}

template <int N>
void WPNT_ctrl<N>::set_overlay_selection(const int& l, const int& item) {
  // Bank before point, because changing the bank puts another bank's points into the item editor.
  bank_list->set_index(l);
  bank_list->item_editor->set_index(item);
}

template <int N>
void WPNT_ctrl<N>::transform(const tolvar::matrix& M, const vector3d& offset) {
  // The shown element is a plain vector of points, so the move goes through the typed banks, whose
  // elements have a transform. v[bank] relies on get_value giving the banks in the list's own
  // order.
  const int bank = bank_list->current_or_none();
  if (bank < 0) return;
  auto v = get_value();
  v[bank].transform(M, offset);
  set_value(v);
}

// The members are defined in this source file, so these two are the only values of N that other
// files can link to.
template class WPNT_ctrl<0>;
template class WPNT_ctrl<1>;

// A new panel needs its line here as well, pairing the value it edits with the panel class; the
// value type must be the one the panel's get_value returns.
template class model_editor_ctrl<std::vector<hfg_eye_pos>, EYE_ctrl>;
template class model_editor_ctrl<std::vector<hfg_special>, SPCL_ctrl>;
template class model_editor_ctrl<std::vector<hfg_path>, PATH_ctrl>;
template class model_editor_ctrl<std::vector<hfg_turret>, TGUN_ctrl>;
template class model_editor_ctrl<std::vector<hfg_glow_array>, GLOW_ctrl>;
template class model_editor_ctrl<std::vector<hfg_thruster>, FUEL_ctrl>;
template class model_editor_ctrl<std::vector<hfg_dock_point>, DOCK_ctrl>;
template class model_editor_ctrl<std::vector<hfg_insig>, INSG_ctrl>;
template class model_editor_ctrl<std::vector<hfg_slot>, WPNT_ctrl<0>>;
template class model_editor_ctrl<std::vector<hfg_slot>, WPNT_ctrl<1>>;
