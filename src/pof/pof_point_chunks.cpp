// The chunks of points placed on the model: special points, gun and missile
// slots, turrets, docks, thrusters, eye points, paths and glow banks. Each
// chunk's reader stands by its writer.
#include "model/io/shared_fields.h"
#include "pof/pof_chunks.h"

namespace {

// Both tables are filled by position, so their order must follow the member order of the structs
// in shared_fields.h.
const special_field_words special_words{"special point name", "special point properties", "special point",
                                        "special point radius"};
const dock_field_words dock_words{"dock properties", "dock path count", "dock point count", "point", "normal"};

// Takes 28 bytes: two vectors of 12 and a radius of 4. read_fuel and read_glow pass that 28 to
// count, so a new field here must change both calls.
POF_GlowPoint get_glow_point(byte_cursor& c) {
  POF_GlowPoint g;
  g.pos = c.vec3("glow position");
  g.normal = c.vec3("glow normal");
  g.radius = c.f32("glow radius");
  return g;
}

// Keeps the field order of get_glow_point; a change to one needs the same change in the other.
void put_glow_point(byte_writer& w, const POF_GlowPoint& g) {
  w.vec3(g.pos);
  w.vec3(g.normal);
  w.f32(g.radius);
}

// GPNT and MPNT: a list of slots, each a list of points with normals.
void read_slots(byte_cursor& c, std::vector<POF_Slot>& out) {
  // 4 is the smallest slot: its own point count with no points behind it.
  std::vector<POF_Slot> l(c.read_count(4, "slot count"));
  for (POF_Slot& s : l) {
    // 24 is one slot point, two vectors of 12 bytes.
    s.points.resize(c.read_count(24, "slot point count"));
    for (POF_SlotPoint& q : s.points) {
      q.point = c.vec3("point");
      q.normal = c.vec3("normal");
    }
  }
  // The list is filled aside and moved in whole, so it replaces what out held instead of adding to
  // it, and an exception on the way leaves out as it was.
  out = std::move(l);
}

// An empty list writes no chunk at all, not a chunk with count 0. The lambda's w hides the outer
// one, so the body goes to the writer that put_chunk passes in.
void write_slots(byte_writer& w, const char* id, const std::vector<POF_Slot>& slots) {
  if (slots.empty()) return;
  put_chunk(w, id, [&](byte_writer& w) {
    w.i32(len32(slots.size()));
    for (const POF_Slot& s : slots) {
      w.i32(len32(s.points.size()));
      for (const POF_SlotPoint& q : s.points) {
        w.vec3(q.point);
        w.vec3(q.normal);
      }
    }
  });
}

// TGUN and TMIS: a list of turrets, each with its fire points.
void read_banks(byte_cursor& c, std::vector<POF_Bank>& out) {
  // 24 is a turret without fire points: parent 4, physical 4, normal 12 and the point count 4.
  std::vector<POF_Bank> l(c.read_count(24, "turret count"));
  for (POF_Bank& b : l) {
    b.parent = c.i32("turret parent");
    b.physical = c.i32("turret physical");
    b.normal = c.vec3("turret normal");
    b.points.resize(c.read_count(12, "fire point count"));
    for (vector3d& v : b.points) v = c.vec3("fire point");
  }
  out = std::move(l);
}

// Follows read_banks field by field, with each count directly before the items it counts, because
// the reader sizes its vectors from it.
void write_banks(byte_writer& w, const char* id, const std::vector<POF_Bank>& banks) {
  if (banks.empty()) return;
  put_chunk(w, id, [&](byte_writer& w) {
    w.i32(len32(banks.size()));
    for (const POF_Bank& b : banks) {
      w.i32(b.parent);
      w.i32(b.physical);
      w.vec3(b.normal);
      w.i32(len32(b.points.size()));
      for (const vector3d& v : b.points) w.vec3(v);
    }
  });
}

}  // namespace

// ---- SPCL: special points --------------------------------------------------

void read_spcl(byte_cursor& c, pof_input& in) {
  // The record's layout lives in the shared read_special_fields and write_special_fields, so a
  // change of fields belongs there, together with special_min_size.
  std::vector<POF_Special> l(c.read_count(special_min_size, "special point count"));
  for (POF_Special& s : l) read_special_fields(c, s, special_words);
  in.pof.specials = std::move(l);
}

void write_spcl(byte_writer& w, const POF& p) {
  if (p.specials.empty()) return;
  put_chunk(w, "SPCL", [&](byte_writer& w) {
    w.i32(len32(p.specials.size()));
    for (const POF_Special& s : p.specials) write_special_fields(w, s);
  });
}

// ---- GPNT, MPNT: gun and missile slots; TGUN, TMIS: turrets ----------------

void read_gpnt(byte_cursor& c, pof_input& in) { read_slots(c, in.pof.gun_slots); }
// Gun and missile chunks share one layout and differ only in the id and the list, so a change to
// write_slots or write_banks alters two chunk kinds at once.
void write_gpnt(byte_writer& w, const POF& p) { write_slots(w, "GPNT", p.gun_slots); }
void read_mpnt(byte_cursor& c, pof_input& in) { read_slots(c, in.pof.missile_slots); }
void write_mpnt(byte_writer& w, const POF& p) { write_slots(w, "MPNT", p.missile_slots); }
void read_tgun(byte_cursor& c, pof_input& in) { read_banks(c, in.pof.gun_banks); }
void write_tgun(byte_writer& w, const POF& p) { write_banks(w, "TGUN", p.gun_banks); }
void read_tmis(byte_cursor& c, pof_input& in) { read_banks(c, in.pof.missile_banks); }
void write_tmis(byte_writer& w, const POF& p) { write_banks(w, "TMIS", p.missile_banks); }

// ---- DOCK: docking points ------------------------------------------------

void read_dock(byte_cursor& c, pof_input& in) {
  // As with the special points, the layout and its least size come from the shared field code;
  // only the count and the chunk frame are handled here.
  std::vector<POF_Dock> l(c.read_count(dock_min_size, "dock count"));
  for (POF_Dock& d : l) read_dock_fields(c, d, dock_words);
  in.pof.docks = std::move(l);
}

void write_dock(byte_writer& w, const POF& p) {
  if (p.docks.empty()) return;
  put_chunk(w, "DOCK", [&](byte_writer& w) {
    w.i32(len32(p.docks.size()));
    for (const POF_Dock& d : p.docks) write_dock_fields(w, d);
  });
}

// ---- FUEL: thrusters ---------------------------------------------------------

void read_fuel(byte_cursor& c, pof_input& in) {
  // 4 covers the glow count alone. A thruster with a properties text is longer, but one from a
  // version 2116 file with no glows is exactly that short.
  std::vector<POF_Thruster> l(c.read_count(4, "thruster count"));
  for (POF_Thruster& t : l) {
    // The count is kept raw until the text behind it has been read; only then does the cursor
    // stand at the first glow point, where count is asked about 28-byte items.
    std::int32_t g = c.i32("thruster glow count");
    // Files of version 2116 have no properties text here.
    if (in.version > 2116) t.properties = c.length_string("thruster properties");
    t.glows.resize(c.count(g, 28, "thruster glow count"));
    for (POF_GlowPoint& q : t.glows) q = get_glow_point(c);
  }
  in.pof.thrusters = std::move(l);
}

// The properties text is written whatever the version, so the file must carry a version above 2116
// for read_fuel to find the glow points in the right place.
void write_fuel(byte_writer& w, const POF& p) {
  if (p.thrusters.empty()) return;
  put_chunk(w, "FUEL", [&](byte_writer& w) {
    w.i32(len32(p.thrusters.size()));
    for (const POF_Thruster& t : p.thrusters) {
      w.i32(len32(t.glows.size()));
      w.length_string(t.properties);
      for (const POF_GlowPoint& g : t.glows) put_glow_point(w, g);
    }
  });
}

// ---- EYE: eye points -------------------------------------------------------

void read_eye(byte_cursor& c, pof_input& in) {
  // An eye has a fixed size of 28 bytes: subobject 4, offset 12, normal 12.
  std::vector<POF_Eye> l(c.read_count(28, "eye count"));
  for (POF_Eye& e : l) {
    e.subobject = c.i32("eye subobject");
    e.offset = c.vec3("eye offset");
    e.normal = c.vec3("eye normal");
  }
  in.pof.eyes = std::move(l);
}

void write_eye(byte_writer& w, const POF& p) {
  if (p.eyes.empty()) return;
  // The id is padded with a space to four characters, like the other chunk ids.
  put_chunk(w, "EYE ", [&](byte_writer& w) {
    w.i32(len32(p.eyes.size()));
    for (const POF_Eye& e : p.eyes) {
      w.i32(e.subobject);
      w.vec3(e.offset);
      w.vec3(e.normal);
    }
  });
}

// ---- PATH: paths, each vertex with the subobjects it serves ---------------

void read_path(byte_cursor& c, pof_input& in) {
  // 12 is a path with two empty texts and no vertices: 4 for each text's length and 4 for the
  // vertex count.
  std::vector<POF_Path> l(c.read_count(12, "path count"));
  for (POF_Path& path : l) {
    path.name = c.length_string("path name");
    path.parent = c.length_string("path parent");
    // 20 is a vertex that serves no subobject: position 12, radius 4 and the list's count 4.
    path.verts.resize(c.read_count(20, "path vertex count"));
    for (POF_PathVert& v : path.verts) {
      v.pos = c.vec3("path vertex");
      v.radius = c.f32("path vertex radius");
      v.subobjects = c.int_list("path vertex subobject count");
    }
  }
  in.pof.paths = std::move(l);
}

// The vertex count must follow both texts, and each vertex's list must close its record, since
// read_path finds the next item only by reading through the one before.
void write_path(byte_writer& w, const POF& p) {
  if (p.paths.empty()) return;
  put_chunk(w, "PATH", [&](byte_writer& w) {
    w.i32(len32(p.paths.size()));
    for (const POF_Path& path : p.paths) {
      w.length_string(path.name);
      w.length_string(path.parent);
      w.i32(len32(path.verts.size()));
      for (const POF_PathVert& v : path.verts) {
        w.vec3(v.pos);
        w.f32(v.radius);
        w.int_list(v.subobjects);
      }
    }
  });
}

// ---- GLOW: glow banks ------------------------------------------------------

void read_glow(byte_cursor& c, pof_input& in) {
  // 32 is a bank without text or points: six numbers make 24, the point count 4 and the text's
  // length 4.
  std::vector<POF_GlowBank> l(c.read_count(32, "glow bank count"));
  for (POF_GlowBank& g : l) {
    g.displacement_time = c.i32("glow displacement time");
    g.on_time = c.i32("glow on time");
    g.off_time = c.i32("glow off time");
    g.parent_subobject = c.i32("glow parent");
    g.lod = c.i32("glow detail level");
    g.type = c.i32("glow type");
    // The point count comes before the properties text.
    std::int32_t np = c.i32("glow point count");
    g.properties = c.length_string("glow properties");
    g.points.resize(c.count(np, 28, "glow point count"));
    for (POF_GlowPoint& q : g.points) q = get_glow_point(c);
  }
  in.pof.glows = std::move(l);
}

void write_glow(byte_writer& w, const POF& p) {
  if (p.glows.empty()) return;
  put_chunk(w, "GLOW", [&](byte_writer& w) {
    w.i32(len32(p.glows.size()));
    for (const POF_GlowBank& g : p.glows) {
      // The order in this list is the order in the file and must match the six reads at the top of
      // read_glow. All six are 32-bit integers, so a swap would still read back without complaint,
      // into the wrong members.
      for (std::int32_t v : {g.displacement_time, g.on_time, g.off_time, g.parent_subobject, g.lod, g.type})
        w.i32(v);
      w.i32(len32(g.points.size()));
      w.length_string(g.properties);
      for (const POF_GlowPoint& q : g.points) put_glow_point(w, q);
    }
  });
}
