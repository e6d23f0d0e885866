#include "collada/dae_xml.h"

#include <cctype>
#include <cstring>
#include <mutex>
#include <utility>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include "collada/dae_dom.h"

namespace {

const char* const kept_attributes[] = {"id", "url", "source", "target"};

// The first error of one parse: later ones mostly follow from it (every
// tag still open at a cut is reported again).
struct first_error {
  bool set = false;
  int line = 0;
  std::string message;
};

std::string text_of(const xmlChar* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string dae_percent_decode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

dae_xml_index::dae_xml_index() {
  // libxml2 wants its global set-up done once, before threads share it.
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

dae_xml_index::~dae_xml_index() = default;

// What the parse gathers while libxml2 reads the text.
struct dae_xml_reader {
  first_error first;
  dae_xml_index* index;
  std::size_t current = 0;  // the element being read; 0 is the document

  static dae_xml_reader* of(void* context) {
    return static_cast<dae_xml_reader*>(static_cast<xmlParserCtxtPtr>(context)->_private);
  }
  static void start_element(void* context, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri,
                            int namespaces, const xmlChar** namespace_list, int attribute_count, int defaulted,
                            const xmlChar** attribute_list);
  static void end_element(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    dae_xml_reader* r = of(context);
    r->current = r->index->elements_[r->current].parent;
  }
};

namespace {

void record_error(void* user, xmlErrorPtr error) {
  if (!user || !error) return;
  dae_xml_reader* r = dae_xml_reader::of(user);
  first_error* first = r ? &r->first : nullptr;
  if (!first || first->set || error->level < XML_ERR_ERROR) return;
  first->set = true;
  first->line = error->line;
  first->message = error->message ? error->message : "unknown error";
  while (!first->message.empty() && (first->message.back() == '\n' || first->message.back() == '\r'))
    first->message.pop_back();
}

// The attribute values libxml2 hands a reader of a document without
// entity declarations are decoded, except that every "&" comes as "&#38;"
// (the form a tree builder decodes later).
std::string attribute_value(const xmlChar* begin, const xmlChar* end) {
  std::string out(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
  std::size_t at = out.find("&#38;");
  if (at == std::string::npos) return out;
  std::string decoded;
  decoded.reserve(out.size());
  std::size_t from = 0;
  for (; at != std::string::npos; at = out.find("&#38;", from)) {
    decoded.append(out, from, at - from);
    decoded += '&';
    from = at + 5;
  }
  decoded.append(out, from, std::string::npos);
  return decoded;
}

bool is_kept(const char* name) {
  for (const char* kept : kept_attributes)
    if (std::strcmp(kept, name) == 0) return true;
  return false;
}

}  // namespace

void dae_xml_reader::start_element(void* context, const xmlChar* name, const xmlChar* prefix, const xmlChar*,
                                   int, const xmlChar**, int attribute_count, int,
                                   const xmlChar** attribute_list) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
  dae_xml_reader* r = of(context);
  std::vector<dae_xml_index::element>& all = r->index->elements_;
  dae_xml_index::element e;
  e.name = text_of(name);
  e.parent = r->current;
  for (int i = 0; i < attribute_count; ++i) {
    const xmlChar** a = attribute_list + 5 * i;  // name, prefix, URI, value, end of value
    if (a[1] || !is_kept(reinterpret_cast<const char*>(a[0]))) continue;
    e.attributes.values.emplace_back(text_of(a[0]), attribute_value(a[3], a[4]));
  }
  // In the order the element kept them, as a tree's attribute lookup finds them.
  std::vector<std::pair<std::string, std::string>> ordered;
  for (const char* kept : kept_attributes)
    for (auto& v : e.attributes.values)
      if (v.first == kept) {
        ordered.push_back(std::move(v));
        break;
      }
  e.attributes.values = std::move(ordered);
  std::size_t me = all.size();
  all[r->current].children.push_back(me);
  // The long number lists of a mesh, where the DOM makes typed lists of
  // them: found by their place below the document's root.
  static const char* const float_path[] = {"source", "mesh", "geometry", "library_geometries", "COLLADA"};
  static const char* const index_path[] = {"mesh", "geometry", "library_geometries", "COLLADA"};
  bool floats = e.name == "float_array";
  bool indices = e.name == "p" || e.name == "vcount";
  if (!prefix && (floats || indices)) {
    const char* const* path = floats ? float_path : index_path;
    std::size_t length = floats ? 5 : 4;
    std::size_t up = r->current;
    if (indices) {
      // p of triangles or polylist, vcount of a polylist only.
      const std::string& owner = all[up].name;
      bool fits = owner == "polylist" || (e.name == "p" && owner == "triangles");
      up = fits ? all[up].parent : 0;
    }
    bool placed = up != 0;
    for (std::size_t k = 0; k < length && placed; ++k) {
      placed = up != 0 && all[up].name == path[k];
      up = all[up].parent;
    }
    // The root's parent is the document itself.
    placed = placed && up == 0;
    // The parser stands at the ">" of the start tag; "/>" holds no text.
    long consumed = xmlByteConsumed(ctxt);
    if (placed && consumed >= 0 && ctxt->input && ctxt->input->cur && *ctxt->input->cur == '>')
      r->index->list_texts_.push_back({static_cast<std::size_t>(consumed) + 1, floats});
  }
  all.push_back(std::move(e));
  r->current = me;
}

bool dae_xml_index::parse(const std::string& text) {
  elements_.assign(1, element{});
  list_texts_.clear();
  problem_.clear();
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) {
    problem_ = "line 0: out of memory";
    return false;
  }
  dae_xml_reader r{{}, this, 0};
  ctxt->_private = &r;
  ctxt->sax->serror = record_error;
  // No network, no entity substitution, no messages of its own on stderr.
  // Deep node trees and float arrays of more than 10 MB are real models and
  // the DOM reads them, so the parser's size limits are lifted, except for
  // a document that declares entities (COLLADA files never need any): there
  // the limits are what keeps a few entities from expanding without end.
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;
  bool entities = text.find("<!ENTITY") != std::string::npos;
  if (!entities) {
    options |= XML_PARSE_HUGE;
    // Without entities every attribute value arrives whole: the elements
    // are read as they stream past, and no tree of the text is built.
    ctxt->sax->startElementNs = dae_xml_reader::start_element;
    ctxt->sax->endElementNs = dae_xml_reader::end_element;
    ctxt->sax->characters = nullptr;
    ctxt->sax->ignorableWhitespace = nullptr;
    ctxt->sax->cdataBlock = nullptr;
    ctxt->sax->comment = nullptr;
    ctxt->sax->processingInstruction = nullptr;
    ctxt->sax->reference = nullptr;
  }
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), "hfg2-import.dae",
                                    nullptr, options);
  first_error& first = r.first;
  bool well_formed = doc && ctxt->wellFormed && !first.set;
  if (!well_formed) {
    if (!first.set) {
      xmlErrorPtr e = xmlCtxtGetLastError(ctxt);
      first.line = e ? e->line : 0;
      first.message = e && e->message ? e->message : "the text is not XML";
      while (!first.message.empty() && first.message.back() == '\n') first.message.pop_back();
    }
    problem_ = "line " + std::to_string(first.line) + ": " + first.message;
    elements_.clear();
    list_texts_.clear();
  } else if (entities) {
    index_tree(doc);
  }
  if (doc) xmlFreeDoc(doc);
  xmlFreeParserCtxt(ctxt);
  return well_formed;
}

// A document with entities is read as a tree, whose attribute lookup
// expands them.
void dae_xml_index::index_tree(void* d) {
  xmlDocPtr doc = static_cast<xmlDocPtr>(d);
  std::vector<std::pair<xmlNodePtr, std::size_t>> todo;
  if (xmlNodePtr top = xmlDocGetRootElement(doc)) todo.emplace_back(top, 0);
  while (!todo.empty()) {
    xmlNodePtr x = todo.back().first;
    std::size_t parent = todo.back().second;
    todo.pop_back();
    element e;
    e.name = text_of(x->name);
    e.parent = parent;
    for (const char* name : kept_attributes) {
      xmlChar* v = xmlGetNoNsProp(x, reinterpret_cast<const xmlChar*>(name));
      if (!v) continue;
      e.attributes.values.emplace_back(name, text_of(v));
      xmlFree(v);
    }
    std::size_t me = elements_.size();
    elements_[parent].children.push_back(me);
    elements_.push_back(std::move(e));
    std::vector<xmlNodePtr> kids;
    for (xmlNodePtr c = x->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE) kids.push_back(c);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) todo.emplace_back(*it, me);
  }
}

void dae_xml_index::attach(daeElement* root) {
  attributes_.clear();
  ids_.clear();
  if (elements_.empty() || elements_[0].children.empty() || !root) {
    elements_.clear();
    return;
  }
  std::vector<std::pair<std::size_t, daeElement*>> todo;
  std::size_t top = elements_[0].children[0];
  if (elements_[top].name == dae_element_name(root)) todo.emplace_back(top, root);
  while (!todo.empty()) {
    element& x = elements_[todo.back().first];
    daeElement* d = todo.back().second;
    todo.pop_back();
    for (const auto& v : x.attributes.values)
      if (v.first == "id") ids_.emplace(v.second, d);
    if (!x.attributes.values.empty()) attributes_.emplace(d, std::move(x.attributes));
    // Children are matched in order by name; an XML element the DOM did
    // not make is passed over.
    std::vector<daeElement*> kids = dae_children(d);
    std::size_t next = 0;
    std::vector<std::pair<std::size_t, daeElement*>> pairs;
    for (std::size_t c : x.children) {
      const std::string& name = elements_[c].name;
      for (std::size_t k = next; k < kids.size(); ++k) {
        if (dae_element_name(kids[k]) == name) {
          pairs.emplace_back(c, kids[k]);
          next = k + 1;
          break;
        }
      }
    }
    // Reversed onto the stack, so that document order decides which of two
    // equal ids is found.
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) todo.push_back(*it);
  }
  elements_.clear();
}
std::string dae_xml_index::attribute(daeElement* e, const char* name) const {
  auto it = attributes_.find(e);
  if (it != attributes_.end()) {
    for (const auto& v : it->second.values)
      if (v.first == name) return v.second;
    for (const char* kept : kept_attributes)
      if (std::strcmp(kept, name) == 0) return std::string();  // the XML has none
  }
  return dae_attribute(e, name);
}

daeElement* dae_xml_index::element_with_id(const std::string& id) const {
  auto it = ids_.find(id);
  return it == ids_.end() ? nullptr : it->second;
}
