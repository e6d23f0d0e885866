// The points each kind of chunk panel hands the 3D view, and the rules by
// which points the view moved come back into the panel's value. Pure: the
// panels call these on their own values.
//
// Builders return a complete overlay_point_set (lists, flags, colours read
// from editor_colors at the moment of the call). A write_back_* function
// changes `value` only when the set has exactly the shape of the value (the
// list and point counts the builder would give); otherwise it leaves it as it
// was and returns false. Nothing is ever half taken.
#pragma once

#include <vector>

#include "model/records.h"
#include "view/logic/overlay.h"

// No lists, colours 0, flags overlay_hidden, detail level -1.
overlay_point_set default_overlay_set();
// The default set with `flags` and the three colours of
// editor_colors[color_set] (a COLOR_* index), read now.
overlay_point_set colored_overlay_set(int color_set, int flags);

// Auto-centre: one hidden point; only the ACEN selected-item colour.
overlay_point_set auto_centre_overlay(const vector3d& point);
bool write_back_auto_centre(const overlay_point_set& set, vector3d& point);

// Subobject: one hidden point at its offset, colours 0.
overlay_point_set subobject_overlay(const vector3d& offset);
bool write_back_subobject(const overlay_point_set& set, vector3d& offset);

// One list, a point per record.
overlay_point_set eye_overlay(const std::vector<hfg_eye_pos>& eyes);
bool write_back_eyes(const overlay_point_set& set, std::vector<hfg_eye_pos>& eyes);
overlay_point_set special_overlay(const std::vector<hfg_special>& specials);
bool write_back_specials(const overlay_point_set& set, std::vector<hfg_special>& specials);

// A list per record, a point per vertex or point of the record.
overlay_point_set path_overlay(const std::vector<hfg_path>& paths);
bool write_back_paths(const overlay_point_set& set, std::vector<hfg_path>& paths);
overlay_point_set turret_overlay(const std::vector<hfg_turret>& turrets);
bool write_back_turrets(const overlay_point_set& set, std::vector<hfg_turret>& turrets);
overlay_point_set glow_bank_overlay(const std::vector<hfg_glow_array>& banks);
bool write_back_glow_banks(const overlay_point_set& set, std::vector<hfg_glow_array>& banks);
overlay_point_set thruster_overlay(const std::vector<hfg_thruster>& thrusters);
bool write_back_thrusters(const overlay_point_set& set, std::vector<hfg_thruster>& thrusters);
overlay_point_set dock_overlay(const std::vector<hfg_dock_point>& docks);
bool write_back_docks(const overlay_point_set& set, std::vector<hfg_dock_point>& docks);
// The banks one weapon panel shows (all of one type): type 0 takes the gun
// colours, any other the missile colours.
overlay_point_set weapon_overlay(const std::vector<hfg_slot>& banks, int type);
bool write_back_weapons(const overlay_point_set& set, std::vector<hfg_slot>& banks);

// Insignia: only the current one (null: none). With faces, a closed
// triangle per face at the insignia's offset; without, the preview of the
// area a projection would cover.
overlay_point_set insignia_overlay(const hfg_insig* current);
// List 0: the generator's position; list 1: the corners of the square it
// projects. Empty when the settings give no square (a zero projection or
// up vector, an up vector along the projection, a length not above 0).
std::vector<std::vector<overlay_point>> insignia_preview(const hfg_insig_generator& g);
// The preview's centre moved: the generator takes point 0 of list 0. Only
// for an insignia without faces.
bool write_back_insignia(const overlay_point_set& set, hfg_insig& current);
