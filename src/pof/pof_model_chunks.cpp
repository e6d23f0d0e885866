// The chunks of the model's body: textures, header, subobjects, auto-centre,
// shield tree and info strings. Each chunk's reader stands by its writer.
#include <cmath>
#include <memory>

#include "model/io/shared_fields.h"
#include "pof/pof_chunks.h"

namespace {

// Handed to read_header_fields beside the cursor, while write_header_fields takes no such words.
// The entries are matched by position, so their order must follow the members of
// header_field_words.
const header_field_words header_words{"bounding box", "detail level count", "debris count", "mass",
                                      "centre of mass"};
const subobject_field_words subobject_words{"subobject offset",     "geometric centre", "subobject box",
                                            "subobject name",       "subobject properties",
                                            "movement type",        "movement axis"};

}  // namespace

// ---- TXTR: the texture names ---------------------------------------------

void read_txtr(byte_cursor& c, pof_input& in) {
  std::vector<std::string> l(c.read_count(4, "texture count"));
  for (std::string& s : l) s = c.length_string("texture name");
  // The finished list replaces whatever was there, so a second TXTR chunk would not add to the
  // first, unlike OBJ2, where each chunk appends.
  in.pof.textures = std::move(l);
}

void write_txtr(byte_writer& w, const POF& p) {
  if (p.textures.empty()) return;
  // The inner w hides the outer one on purpose: the chunk's body must go to the writer that
  // put_chunk passes in.
  put_chunk(w, "TXTR", [&](byte_writer& w) {
    w.i32(len32(p.textures.size()));
    for (const std::string& t : p.textures) w.length_string(t);
  });
}

// ---- HDR2: the header ------------------------------------------------------

void read_hdr2(byte_cursor& c, pof_input& in) {
  POF_Header h;
  h.max_radius = c.f32("maximum radius");
  h.flags = c.i32("flags");
  h.subobject_count = c.i32("subobject count");
  read_header_fields(c, h, header_words);
  for (auto& row : h.moment_of_inertia)
    for (float& f : row) f = c.f32("moment of inertia");
  // Some files store -1 for "no cross sections".
  std::int32_t cs = c.i32("cross-section count");
  // The count is read as a plain integer so that -1 can be set apart before c.count sees it. The
  // list then stays empty, and write_hdr2 stores 0 for it, not -1.
  if (cs != -1) {
    // One record is 8 bytes, two 4-byte floats; a field added to the loop below changes this
    // number too.
    h.cross_sections.resize(c.count(cs, 8, "cross-section count"));
    for (POF_CrossSection& s : h.cross_sections) {
      s.depth = c.f32("cross-section depth");
      s.radius = c.f32("cross-section radius");
    }
  }
  // A light takes 16 bytes: 12 for the location and 4 for the type.
  h.lights.resize(c.read_count(16, "light count"));
  for (POF_Light& l : h.lights) {
    l.location = c.vec3("light location");
    l.type = c.i32("light type");
  }
  in.pof.header = std::move(h);
}

void write_hdr2(byte_writer& w, const POF& p) {
  const POF_Header& h = p.header;
  put_chunk(w, "HDR2", [&](byte_writer& w) {
    w.f32(h.max_radius);
    w.i32(h.flags);
    // Written as the header holds it, not counted from p.subobjects, so code that adds or removes
    // subobjects must update it as well.
    w.i32(h.subobject_count);
    write_header_fields(w, h);
    for (const auto& row : h.moment_of_inertia)
      for (float f : row) w.f32(f);
    w.i32(len32(h.cross_sections.size()));
    for (const POF_CrossSection& s : h.cross_sections) {
      w.f32(s.depth);
      w.f32(s.radius);
    }
    w.i32(len32(h.lights.size()));
    for (const POF_Light& l : h.lights) {
      w.vec3(l.location);
      w.i32(l.type);
    }
  });
}

// ---- OBJ2: one subobject per chunk ----------------------------------------

void read_obj2(byte_cursor& c, pof_input& in) {
  POF_Subobject s;
  s.number = c.i32("subobject number");
  s.radius = c.f32("subobject radius");
  s.parent = c.i32("subobject parent");
  read_subobject_fields(c, s, subobject_words);
  // Read only to move the cursor past the field; the stored value is dropped, so a file read and
  // written again carries 0 here.
  c.i32("reserved");
  s.reserved = 0;
  std::size_t n = c.read_count(1, "BSP data size");
  s.bsp_data_size = len32(n);
  // Held by shared pointer so that the importer can keep these bytes as its cache entry without
  // copying them. With a size of 0 the pointer stays null.
  if (n) s.bsp_data = std::make_shared<std::vector<std::uint8_t>>(c.byte_vector(n, "BSP data"));
  in.pof.subobjects.push_back(std::move(s));
}

void write_obj2(byte_writer& w, const POF& p) {
  for (const POF_Subobject& s : p.subobjects) {
    std::size_t bsp = usable_size(s.bsp_data_size, s.bsp_data);
    put_chunk(w, "OBJ2", [&](byte_writer& w) {
      w.i32(s.number);
      w.f32(s.radius);
      w.i32(s.parent);
      write_subobject_fields(w, s);
      w.i32(s.reserved);
      w.i32(len32(bsp));
      // The size written above and the bytes copied here both come from bsp, so they agree. At 0
      // the pointer may be null and must not be followed.
      if (bsp) w.raw(s.bsp_data->data(), bsp);
    });
  }
}

// ---- ACEN: the auto-centre -------------------------------------------------

void read_acen(byte_cursor& c, pof_input& in) { in.pof.autocentre = c.vec3("auto-centre"); }

void write_acen(byte_writer& w, const POF& p) {
  // Compared in single precision: (0.0001f, 0, 0) is written.
  const float threshold = 0.0001f;
  const vector3d& a = p.autocentre;
  // Written as the test for "any far from zero", so that a NaN is left out.
  if (!(std::fabs(a.x) >= threshold || std::fabs(a.y) >= threshold || std::fabs(a.z) >= threshold)) return;
  // One component is enough to write all three: (0, -2, 0) is stored, while (0.00005, 0, 0)
  // produces no chunk.
  put_chunk(w, "ACEN", [&](byte_writer& w) {
    w.vec3(a);
  });
}

// ---- SLDC: the shield's collision tree, kept as bytes ---------------------

void read_sldc(byte_cursor& c, pof_input& in) {
  std::size_t n = c.read_count(1, "shield tree size");
  in.pof.sldc_size = len32(n);
  in.pof.sldc_data = n ? std::make_shared<std::vector<std::uint8_t>>(c.byte_vector(n, "shield tree"))
                       : pof_bytes();
}

void write_sldc(byte_writer& w, const POF& p) {
  std::size_t n = usable_size(p.sldc_size, p.sldc_data);
  if (!n) return;
  put_chunk(w, "SLDC", [&](byte_writer& w) {
    w.i32(len32(n));
    w.raw(p.sldc_data->data(), n);
  });
}

// ---- PINF: the info strings, kept as bytes --------------------------------

void read_pinf(byte_cursor& c, pof_input& in) { in.pof.pinf = c.byte_vector(c.remaining(), "info strings"); }

void write_pinf(byte_writer& w, const POF& p) {
  if (p.pinf.empty()) return;
  put_chunk(w, "PINF", [&](byte_writer& w) {
    // No count precedes the bytes: read_pinf takes everything left in the chunk, so the chunk's
    // own length marks where the strings end.
    w.raw(p.pinf.data(), p.pinf.size());
  });
}
