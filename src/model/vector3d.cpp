/*
 * Does the vector and 3x3 matrix arithmetic for model geometry: measuring, intersecting,
 * containment tests, and building, inverting and applying matrices. The vector functions keep no
 * state and reach an axis by number through vector3d_component, so loops and projections can
 * choose axes at run time. A matrix holds nine floats that start as the identity and acts on
 * vectors through operator*. Degenerate input gets a fixed fallback in some functions, while
 * normalize and invert leave the check to the caller.
 */
#include "model/vector3d.h"

#include <cmath>

vector3d make_vector(float x, float y, float z) { return vector3d{x, y, z}; }

float& vector3d_component(vector3d& v, int i) {
  // Wraps any index onto the three axes, negative ones included: 3 gives x, and -1 gives (-1 + 3)
  // % 3 = 2, which is z.
  int k = ((i % 3) + 3) % 3;
  return k == 0 ? v.x : (k == 1 ? v.y : v.z);
}
float vector3d_component(const vector3d& v, int i) {
  int k = ((i % 3) + 3) % 3;
  return k == 0 ? v.x : (k == 1 ? v.y : v.z);
}

// Holds only when all three components agree, so this is no total order: for (1,0,0) and (0,1,0)
// neither >= nor <= is true.
bool operator>=(const vector3d& a, const vector3d& b) { return a.x >= b.x && a.y >= b.y && a.z >= b.z; }
bool operator<=(const vector3d& a, const vector3d& b) { return a.x <= b.x && a.y <= b.y && a.z <= b.z; }

float distance(const vector3d& a, const vector3d& b) { return magnitude(a - b); }
// Needs a vector of non-zero length.
vector3d normalize(const vector3d& a) { return a / magnitude(a); }
bool is_null_vector(const vector3d& a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }
float float_abs(float s) { return std::fabs(s); }
float angle_between(const vector3d& a, const vector3d& b) {
  float ma = magnitude(a), mb = magnitude(b);
  if (ma == 0.0f || mb == 0.0f) return 0.0f;
  // Rounding can push the quotient just outside -1..1, where acos has no value, hence the clamps.
  float q = dot(a, b) / (mb * ma);
  if (!(q >= -1.0f)) q = -1.0f;  // also catches a non-number
  if (q > 1.0f) q = 1.0f;
  return std::acos(q);
}
// Takes the farther side of the box on each axis, then the length of those three extents. With max
// (3,1,1), min (-1,-1,-1) and centre 0 the extents are (3,1,1).
float box_radius(const vector3d& max, const vector3d& min, const vector3d& centre) {
  vector3d r;
  for (int i = 0; i < 3; ++i) {
    float a = std::fabs(vector3d_component(max, i) - vector3d_component(centre, i));
    float b = std::fabs(vector3d_component(centre, i) - vector3d_component(min, i));
    vector3d_component(r, i) = a > b ? a : b;
  }
  return magnitude(r);
}

// Normalizes the caller's direction in place. The distance is to the endless line, and its sign
// tells the side: origin 0, direction (2,0,0) and p (-3,4,0) give s = -3, foot (-3,0,0) and result
// -4.
float point_ray_distance(const vector3d& p, const vector3d& origin, vector3d& direction) {
  direction = normalize(direction);
  float s = dot(direction, p - origin);
  vector3d foot = origin + s * direction;
  float d = distance(p, foot);
  return s < 0 ? -d : d;
}

vector3d line_plane_intersection(const vector3d& plane_point, const vector3d& plane_normal,
                                 const vector3d& line_point, const vector3d& line_direction,
                                 bool* hit) {
  // Zero means the line runs parallel to the plane, and even a line lying in it counts as no hit.
  // A negative t is accepted, so the point may lie behind line_point.
  float m = -dot(plane_normal, line_direction);
  if (m == 0.0f) {
    if (hit) *hit = false;
    return {0, 0, 0};
  }
  if (hit) *hit = true;
  float t = dot(plane_normal, line_point - plane_point) / m;
  return line_point + t * line_direction;
}

float determinant3(float a0, float a1, float a2, float b0, float b1, float b2, float c0, float c1,
                   float c2) {
  return a0 * (b1 * c2 - b2 * c1) - a1 * (b0 * c2 - b2 * c0) + a2 * (b0 * c1 - b1 * c0);
}

// The result lies on the first line. Directions need not be unit length, as q carries their scale:
// p1 = 0, d1 = (2,0,0), p2 = (4,0,5), d2 = (0,1,0) give q = 4, t = 8 / 4 = 2 and point (4,0,0).
// Nearly parallel lines return the origin.
vector3d closest_point_between_lines(const vector3d& p1, const vector3d& d1, const vector3d& p2,
                                     const vector3d& d2) {
  vector3d c = cross(d1, d2);
  float mc = magnitude(c);
  float q = mc * mc;
  if (!(q > 1e-10f)) return {0, 0, 0};
  vector3d a = p2 - p1;
  float t = determinant3(a.x, a.y, a.z, d2.x, d2.y, d2.z, c.x, c.y, c.z) / q;
  return p1 + t * d1;
}

// Drops the normal's largest axis and tests the flattened point against a fan of triangles from
// corner 0, so the outline should be convex. Distance from the plane is not checked.
bool point_in_polygon(const vector3d& point, std::vector<vector3d> corners, const vector3d& normal) {
  if (corners.size() < 3) return false;
  float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
  int ui, vi;
  if (ax > ay && ax > az) {
    if (normal.x > 0) { ui = 2; vi = 1; } else { ui = 1; vi = 2; }
  } else if (ay > az) {
    if (normal.y > 0) { ui = 0; vi = 2; } else { ui = 2; vi = 0; }
  } else {
    if (normal.z > 0) { ui = 1; vi = 0; } else { ui = 0; vi = 1; }
  }
  auto U = [&](const vector3d& v) { return vector3d_component(v, ui); };
  auto V = [&](const vector3d& v) { return vector3d_component(v, vi); };
  const vector3d& c0 = corners[0];
  float pu = U(point) - U(c0), pv = V(point) - V(c0);
  for (size_t i = 2; i < corners.size(); ++i) {
    float au = U(corners[i - 1]) - U(c0), av = V(corners[i - 1]) - V(c0);
    float bu = U(corners[i]) - U(c0), bv = V(corners[i]) - V(c0);
    float s, t;
    // The other branch divides by au, so a vanishing au needs its own solution of p = s * a + t *
    // b.
    if (within_point_tolerance(au)) {
      t = pu / bu;
      // Written as a negation so that a non-number from a degenerate triangle is skipped too.
      if (!(t >= 0 && t <= 1)) continue;
      s = (pv - t * bv) / av;
    } else {
      t = (au * pv - pu * av) / (au * bv - bu * av);
      if (!(t >= 0 && t <= 1)) continue;
      s = (pu - bu * t) / au;
    }
    if (s >= 0 && s + t <= 1) return true;
  }
  return false;
}

int find_vector(const std::vector<vector3d>& list, const vector3d& v) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == v) return static_cast<int>(i);
  return -1;
}

namespace tolvar {

matrix::matrix() : m{1, 0, 0, 0, 1, 0, 0, 0, 1} {}
matrix::matrix(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
               float m21, float m22)
    : m{m00, m01, m02, m10, m11, m12, m20, m21, m22} {}
// Picks the 3x3 part out of rows of four, skipping entries 3 and 7. A list shorter than 11 leaves
// the identity.
matrix::matrix(const std::vector<float>& l) : matrix() {
  if (l.size() < 11) return;
  static const int idx[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
  for (int i = 0; i < 9; ++i) m[i] = l[idx[i]];
}
matrix matrix::from_rows9(const std::vector<float>& l) {
  matrix r;
  if (l.size() < 9) return r;
  for (int i = 0; i < 9; ++i) r.m[i] = l[i];
  return r;
}

matrix matrix::from_direction(const vector3d& d) {
  vector3d r0 = normalize(d);
  vector3d ex{1, 0, 0}, ey{0, 1, 0};
  vector3d u = ex - (dot(ex, r0) / dot(r0, r0)) * r0;
  // If d runs along x, nothing of ex remains and ey takes over: (2,0,0) yields the identity.
  if (u == vector3d{0, 0, 0}) u = ey - (dot(ey, r0) / dot(r0, r0)) * r0;
  vector3d r1 = normalize(u);
  vector3d r2 = normalize(cross(r0, r1));
  return matrix(r0.x, r0.y, r0.z, r1.x, r1.y, r1.z, r2.x, r2.y, r2.z);
}

matrix matrix::rotation_x_degrees(float angle) {
  float c, s;
  double n = std::floor(static_cast<double>(angle) + 0.5);
  // fmod is exact, so the quadrant test needs no integer conversion (which a
  // huge or non-numeric angle would overflow).
  if (std::fabs(angle - n) < 0.0001 && std::fmod(n, 90.0) == 0) {
    // Quarter turns come from a table, so their zeros and ones are exact. For -90, k is -1, then
    // 3, giving c = 0 and s = -1.
    int k = static_cast<int>(std::fmod(n, 360.0) / 90.0);
    if (k < 0) k += 4;
    static const float cs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    c = cs[k][0];
    s = cs[k][1];
  } else {
    float theta = static_cast<float>(angle * M_PI / 180.0);
    c = std::cos(theta);
    s = std::sin(theta);
  }
  return matrix(1, 0, 0, 0, c, s, 0, -s, c);
}

// Negative for a mirroring matrix, which the transforms use to decide when to reverse corner
// order.
float matrix::determinant() const {
  return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
         m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// Works in double to limit rounding. There is no test for a zero det; normal_rule checks the
// determinant beforehand and finiteness afterwards.
matrix matrix::invert() const {
  double a[9];
  for (int i = 0; i < 9; ++i) a[i] = m[i];
  double c00 = a[4] * a[8] - a[5] * a[7];
  double c01 = -(a[3] * a[8] - a[5] * a[6]);
  double c02 = a[3] * a[7] - a[4] * a[6];
  double c10 = -(a[1] * a[8] - a[2] * a[7]);
  double c11 = a[0] * a[8] - a[2] * a[6];
  double c12 = -(a[0] * a[7] - a[1] * a[6]);
  double c20 = a[1] * a[5] - a[2] * a[4];
  double c21 = -(a[0] * a[5] - a[2] * a[3]);
  double c22 = a[0] * a[4] - a[1] * a[3];
  double det = a[0] * c00 + a[1] * c01 + a[2] * c02;
  // inverse = adjugate / det, adjugate = transpose of the cofactors
  return matrix(static_cast<float>(c00 / det), static_cast<float>(c10 / det),
                static_cast<float>(c20 / det), static_cast<float>(c01 / det),
                static_cast<float>(c11 / det), static_cast<float>(c21 / det),
                static_cast<float>(c02 / det), static_cast<float>(c12 / det),
                static_cast<float>(c22 / det));
}

matrix matrix::transpose() const { return matrix(m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]); }

// Averages the lengths of the three transformed unit axes: scales of 1, 2 and 3 give 2, and
// mirroring does not change the result.
float matrix::mean_scale() const {
  const matrix& M = *this;
  float a = magnitude(M * vector3d{1, 0, 0});
  float b = magnitude(M * vector3d{0, 1, 0});
  float c = magnitude(M * vector3d{0, 0, 1});
  return (a + b + c) / 3.0f;
}

vector3d operator*(const matrix& M, const vector3d& v) {
  vector3d r;
  for (int i = 0; i < 3; ++i) {
    // Started from the first product, not from 0, so a sum of negative zeros
    // stays -0 as the plain three-term sum gives it.
    float acc = M.at(i, 0) * v.x;
    acc += M.at(i, 1) * v.y;
    acc += M.at(i, 2) * v.z;
    vector3d_component(r, i) = acc;
  }
  return r;
}
matrix operator*(const matrix& A, const matrix& B) {
  matrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Starts from the first product for the same negative-zero reason as the vector product.
      float acc = A.at(i, 0) * B.at(0, j);
      for (int k = 1; k < 3; ++k) acc += A.at(i, k) * B.at(k, j);
      r.at(i, j) = acc;
    }
  return r;
}
matrix operator*(const matrix& M, float s) {
  matrix r = M;
  for (float& e : r.m) e *= s;
  return r;
}
matrix operator+(const matrix& A, const matrix& B) {
  matrix r;
  for (int i = 0; i < 9; ++i) r.m[i] = A.m[i] + B.m[i];
  return r;
}
float determinant(const matrix& M) { return M.determinant(); }
matrix invert(const matrix& M) { return M.invert(); }
float mean_scale(const matrix& M) { return M.mean_scale(); }

}  // namespace tolvar
