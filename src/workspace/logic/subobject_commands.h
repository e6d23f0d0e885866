// Model commands of the tree and the subobject panel that need no window:
// dropping a dragged tree item, and copying or deleting a subobject with its
// children and turrets. The questions are asked through `ask` so that the
// main panel can show message boxes and tests can script the answers.
#pragma once

#include <functional>
#include <string>

#include "workspace/logic/tree_entries.h"

class hfg_file;

// Asks a Yes/No question (text, caption); true for Yes. Texts are English
// and go through the translation lookup where they are shown.
using yes_no_question = std::function<bool(const std::string& text, const std::string& caption)>;

// Applies the drop of `source` (the dragged item's data, with its copy flag)
// onto `target`: a subobject gets a new parent (-1 for "SubObjects"), a point
// moves (or, with `copy`, is copied) to the end of another bank, dock,
// thruster, glow bank, turret or path of its kind. False, with nothing
// changed, for a refused drop: other chunk types, the item itself, a point
// dropped onto a point, a subobject dropped onto its own descendant, records
// that do not exist.
bool apply_tree_drop(hfg_file& model, const tree_node& source, const tree_node& target);

// Appends copies of every descendant of subobject `old_parent`, the copies'
// parents pointing at the copies (the first level at `new_parent`). Stops on
// parent loops.
void copy_subobject_children(hfg_file& model, int new_parent, int old_parent);

// Deletes every descendant of subobject `parent`, deepest first; returns the
// smallest index deleted (INT_MAX for none). After it, `parent` may have a
// lower index: read it again from `active_subobject` where it was active.
int delete_subobject_children(hfg_file& model, int parent);

// The question texts, exactly as shown.
extern const char* const copy_children_question;
extern const char* const copy_turret_question;
extern const char* const copy_caption;
extern const char* const delete_confirm_question;  // one %s: the subobject's name
extern const char* const delete_children_question;
extern const char* const delete_turret_question;
extern const char* const delete_caption;

// Copies the active subobject (asking whether to copy its children and,
// for a turret base, its turrets) and makes the copy active. False when the
// active subobject is not valid (nothing asked, nothing changed).
bool copy_active_subobject(hfg_file& model, const yes_no_question& ask);

// Deletes the active subobject after the confirmation (asking about its
// children and turrets); the subobject that becomes active is the deleted
// one's parent. False when nothing was deleted (invalid, or No).
bool delete_active_subobject(hfg_file& model, const yes_no_question& ask);
