// The file handed to the program the desktop associates with a texture: a
// plain file as it is, an image inside a VP archive as a copy of the entry
// in a fresh folder of its own under the temporary folder, named as the
// entry is (so the extension that chose the program stays, and nothing of
// the archive's folders comes along). The copies are left for the program,
// which may still be reading them when the editor exits.
#pragma once

#include <string>

struct external_file {
  std::string path;       // empty: nothing to open
  std::string extension;  // the entry's, without the dot; may be empty
  bool copied = false;    // true when `path` is a copy taken out of an archive
};

// `name` is a texture file name as the view reports it (see split_vp_name).
// An empty name gives nothing; an archive entry that cannot be copied gives
// nothing and leaves no file or folder behind. `temp_folder` empty: the
// system's temporary folder.
external_file file_for_external_program(const std::string& name, const std::string& temp_folder = std::string());
