// Points, directions and 3x3 frames used everywhere in the model.
#pragma once

#include <cmath>
#include <vector>

// Three consecutive floats. The HBX and POF files store records holding these
// as raw blocks, so the layout (x, y, z and nothing else) is a file layout.
struct vector3d {
  float x, y, z;
};
static_assert(sizeof(vector3d) == 12, "vector3d is a raw 12-byte block");

vector3d make_vector(float x, float y, float z);

// Component i taken modulo 3 (0 is x, 1 is y, 2 is z).
float& vector3d_component(vector3d& v, int i);
float vector3d_component(const vector3d& v, int i);

// The arithmetic used in every loop over a mesh is defined here, so that it
// is inlined where it is used (the build never contracts it into fused
// multiply-adds, so the results are the same bits either way).
inline vector3d operator+(const vector3d& a, const vector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline vector3d operator-(const vector3d& a, const vector3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline vector3d& operator+=(vector3d& a, const vector3d& b) {
  a = a + b;
  return a;
}
inline vector3d& operator-=(vector3d& a, const vector3d& b) {
  a = a - b;
  return a;
}
inline vector3d operator*(float s, const vector3d& a) { return {s * a.x, s * a.y, s * a.z}; }
inline vector3d operator*(const vector3d& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline vector3d operator/(const vector3d& a, float s) { return {a.x / s, a.y / s, a.z / s}; }

// Whether a difference of coordinates counts as none: below 0.0001. The
// limit is the number 0.0001 itself, not its nearest float (which lies just
// below it and so counts as equal).
inline bool within_point_tolerance(float d) { return static_cast<double>(std::fabs(d)) < 0.0001; }

// Approximate: every component differs by less than 0.0001. Not transitive.
inline bool operator==(const vector3d& a, const vector3d& b) {
  float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return within_point_tolerance(dx) && within_point_tolerance(dy) && within_point_tolerance(dz);
}
inline bool operator!=(const vector3d& a, const vector3d& b) { return !(a == b); }
// Exact and componentwise.
bool operator>=(const vector3d& a, const vector3d& b);
bool operator<=(const vector3d& a, const vector3d& b);

inline float magnitude(const vector3d& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
inline float dot(const vector3d& a, const vector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline vector3d cross(const vector3d& a, const vector3d& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float distance(const vector3d& a, const vector3d& b);
// No zero test: a zero vector gives non-numbers.
vector3d normalize(const vector3d& a);
// The zero vector when the length is below 0.00001.
inline vector3d safe_normalize(const vector3d& a) {
  float m = magnitude(a);
  if (!(static_cast<double>(m) >= 0.00001)) return {0, 0, 0};
  return a / m;
}
bool is_null_vector(const vector3d& a);
float float_abs(float s);
// (p1 - p2) x (p3 - p2), not normalised.
inline vector3d triangle_normal(const vector3d& p1, const vector3d& p2, const vector3d& p3) {
  return cross(p1 - p2, p3 - p2);
}
// Radians. A zero vector gives 0 rather than a non-number.
float angle_between(const vector3d& a, const vector3d& b);
// Widens the box to take p; a component that is not a number changes nothing.
inline void expand_bounding_box(vector3d& max, vector3d& min, const vector3d& p) {
  if (p.x > max.x) max.x = p.x;
  if (p.x < min.x) min.x = p.x;
  if (p.y > max.y) max.y = p.y;
  if (p.y < min.y) min.y = p.y;
  if (p.z > max.z) max.z = p.z;
  if (p.z < min.z) min.z = p.z;
}
float box_radius(const vector3d& max, const vector3d& min, const vector3d& centre);

// Normalises `direction` in place. Negative when p lies behind the origin.
float point_ray_distance(const vector3d& p, const vector3d& origin, vector3d& direction);
vector3d line_plane_intersection(const vector3d& plane_point, const vector3d& plane_normal,
                                 const vector3d& line_point, const vector3d& line_direction,
                                 bool* hit = nullptr);
float determinant3(float a0, float a1, float a2, float b0, float b1, float b2, float c0, float c1,
                   float c2);
vector3d closest_point_between_lines(const vector3d& p1, const vector3d& d1, const vector3d& p2,
                                     const vector3d& d2);
bool point_in_polygon(const vector3d& point, std::vector<vector3d> corners, const vector3d& normal);

// Index of the first element approximately equal to v, -1 when none.
int find_vector(const std::vector<vector3d>& list, const vector3d& v);

namespace tolvar {

// 3x3 floats stored row by row; the default is the identity.
class matrix {
 public:
  matrix();
  matrix(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
         float m22);
  // The rotation part of a row-major 4x4: elements 0, 1, 2, 4, 5, 6, 8, 9, 10.
  // A list shorter than 11 values gives the identity.
  explicit matrix(const std::vector<float>& row_major_4x4);

  static matrix from_rows9(const std::vector<float>& nine);
  static matrix from_direction(const vector3d& d);
  static matrix rotation_x_degrees(float angle);

  float& at(int r, int c) { return m[r * 3 + c]; }
  float at(int r, int c) const { return m[r * 3 + c]; }

  float determinant() const;
  // Adjugate over determinant, accumulated in double; no singular test.
  matrix invert() const;
  matrix transpose() const;
  float mean_scale() const;

  float m[9];
};

vector3d operator*(const matrix& M, const vector3d& v);
matrix operator*(const matrix& A, const matrix& B);
matrix operator*(const matrix& M, float s);
matrix operator+(const matrix& A, const matrix& B);

float determinant(const matrix& M);
matrix invert(const matrix& M);
float mean_scale(const matrix& M);

}  // namespace tolvar
