// The chunks of surfaces beside the subobjects: the shield mesh and the
// insignia decals. Each chunk's reader stands by its writer.
#include "pof/pof_chunks.h"

// ---- SHLD: the shield's vertices and faces ---------------------------------

void read_shld(byte_cursor& c, pof_input& in) {
  // Vertices and faces are gathered in a local shield and moved in together, so the faces are
  // never stored beside the vertices of another shield.
  POF_Shield s;
  s.vertices.resize(c.read_count(12, "shield vertex count"));
  for (vector3d& v : s.vertices) v = c.vec3("shield vertex");
  // 36 is one face: normal 12, three vertex indices 12 and three neighbour indices 12.
  s.faces.resize(c.read_count(36, "shield face count"));
  for (POF_ShieldFace& f : s.faces) {
    f.normal = c.vec3("shield face normal");
    for (std::int32_t& i : f.vertices) i = c.i32("shield face vertex");
    for (std::int32_t& i : f.neighbors) i = c.i32("shield face neighbour");
  }
  in.pof.shield = std::move(s);
}

void write_shld(byte_writer& w, const POF& p) {
  const POF_Shield& s = p.shield;
  // The chunk is left out only when both lists are empty; vertices without faces are still
  // written, followed by a face count of 0.
  if (s.vertices.empty() && s.faces.empty()) return;
  put_chunk(w, "SHLD", [&](byte_writer& w) {
    w.i32(len32(s.vertices.size()));
    for (const vector3d& v : s.vertices) w.vec3(v);
    w.i32(len32(s.faces.size()));
    for (const POF_ShieldFace& f : s.faces) {
      w.vec3(f.normal);
      for (std::int32_t i : f.vertices) w.i32(i);
      for (std::int32_t i : f.neighbors) w.i32(i);
    }
  });
}

// ---- INSG: insignia, each with its own vertices and faces ------------------

void read_insg(byte_cursor& c, pof_input& in) {
  // 24 is an insignia without vertices or faces: detail level, face count and vertex count at 4
  // each, and the offset 12.
  std::vector<POF_Insignia> l(c.read_count(24, "insignia count"));
  for (POF_Insignia& ins : l) {
    ins.detail_level = c.i32("insignia detail level");
    // The face count comes first, but the faces come after the vertices.
    std::int32_t nf = c.i32("insignia face count");
    ins.vertices.resize(c.read_count(12, "insignia vertex count"));
    for (vector3d& v : ins.vertices) v = c.vec3("insignia vertex");
    ins.offset = c.vec3("insignia offset");
    // 36 is one face of three corners, each an index, u and v of 4 bytes. The count read earlier
    // is used only here, with the cursor past the vertices and the offset.
    ins.faces.resize(c.count(nf, 36, "insignia face count"));
    for (POF_InsigniaFace& face : ins.faces)
      for (auto& k : face.corners) {
        k.vertex_index = c.i32("insignia face vertex");
        k.u = c.f32("insignia face u");
        k.v = c.f32("insignia face v");
      }
  }
  in.pof.insignia = std::move(l);
}

// Both counts go out before the vertices, faces first, while the faces themselves come last,
// behind the offset. read_insg depends on this split order.
void write_insg(byte_writer& w, const POF& p) {
  if (p.insignia.empty()) return;
  put_chunk(w, "INSG", [&](byte_writer& w) {
    w.i32(len32(p.insignia.size()));
    for (const POF_Insignia& ins : p.insignia) {
      w.i32(ins.detail_level);
      w.i32(len32(ins.faces.size()));
      w.i32(len32(ins.vertices.size()));
      for (const vector3d& v : ins.vertices) w.vec3(v);
      w.vec3(ins.offset);
      for (const POF_InsigniaFace& f : ins.faces)
        for (const auto& k : f.corners) {
          w.i32(k.vertex_index);
          w.f32(k.u);
          w.f32(k.v);
        }
    }
  });
}
