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

void record_error(void* user, xmlErrorPtr error) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(user);
  if (!ctxt || !error) return;
  auto* first = static_cast<first_error*>(ctxt->_private);
  if (!first || first->set || error->level < XML_ERR_ERROR) return;
  first->set = true;
  first->line = error->line;
  first->message = error->message ? error->message : "unknown error";
  while (!first->message.empty() && (first->message.back() == '\n' || first->message.back() == '\r'))
    first->message.pop_back();
}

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

dae_xml_index::~dae_xml_index() {
  if (doc_) xmlFreeDoc(static_cast<xmlDocPtr>(doc_));
}

bool dae_xml_index::parse(const std::string& text) {
  if (doc_) xmlFreeDoc(static_cast<xmlDocPtr>(doc_));
  doc_ = nullptr;
  problem_.clear();
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) {
    problem_ = "line 0: out of memory";
    return false;
  }
  first_error first;
  ctxt->_private = &first;
  ctxt->sax->serror = record_error;
  // No network, no entity substitution, no messages of its own on stderr.
  // Deep node trees and float arrays of more than 10 MB are real models and
  // the DOM reads them, so the parser's size limits are lifted, except for
  // a document that declares entities (COLLADA files never need any): there
  // the limits are what keeps a few entities from expanding without end.
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;
  if (text.find("<!ENTITY") == std::string::npos) options |= XML_PARSE_HUGE;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), "hfg2-import.dae",
                                    nullptr, options);
  bool well_formed = doc && ctxt->wellFormed && !first.set;
  if (!well_formed) {
    if (!first.set) {
      xmlErrorPtr e = xmlCtxtGetLastError(ctxt);
      first.line = e ? e->line : 0;
      first.message = e && e->message ? e->message : "the text is not XML";
      while (!first.message.empty() && first.message.back() == '\n') first.message.pop_back();
    }
    problem_ = "line " + std::to_string(first.line) + ": " + first.message;
    if (doc) xmlFreeDoc(doc);
    doc = nullptr;
  }
  xmlFreeParserCtxt(ctxt);
  doc_ = doc;
  return well_formed;
}

void dae_xml_index::attach(daeElement* root) {
  attributes_.clear();
  ids_.clear();
  xmlDocPtr doc = static_cast<xmlDocPtr>(doc_);
  if (!doc || !root) return;
  xmlNodePtr top = xmlDocGetRootElement(doc);
  std::vector<std::pair<xmlNodePtr, daeElement*>> todo;
  if (top && text_of(top->name) == dae_element_name(root)) todo.emplace_back(top, root);
  while (!todo.empty()) {
    xmlNodePtr x = todo.back().first;
    daeElement* d = todo.back().second;
    todo.pop_back();
    raw_attributes raw;
    for (const char* name : kept_attributes) {
      xmlChar* v = xmlGetNoNsProp(x, reinterpret_cast<const xmlChar*>(name));
      if (!v) continue;
      raw.values.emplace_back(name, text_of(v));
      if (std::strcmp(name, "id") == 0) ids_.emplace(text_of(v), d);
      xmlFree(v);
    }
    if (!raw.values.empty()) attributes_.emplace(d, std::move(raw));
    // Children are matched in order by name; an XML element the DOM did
    // not make is passed over.
    std::vector<daeElement*> kids = dae_children(d);
    std::size_t next = 0;
    std::vector<std::pair<xmlNodePtr, daeElement*>> pairs;
    for (xmlNodePtr c = x->children; c; c = c->next) {
      if (c->type != XML_ELEMENT_NODE) continue;
      std::string name = text_of(c->name);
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
  xmlFreeDoc(doc);
  doc_ = nullptr;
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
