/*
 * Converts points, texture coordinates, smoothing values and names between a COB scene and the
 * model. The point helpers share one rotation of the axes, so cob_to_model undoes model_to_cob at
 * the same scale; those that start from a matrix or a group's axes end in cob_to_model. They use
 * the scale as given, so it should go through cob_usable_scale first.
 */
#include "cob/cob_conventions.h"

#include <cmath>
#include <cstdio>

#include "model/text.h"

const char* const cob_turret_properties = "$special=subsystem\r\n$fov=180\r\n$name=GunTurret\r\n";

// Infinity and not-a-number fail isfinite, and a zero would make model_to_cob divide by zero.
float cob_usable_scale(float scale) { return (std::isfinite(scale) && scale > 0) ? scale : 1.0f; }

vector3d cob_to_model(const vector3d& p, float scale) { return {p.y * scale, p.z * scale, p.x * scale}; }

vector3d model_to_cob(const vector3d& p, float scale) { return {p.z / scale, p.x / scale, p.y / scale}; }

vector3d cob_transform_point(const vector3d& p, const float m[12], float scale) {
  vector3d t;
  t.x = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
  t.y = m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7];
  t.z = m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11];
  return cob_to_model(t, scale);
}

vector3d cob_marker_point(const cob_group& g, float scale) {
  return cob_to_model({g.axes[0], g.axes[1], g.axes[2]}, scale);
}

std::string cob_texture_name(const std::string& path) {
  std::size_t slash = path.rfind('\\');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  // Only the last dot counts: "maps\hull.v2.bmp" gives "hull.v2".
  if (dot != std::string::npos) name.erase(dot);
  if (name.size() > 255) name.resize(255);
  return name;
}

void cob_uv_to_model(const cob_uv& uv, const cob_material* m, float& u, float& v) {
  float ur = m ? m->u_repeat : 1, vr = m ? m->v_repeat : 1;
  float uo = m ? m->u_offset : 0, vo = m ? m->v_offset : 0;
  // With a u_repeat of 2 and a u_offset of 0.5, u 0.75 becomes 1.0. Without a material, v 0.25
  // becomes 0.75.
  u = uv.u * ur - uo;
  v = (1 - uv.v) * vr + vo;
}

float cob_material_smoothing(const cob_material& m) {
  if (m.facet == 'a') return static_cast<float>(m.facet_angle);
  if (m.facet == 'f') return -1.0f;
  return 360.0f;
}

void cob_facet_for_smoothing(float smoothing, char& facet, std::uint8_t& angle) {
  if (!(smoothing >= 0)) {  // negative or not a number
    facet = 'f';
    angle = 32;
  } else if (smoothing < 180) {
    facet = 'a';
    // The fraction is cut off, so 44.9 is written, and read back, as 44.
    angle = static_cast<std::uint8_t>(smoothing);
  } else {
    // Reads back as 360, whichever value from 180 up was given.
    facet = 's';
    angle = 32;
  }
}

bool cob_name_starts(const std::string& name, const std::string& prefix) { return ascii_istarts_with(name, prefix); }

bool cob_read_number(const std::string& text, std::size_t pos, long& out, std::size_t* end) {
  long n = 0;
  std::size_t i = pos;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    n = n * 10 + (text[i] - '0');
    if (n > 999999999L) return false;
    ++i;
  }
  if (i == pos) return false;
  // out and end are set only on success: "12-03" from position 0 gives 12 and an end of 2.
  out = n;
  if (end) *end = i;
  return true;
}

namespace {

std::string format_int(const char* fmt, int a, int b = 0, int c = 0) {
  char buf[96];
  std::snprintf(buf, sizeof buf, fmt, a, b, c);
  return buf;
}

}  // namespace

// %02d is a minimum width: 7 gives "07" and 123 stays "123".
std::string cob_two_digits(int n) { return format_int("%02d", n); }
std::string cob_engine_properties(int n) { return format_int("$engine_subsystem=$engine%02d", n); }
std::string cob_path_name(int n) { return format_int("$path%02d", n); }
std::string cob_fire_point_name(int t, int f) { return format_int("Turret%02d-Fp%02d", t, f); }
std::string cob_glow_point_name(int t, int g) { return format_int("EngGlow%02d-%02d", t, g); }
std::string cob_path_vertex_name(int p, int count, int v) { return format_int("Path%02d-%02d-%02d", p, count, v); }
std::string cob_insignia_name(int lod, int index) { return format_int("InsgLOD%d-%d", lod, index); }

std::string cob_special_light_name(const std::string& name) {
  return "SPCL=" + (!name.empty() && name[0] == '$' ? name.substr(1) : name);
}
