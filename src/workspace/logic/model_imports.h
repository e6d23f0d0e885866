// Taking data from a second model (loaded from another file) into the edited
// one: subobjects with their children, turrets and paths; the ten lists that
// are not subobjects; all geometry with its textures. The other model is
// never changed. Indices that name nothing in the other model's own lists
// (a parent or texture out of range) become -1 instead of being carried over.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "workspace/logic/subobject_commands.h"

class hfg_file;

// Whole-string, exact comparisons.
bool contains_string(const std::vector<std::string>& list, const std::string& s);
int index_of_string(const std::vector<std::string>& list, const std::string& s);

// Appends the other model's texture names that the model lacks (tested
// against the list as it was before) and returns, for each of the other
// model's textures, its index in the model's list.
std::vector<int> merge_textures(hfg_file& model, const hfg_file& other);

// Appends copies of the other model's descendants of its subobject
// `other_parent`, depth first in index order, the first level with parent
// `new_parent`. `index_map` (sized to the other model's subobjects, -1 for
// not imported) receives each copy's index; polygons' textures go through
// `textures` (merge_textures). Stops on parent loops.
void import_subobject_children(hfg_file& model, int new_parent, int other_parent, const hfg_file& other,
                               std::vector<int>& index_map, const std::vector<int>& textures);

extern const char* const import_children_question;
extern const char* const import_turret_question;
extern const char* const import_subsystem_question;
extern const char* const import_caption;

// The subobject panel's Load: `choice` 0 imports every subobject of `other`
// (parents kept among the copies), k >= 1 imports subobject k - 1 as a new
// top-level subobject, asking whether to bring its children, its turrets
// and its paths. Missing textures are added and polygon textures translated.
// Returns the index of the first subobject appended, or -1 when `choice`
// names nothing.
int import_subobjects(hfg_file& model, const hfg_file& other, int choice, const yes_no_question& ask);

// Replaces paths, docks, eyes, glow banks, insignia, shield triangles,
// special points, thrusters, turrets and weapon banks by the other model's.
// Header, auto-centre, textures, subobjects and comments stay.
void replace_non_subobject_data(hfg_file& model, const hfg_file& other);

// Appends every subobject of the other model (parents kept among the
// copies) with its textures merged and translated.
void import_geometry(hfg_file& model, const hfg_file& other);

// The grid counts (x, z) of the moment-of-inertia estimate for the model's
// bounding box.
std::pair<int, int> moi_grid_counts(const hfg_file& model);
extern const char* const moi_question;
extern const char* const moi_caption;

// A texture file name as the view reports it: a plain path, or an archive
// path followed by ':' and an entry name ("/t/data.vp:hull.dds").
struct texture_file_name {
  std::string archive;    // empty for a plain file
  std::string entry;      // the entry (or the plain path)
  std::string extension;  // the entry's text after its last '.', empty without one
};
// Splits at the last ':' when the name holds ".vp:" (any case).
texture_file_name split_vp_name(const std::string& name);
// The entry's own file name, without any folders it is stored under.
std::string entry_file_name(const std::string& entry);
