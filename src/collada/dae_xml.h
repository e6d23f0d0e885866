// What the XML text of a document says, read with libxml2 (the parser the
// COLLADA DOM itself is built on) before the DOM opens it:
//
// - whether the text is well-formed at all: the DOM, handed a document with
//   unclosed tags, can report the same error without end instead of
//   failing;
// - the ids and reference attributes (url, source, target) exactly as the
//   XML holds them. The DOM keeps a reference only when it parses as a URI
//   (a "#" fragment holding "<", a quote, a blank, "#" or a non-ASCII
//   letter comes back empty) and cuts ids at blanks, so a document that
//   other readers open whole would lose its geometry in silence.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <dae.h>

class dae_xml_index {
 public:
  dae_xml_index();
  ~dae_xml_index();
  dae_xml_index(const dae_xml_index&) = delete;
  dae_xml_index& operator=(const dae_xml_index&) = delete;

  // Parses the text (never from the network, no entity expansion). False
  // when it is not well-formed XML; problem() then says where and why, as
  // "line N: message".
  bool parse(const std::string& text);
  const std::string& problem() const { return problem_; }

  // The elements of a mesh that the DOM reads as typed number lists (a
  // source's float_array, the p of triangles and polylist, a polylist's
  // vcount): where their text begins in the parsed text, in document
  // order. Known after parse, for a document that declares no entities.
  struct list_text {
    std::size_t offset;  // the first byte after the start tag
    bool floats;         // a float_array, else a list of indices
  };
  const std::vector<list_text>& list_texts() const { return list_texts_; }

  // Pairs the elements of the parsed text with those of the DOM document
  // opened from the same text (element by element, by name, in document
  // order; elements the DOM left out are passed over) and then frees the
  // parsed text.
  void attach(daeElement* root);

  // The attribute ("id", "url", "source" or "target") as the XML holds it,
  // entities decoded; the DOM's own text for any other attribute or an
  // element the XML index does not know.
  std::string attribute(daeElement* e, const char* name) const;
  // The first element in document order whose id is exactly `id`; null
  // when none.
  daeElement* element_with_id(const std::string& id) const;

 private:
  struct raw_attributes {
    std::vector<std::pair<std::string, std::string>> values;
  };
  // An element of the parsed text: its name, the kept attributes and its
  // child elements, in document order.
  struct element {
    std::string name;
    raw_attributes attributes;
    std::vector<std::size_t> children;
    std::size_t parent;
  };
  friend struct dae_xml_reader;
  void index_tree(void* doc);

  std::vector<element> elements_;  // until attach; [0] stands for the document
  std::vector<list_text> list_texts_;
  std::string problem_;
  std::unordered_map<daeElement*, raw_attributes> attributes_;
  std::unordered_map<std::string, daeElement*> ids_;
};

// The fragment of a "#..." reference as an id: %XX escapes decoded to bytes
// (an escape that is not one is kept as written).
std::string dae_percent_decode(const std::string& text);
