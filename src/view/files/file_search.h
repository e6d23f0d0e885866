// Folder listings and the name matching of the texture search. Pure file
// system code: no toolkit, no OpenGL.
#pragma once

#include <string>
#include <vector>

// A copy in which every byte has bit 0x20 set. 'A'..'Z' become 'a'..'z';
// digits, '.', '-', ' ' and small letters stay; some punctuation changes too
// ('_' becomes 0x7F, '\' becomes '|'). Fold both sides of a comparison this
// way, and test extensions only on characters it leaves alone.
std::string lower_copy(const std::string& s);

// '*' matches any run of characters (also none), '?' exactly one, every
// other character itself. The comparison is exact: callers fold case first.
// A null pointer counts as the empty text.
bool wildcard_match(const char* pattern, const char* text);
inline bool wildcard_match(const std::string& pattern, const std::string& text) {
  return wildcard_match(pattern.c_str(), text.c_str());
}

// out = dir + name, with one '/' inserted when dir does not end with one.
// False (out untouched) when dir is empty.
bool join_path(std::string* out, const std::string& name, const std::string& dir);

// dir joined with `relative` ("data/maps/"), each component matched without
// regard to case against what exists on disk, so that "Data/Maps" is found
// too. Components that do not exist are joined as given.
std::string join_path_nocase(const std::string& dir, const std::string& relative);

// The non-directory entries of one folder whose names match a pattern.
struct file_list {
  // Matching names, sorted by their bytes so that every run lists a folder
  // in the same order.
  std::vector<std::string> names;
  // The folder passed to fill, as given.
  std::string dir;

  // Lists dir. The pattern is matched with wildcard_match on lower_copy of
  // both sides, so "*.vp" also finds "TEX.VP". A folder that cannot be
  // listed (or an empty dir) gives an empty list; dir is stored anyway.
  void fill(const std::string& dir, const std::string& pattern);

  // Index of the first name after `start` (-1: from the first) that matches
  // pattern after folding both sides; -1 when none.
  int find_next(int start, const std::string& pattern) const;

  int size() const { return static_cast<int>(names.size()); }
};
