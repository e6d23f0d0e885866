/*
 * Builds the entry forms for single model records, such as path points, turrets, dock points and
 * insignias, and converts between a record and the controls that show it. Constructors stack the
 * controls in the editor's sizer through the helpers at the top. set_value spreads a record over
 * the controls and get_value assembles a fresh one from them, so the controls are the store for
 * what is being edited; the turret's type, which has no control, is the exception. Editors with a
 * transform read their record, change it and set it again, and the insignia editor can also
 * generate its faces from the model.
 */
#include "workspace/record_editors.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include <optional>
#include <vector>

#include "editors/editor_events.h"
#include "editors/logic/editor_services.h"
#include "editors/index_array_ctrls.h"
#include "editors/value_array_ctrls.h"
#include "model/hfg_file.h"
#include "workspace/logic/insignia_projection.h"
#include "workspace/record_lists.h"

namespace {

// Every field of a record editor: a child of the editor at (0, 0), one row
// of its sizer (proportion 0, expanding, no border), laid out at once.
template <class C>
C* add_row(wxSizer* sizer, C* control, int proportion = 0, int flags = wxEXPAND) {
  // Returns the pointer with its own type, so a caller can create, place and store a control in
  // one expression. The sizer does not own the control; its parent window destroys it.
  sizer->Add(control, proportion, flags, 0);
  sizer->Layout();
  return control;
}

// Fits controls whose constructor takes owner, position, size and label and nothing more. C
// appears only in the result, so callers have to name it; controls with further arguments go
// through add_row directly.
template <class C>
C* field(wxWindow* owner, wxSizer* sizer, const wxString& label, int w = 60, int h = 40) {
  return add_row(sizer, new C(owner, 0, 0, w, h, label));
}

suggest_string_ctrl* suggest_field(wxWindow* owner, wxSizer* sizer, const wxString& label,
                                   std::vector<std::string> suggestions) {
  return add_row(sizer, new suggest_string_ctrl(owner, 0, 0, 60, 40, label, std::move(suggestions), 0));
}

// Used wherever a record refers to a subobject: the eye's parent, the glow bank's parent and the
// turret's base and arm.
model_list_ctrl* subobject_field(wxWindow* owner, wxSizer* sizer, const wxString& label) {
  return add_row(sizer, new model_list_ctrl(owner, 0, 0, 60, 40, label, wxHORIZONTAL, 0));
}

// The point lists inside records are reached by the second entry of a
// chunk panel's index path: [point] here.
template <class L>
void select_point(L* list, const index_path& path) {
  // With three points, index 2 is accepted and 3 refused; an empty list refuses every index. A
  // refused path leaves the selection alone. The cast keeps the comparison signed.
  if (path.empty() || path[0] < 0 || path[0] >= static_cast<int>(list->data.size())) return;
  list->set_index(path[0]);
}

}  // namespace

// ---- point and small records ----

path_vert_ctrl::path_vert_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption,
                               int orientation)
    : editor<hfg_pvert>(parent, x, y, w, h, orientation, caption, -1) {
  // Rows appear in the order of these calls, because each one appends to the sizer. Reordering
  // them changes the form but not the record, since get_value and set_value go by name.
  radius = field<float_ctrl>(this, sizer, _("Radius"));
  position = field<vector_ctrl>(this, sizer, _("Position"));
}

hfg_pvert path_vert_ctrl::get_value() {
  // The braces give each member a defined start value. Nothing is carried over from the record
  // last set, unlike in header_ctrl, so a member added to the record needs a control and a line in
  // both get_value and set_value, or it falls back to its default on every read.
  hfg_pvert r{};
  r.radius = radius->get_value();
  r.position = position->get_value();
  return r;
}

void path_vert_ctrl::set_value(const hfg_pvert& v) {
  radius->set_value(v.radius);
  position->set_value(v.position);
}

hard_point_ctrl::hard_point_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption,
                                 int orientation)
    : editor<hfg_hardpoint>(parent, x, y, w, h, orientation, caption, -1) {
  point = field<vector_ctrl>(this, sizer, _("Point"));
  normal = field<normal_ctrl>(this, sizer, _("Normal"));
}

hfg_hardpoint hard_point_ctrl::get_value() {
  hfg_hardpoint r{};
  r.point = point->get_value();
  r.normal = normal->get_value();
  return r;
}

void hard_point_ctrl::set_value(const hfg_hardpoint& v) {
  point->set_value(v.point);
  normal->set_value(v.normal);
}

glow_point_ctrl::glow_point_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption,
                                 int orientation)
    : editor<hfg_thrust_glow>(parent, x, y, w, h, orientation, caption, -1) {
  radius = field<float_ctrl>(this, sizer, _("Radius"));
  position = field<vector_ctrl>(this, sizer, _("position"));
  normal = field<normal_ctrl>(this, sizer, _("Normal"));
}

hfg_thrust_glow glow_point_ctrl::get_value() {
  hfg_thrust_glow r{};
  r.radius = radius->get_value();
  r.position = position->get_value();
  r.normal = normal->get_value();
  return r;
}

void glow_point_ctrl::set_value(const hfg_thrust_glow& v) {
  radius->set_value(v.radius);
  position->set_value(v.position);
  normal->set_value(v.normal);
}

eye_point_ctrl::eye_point_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption,
                               int orientation)
    : editor<hfg_eye_pos>(parent, x, y, w, h, orientation, caption, -1) {
  parent_subobject = subobject_field(this, sizer, _("Subobject Parent"));
  offset = field<vector_ctrl>(this, sizer, _("Offset"));
  normal = field<normal_ctrl>(this, sizer, _("Normal"));
}

hfg_eye_pos eye_point_ctrl::get_value() {
  hfg_eye_pos r{};
  r.parent_subobject = parent_subobject->get_value();
  r.offset = offset->get_value();
  r.normal = normal->get_value();
  return r;
}

void eye_point_ctrl::set_value(const hfg_eye_pos& v) {
  parent_subobject->set_value(v.parent_subobject);
  offset->set_value(v.offset);
  normal->set_value(v.normal);
}

cross_section_editor::cross_section_editor(wxWindow* parent, int x, int y, int w, int h,
                                           const wxString& caption, int orientation)
    : editor<hfg_crs_sect>(parent, x, y, w, h, orientation, caption, -1) {
  radius = field<float_ctrl>(this, sizer, _("Radius"));
  depth = field<float_ctrl>(this, sizer, _("Depth"));
}

hfg_crs_sect cross_section_editor::get_value() {
  hfg_crs_sect r{};
  r.radius = radius->get_value();
  r.depth = depth->get_value();
  return r;
}

void cross_section_editor::set_value(const hfg_crs_sect& v) {
  radius->set_value(v.radius);
  depth->set_value(v.depth);
}

insignia_vert_ctrl::insignia_vert_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption,
                                       int orientation)
    : editor<hfg_insig_face_vert>(parent, x, y, w, h, orientation, caption, -1) {
  position = field<vector_ctrl>(this, sizer, _("Position"));
  u = field<float_ctrl>(this, sizer, _("u"));
  v = field<float_ctrl>(this, sizer, _("v"));
}

// Describes one corner as a record of its own, a form that exists for the corner list. The face
// itself stores its corners as parallel arrays, and insignia_face_ctrl converts between the two.
hfg_insig_face_vert insignia_vert_ctrl::get_value() {
  hfg_insig_face_vert r{};
  r.position = position->get_value();
  r.u = u->get_value();
  r.v = v->get_value();
  return r;
}

void insignia_vert_ctrl::set_value(const hfg_insig_face_vert& value) {
  position->set_value(value.position);
  u->set_value(value.u);
  v->set_value(value.v);
}

insignia_generator_ctrl::insignia_generator_ctrl(wxWindow* parent, int x, int y, int w, int h,
                                                 const wxString& caption, int orientation)
    : editor<hfg_insig_generator>(parent, x, y, w, h, orientation, caption, -1) {
  // These settings feed project_insignia when the Project button is pressed. They are also part of
  // the insignia record, so they are loaded and read back with it.
  position = field<vector_ctrl>(this, sizer, _("Position"));
  projection = field<vector_ctrl>(this, sizer, _("Projection vector"));
  up = field<vector_ctrl>(this, sizer, _("Up vector"));
  length = field<float_ctrl>(this, sizer, _("Length"));
  back_off = field<float_ctrl>(this, sizer, _("Back-off distance"));
  subdivision = field<int_ctrl>(this, sizer, _("Subdivision"));
  merge_threshold = field<float_ctrl>(this, sizer, _("Polygon merge threshold"));
}

hfg_insig_generator insignia_generator_ctrl::get_value() {
  hfg_insig_generator r{};
  r.position = position->get_value();
  r.projection = projection->get_value();
  r.up = up->get_value();
  r.length = length->get_value();
  r.back_off = back_off->get_value();
  r.subdivision = subdivision->get_value();
  r.merge_threshold = merge_threshold->get_value();
  return r;
}

void insignia_generator_ctrl::set_value(const hfg_insig_generator& v) {
  position->set_value(v.position);
  projection->set_value(v.projection);
  up->set_value(v.up);
  length->set_value(v.length);
  back_off->set_value(v.back_off);
  subdivision->set_value(v.subdivision);
  merge_threshold->set_value(v.merge_threshold);
}

insignia_face_ctrl::insignia_face_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption,
                                       int orientation)
    : editor<hfg_insig_face>(parent, x, y, w, h, orientation, caption, -1) {
  corners = add_row(sizer, new insignia_vert_array_ctrl(this, 0, 0, 60, 410, _("Vertexes"), no_item_caption()));
}

// A face has exactly three corners, but the list control may hold another number. Two entries
// leave the third corner at its default, and of five entries the last two are dropped.
hfg_insig_face insignia_face_ctrl::get_value() {
  hfg_insig_face r{};
  const std::vector<hfg_insig_face_vert> list = corners->get_value();
  for (size_t i = 0; i < 3 && i < list.size(); ++i) {
    r.point[i] = list[i].position;
    r.u[i] = list[i].u;
    r.v[i] = list[i].v;
  }
  return r;
}

// Turns the parallel arrays into three list entries, entry i taking element i of each array. The
// list is given three entries even when the face came from a shorter one.
void insignia_face_ctrl::set_value(const hfg_insig_face& v) {
  std::vector<hfg_insig_face_vert> list(3);
  for (size_t i = 0; i < 3; ++i) {
    list[i].position = v.point[i];
    list[i].u = v.u[i];
    list[i].v = v.v[i];
  }
  corners->set_value(list);
}

// ---- records with lists, names and properties ----

path_ctrl::path_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption, int orientation)
    : editor<hfg_path>(parent, x, y, w, h, orientation, caption, -1) {
  name = field<string_ctrl>(this, sizer, _("Name"));
  // Read once: the suggestions are those of the model as the panel opens.
  std::vector<std::string> subsystems;
  get_subsystem_names(subsystems);
  // The names gathered above are only suggestions for the field; get_value takes the parent from
  // the control without comparing it with them.
  parent_name = suggest_field(this, sizer, _("Parent"), subsystems);
  verts = add_row(sizer, new point_array_ctrl(this, 0, 0, 60, 150, _("Verts"), wxString(), wxHORIZONTAL));
}

hfg_path path_ctrl::get_value() {
  hfg_path r{};
  r.name = name->get_value();
  r.parent = parent_name->get_value();
  r.verts = verts->get_value();
  return r;
}

void path_ctrl::set_value(const hfg_path& v) {
  name->set_value(v.name);
  parent_name->set_value(v.parent);
  verts->set_value(v.verts);
}

// The chunk panel's own index is already gone here: [4, 2] in the panel means point 2 of path 4,
// and this editor receives [2].
void path_ctrl::select(index_path path) { select_point(verts, path); }

// Starts from the controls, so edits not yet saved are transformed too. The record needs no model
// for this, unlike the dock point and special point below.
void path_ctrl::transform(const tolvar::matrix& M, const vector3d& t) {
  hfg_path r = get_value();
  r.transform(M, t);
  set_value(r);
}

thruster_bank_point_ctrl::thruster_bank_point_ctrl(wxWindow* parent, int x, int y, int w, int h,
                                                   const wxString& caption, int orientation)
    : editor<hfg_thruster>(parent, x, y, w, h, orientation, caption, -1) {
  properties = suggest_field(this, sizer, _("Properties"), {"$engine_subsystem=Engine"});
  // The glow bank editor uses the same list control for its points, so a change to that control
  // shows in both.
  points = add_row(sizer, new glow_point_array_ctrl(this, 0, 0, 60, 215, _("Glow Points"), wxHORIZONTAL));
}

hfg_thruster thruster_bank_point_ctrl::get_value() {
  hfg_thruster r{};
  r.properties = properties->get_value();
  r.points = points->get_value();
  return r;
}

void thruster_bank_point_ctrl::set_value(const hfg_thruster& v) {
  properties->set_value(v.properties);
  points->set_value(v.points);
}

void thruster_bank_point_ctrl::select(index_path path) { select_point(points, path); }

glow_bank_point_ctrl::glow_bank_point_ctrl(wxWindow* parent, int x, int y, int w, int h,
                                           const wxString& caption, int orientation)
    : editor<hfg_glow_array>(parent, x, y, w, h, orientation, caption, -1) {
  displacement_time = field<int_ctrl>(this, sizer, _("Displacement Time"));
  on_time = field<int_ctrl>(this, sizer, _("On Time"));
  off_time = field<int_ctrl>(this, sizer, _("Off Time"));
  parent_subobject = subobject_field(this, sizer, _("Parent Subobject"));
  lod = field<int_ctrl>(this, sizer, _("LOD"));
  type = field<int_ctrl>(this, sizer, _("Type"));
  properties = suggest_field(this, sizer, _("Properties"), {"$glow_texture="});
  points = add_row(sizer, new glow_point_array_ctrl(this, 0, 0, 60, 215, _("Glow Points"), wxHORIZONTAL));
}

hfg_glow_array glow_bank_point_ctrl::get_value() {
  hfg_glow_array r{};
  r.displacement_time = displacement_time->get_value();
  r.on_time = on_time->get_value();
  r.off_time = off_time->get_value();
  r.parent_subobject = parent_subobject->get_value();
  r.lod = lod->get_value();
  r.type = type->get_value();
  r.properties = properties->get_value();
  r.points = points->get_value();
  return r;
}

void glow_bank_point_ctrl::set_value(const hfg_glow_array& v) {
  displacement_time->set_value(v.displacement_time);
  on_time->set_value(v.on_time);
  off_time->set_value(v.off_time);
  parent_subobject->set_value(v.parent_subobject);
  lod->set_value(v.lod);
  type->set_value(v.type);
  properties->set_value(v.properties);
  points->set_value(v.points);
}

void glow_bank_point_ctrl::select(index_path path) { select_point(points, path); }

turret_ctrl::turret_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption, int orientation)
    : editor<hfg_turret>(parent, x, y, w, h, orientation, caption, -1) {
  base = subobject_field(this, sizer, _("Turret Base"));
  arm = subobject_field(this, sizer, _("Turret Arm"));
  normal = field<normal_ctrl>(this, sizer, _("Normal"));
  fire_points = add_row(sizer, new vector_array_ctrl(this, 0, 100, 90, 110, _("Points"), no_item_caption(),
                                                     wxVERTICAL, wxEXPAND, ID_ITEM_ARRAY));
}

hfg_turret turret_ctrl::get_value() {
  hfg_turret r{};
  // The type has no control. It is remembered by set_value and returned here unchanged; without
  // this line, reading an edited turret would reset its type to the default.
  r.type = type;
  r.base_subobject = base->get_value();
  r.arm_subobject = arm->get_value();
  r.normal = normal->get_value();
  r.fire_points = fire_points->get_value();
  return r;
}

void turret_ctrl::set_value(const hfg_turret& v) {
  // Has to be taken over with the visible fields, otherwise get_value would combine this turret's
  // values with the type of the one shown before.
  type = v.type;
  base->set_value(v.base_subobject);
  arm->set_value(v.arm_subobject);
  normal->set_value(v.normal);
  fire_points->set_value(v.fire_points);
}

void turret_ctrl::select(index_path path) { select_point(fire_points, path); }

dock_pnt_ctrl::dock_pnt_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption,
                             int orientation)
    : editor<hfg_dock_point>(parent, x, y, w, h, orientation, caption, -1) {
  properties = suggest_field(this, sizer, _("Properties"), {"$name=Docking Point"});
  paths = add_row(sizer, new path_idx_array_ctrl(this, 0, 0, 60, 110, _("Paths"), no_item_caption(), wxVERTICAL,
                                                 0, -1));
  points = add_row(sizer, new hard_point_array_ctrl(this, 0, 0, 60, 170, _("Points"), wxHORIZONTAL));
}

hfg_dock_point dock_pnt_ctrl::get_value() {
  hfg_dock_point r{};
  r.properties = properties->get_value();
  r.paths = paths->get_value();
  r.points = points->get_value();
  return r;
}

void dock_pnt_ctrl::set_value(const hfg_dock_point& v) {
  properties->set_value(v.properties);
  paths->set_value(v.paths);
  points->set_value(v.points);
}

// The record has two lists, but an index path addresses the points; the list of paths cannot be
// selected this way.
void dock_pnt_ctrl::select(index_path path) { select_point(points, path); }

// The dock point's transform takes the model as well as the matrix, so without a current model the
// controls stay as they are. The record is read from the controls, which brings unsaved edits
// along.
void dock_pnt_ctrl::transform(const tolvar::matrix& M, const vector3d& t) {
  hfg_file* model = current_model();
  if (!model) return;
  hfg_dock_point r = get_value();
  r.transform(*model, M, t);
  set_value(r);
}

// The Project button is handled inside this editor. on_generate does not call Skip, so the click
// goes no further; the panels above learn of the result through the editor event sent at its end.
wxBEGIN_EVENT_TABLE(insignia_ctrl, editor<hfg_insig>)
  EVT_BUTTON(ID_PROJECT_INSIGNIA, insignia_ctrl::on_generate)
wxEND_EVENT_TABLE()

insignia_ctrl::insignia_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption,
                             int orientation)
    : editor<hfg_insig>(parent, x, y, w, h, orientation, caption, -1) {
  lod = field<int_ctrl>(this, sizer, _("LOD"));
  offset = field<vector_ctrl>(this, sizer, _("Offset"));
  faces = add_row(sizer, new insignia_face_array_ctrl(this, 0, 0, 60, 310, _("Faces"), no_item_caption()));
  projection = add_row(sizer, new insignia_generator_ctrl(this, 0, 0, 60, 300, _("Projection"), wxVERTICAL));
  // Flags of 0 replace the default wxEXPAND, so the button keeps its own width instead of filling
  // the row.
  project = add_row(sizer, new wxButton(this, ID_PROJECT_INSIGNIA, _("Project")), 0, 0);
}

// Reading has a side effect: it switches the projection settings and the button on or off to match
// the face list. Once the last face is deleted, the next read makes projecting possible again.
// set_value does not touch this state, so code that relies on it has to read the value afterwards.
hfg_insig insignia_ctrl::get_value() {
  hfg_insig r{};
  r.lod = lod->get_value();
  r.offset = offset->get_value();
  r.faces = faces->get_value();
  r.generator = projection->get_value();
  // Faces already laid out are not projected over.
  const bool can_project = r.faces.empty();
  projection->Enable(can_project);
  project->Enable(can_project);
  return r;
}

void insignia_ctrl::set_value(const hfg_insig& v) {
  lod->set_value(v.lod);
  offset->set_value(v.offset);
  faces->set_value(v.faces);
  projection->set_value(v.generator);
}

// Passes the whole path on to the face list, where the other editors use its first entry
// themselves.
void insignia_ctrl::select(index_path path) { faces->select(std::move(path)); }

// Projects with the LOD and settings now in the controls, saved or not, against the current model.
// If there is no model or project_insignia returns nothing, the editor keeps its faces, offset and
// enabled state.
void insignia_ctrl::on_generate(wxCommandEvent&) {
  hfg_file* model = current_model();
  if (!model) return;
  const std::optional<hfg_insig> made = project_insignia(*model, lod->get_value(), projection->get_value());
  if (!made) return;
  // Faces, offset and LOD are taken from the result as a set. The generator settings are not
  // copied back, so they stay as the user entered them.
  faces->set_value(made->faces);
  offset->set_value(made->offset);
  lod->set_value(made->lod);
  // Blocks a second projection over the new faces at once, without waiting for the next get_value
  // to do it.
  projection->Disable();
  project->Disable();
  // Sent last, so that a listener reading the editor gets the new faces together with their offset
  // and LOD.
  send_editor_event(*this, EDITOR_DATA_CHANGED, 0, 0);
}

spcl_point_ctrl::spcl_point_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption,
                                 int orientation)
    : editor<hfg_special>(parent, x, y, w, h, orientation, caption, -1) {
  // Name and radius share a row, which field cannot build because it gives each control a row of
  // its own. Equal proportions split what the fixed 20 pixel gap leaves: a row 220 wide gives 100
  // to each, if their minimum sizes allow it.
  wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
  name = new suggest_string_ctrl(this, 0, 0, 60, 40, _("Name"),
                                 {"$Engine", "$Weapons", "$Sensors", "$Communication", "$Navigation",
                                  "$Fighterbay", "$Bridge", "$Reactor"},
                                 0);
  row->Add(name, 1, 0, 0);
  row->Add(20, 40);
  radius = new float_ctrl(this, 0, 0, 60, 40, _("Radius"));
  row->Add(radius, 1, 0, 0);
  sizer->Add(row, 0, wxEXPAND, 0);
  sizer->Layout();
  // Twice the default height of 40, as this control holds several lines of properties.
  properties = field<multi_string_ctrl>(this, sizer, _("Properties"), 60, 80);
  position = field<vector_ctrl>(this, sizer, _("Position"));
}

hfg_special spcl_point_ctrl::get_value() {
  hfg_special r{};
  r.name = name->get_value();
  r.radius = radius->get_value();
  r.properties = properties->get_value();
  // The record calls this member point, while the control and its label say position; set_value
  // makes the same crossing the other way.
  r.point = position->get_value();
  return r;
}

void spcl_point_ctrl::set_value(const hfg_special& v) {
  name->set_value(v.name);
  radius->set_value(v.radius);
  properties->set_value(v.properties);
  position->set_value(v.point);
}

// Follows the dock point's pattern: the record's transform needs the model, so without one nothing
// changes, and the values come from the controls and return to them. The model itself is not
// written here; the result reaches it when the record is saved.
void spcl_point_ctrl::transform(const tolvar::matrix& M, const vector3d& t) {
  hfg_file* model = current_model();
  if (!model) return;
  hfg_special r = get_value();
  r.transform(*model, M, t);
  set_value(r);
}
