// Long number lists of a document read ahead of the DOM. The DOM reads each
// value of a typed list with sscanf, which took most of an import's time.
// A list whose every value is a plain decimal number (which sscanf and
// std::from_chars turn into the same double) is read here instead: the DOM
// opens the text with a marker number in its place, and the values go into
// the DOM's list afterwards. The document the import sees is the one the
// DOM would have made of the whole text.
#pragma once

#include <string>
#include <vector>

#include <dae.h>

#include "collada/dae_xml.h"

class dae_read_ahead {
 public:
  // Reads the lists at `places` of `text` that are plain numbers. False
  // when there is none: the text then goes to the DOM as it is.
  bool read(const std::string& text, const std::vector<dae_xml_index::list_text>& places);
  // The text with a marker in place of each list read ahead. Line breaks
  // stay where they were, so that the DOM's messages name the same lines.
  const std::string& text() const { return text_; }
  // Puts the values read ahead into the document the DOM made of text().
  // False when any list read ahead did not come out of the DOM as a typed
  // list holding its marker; the whole text must then be opened instead.
  bool fill(DAE& dae);

 private:
  struct list {
    std::vector<double> floats;
    std::vector<unsigned long long> indices;
    bool is_float;
  };
  std::vector<list> lists_;
  std::string text_;
};
