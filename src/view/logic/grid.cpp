/*
 * Produces the auto-grid as segments in one plane, all at the grid point's coordinate along the
 * plane's normal. The box's mean extent fixes the fine spacing s, and the medium and coarse grids
 * use 10 s and 100 s. grid_lines works in the two in-plane axes u and v, and its add helper turns
 * them back into x, y and z. The result holds the fine lines first, then medium, then coarse.
 */
#include "view/logic/grid.h"

#include <cmath>

float int_power(float base, int exponent) {
  bool invert = exponent < 0;
  // Widened before negating, because the negative of the smallest int does not fit in an int.
  unsigned long long e = invert ? -static_cast<long long>(exponent) : exponent;
  float result = 1, b = base;
  while (e) {
    if (e & 1) result *= b;
    b *= b;
    e >>= 1;
  }
  return invert ? 1.0f / result : result;
}

bool grid_spacing(float size, float* spacing) {
  if (!std::isfinite(size) || size == 0.0f) return false;
  // Truncation is toward zero: size 246 has logarithm 2.39, giving a spacing of 1, and size 0.05
  // has -1.30, giving 0.001.
  double l = std::trunc(std::log10(std::fabs(static_cast<double>(size))));
  *spacing = int_power(10.0f, static_cast<int>(l) - 2);
  return *spacing > 0 && std::isfinite(*spacing);
}

namespace {

bool finite(const vector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float sign(float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }

struct plane_axes {
  int n, u, v;
};

plane_axes axes_for(int movement_plane) {
  switch (movement_plane) {
    case 1: return {2, 0, 1};
    case 2: return {0, 1, 2};
    default: return {1, 0, 2};
  }
}

}  // namespace

std::vector<grid_segment> grid_lines(const vector3d& A, const vector3d& B, const vector3d& p,
                                     int movement_plane) {
  std::vector<grid_segment> out;
  if (!finite(A) || !finite(B) || !finite(p)) return out;
  const float size = ((B.x - A.x) + (B.y - A.y) + (B.z - A.z)) / 3.0f;
  float s;
  if (!(size > 0) || !grid_spacing(size, &s)) return out;
  const plane_axes ax = axes_for(movement_plane);
  const float pn = vector3d_component(p, ax.n);

  auto add = [&](float u1, float v1, float u2, float v2, float width) {
    grid_segment seg;
    seg.a = seg.b = vector3d{0, 0, 0};
    vector3d_component(seg.a, ax.n) = pn;
    vector3d_component(seg.b, ax.n) = pn;
    vector3d_component(seg.a, ax.u) = u1;
    vector3d_component(seg.a, ax.v) = v1;
    vector3d_component(seg.b, ax.u) = u2;
    vector3d_component(seg.b, ax.v) = v2;
    seg.width = width;
    out.push_back(seg);
  };

  // Fine grid: 21 + 21 lines around the grid point snapped to the spacing.
  const float pu = vector3d_component(p, ax.u), pv = vector3d_component(p, ax.v);
  // Rounds to the nearest multiple, halves away from zero: with s = 1, -2.6 becomes trunc(-3.1) =
  // -3.
  const float cu = s * std::trunc(pu / s + 0.5f * sign(pu));
  const float cv = s * std::trunc(pv / s + 0.5f * sign(pv));
  for (int k = -10; k <= 10; ++k) {
    add(cu + k * s, cv - 10 * s, cu + k * s, cv + 10 * s, 1.1f);
    add(cu + 10 * s, cv + k * s, cu - 10 * s, cv + k * s, 1.1f);
  }

  // Medium grid over the box widened by 1, bounds truncated to multiples of
  // S. Lines are placed at lo + k S with an integer k, so the loop ends
  // whatever the magnitudes.
  const float S = 10 * s;
  // With S = 10, a box from -123 to 123 gives bounds trunc(-12.4) * 10 = -120 and 120, hence 25
  // lines.
  const float u_lo = S * std::trunc((vector3d_component(A, ax.u) - 1) / S);
  const float u_hi = S * std::trunc((vector3d_component(B, ax.u) + 1) / S);
  const float v_lo = S * std::trunc((vector3d_component(A, ax.v) - 1) / S);
  const float v_hi = S * std::trunc((vector3d_component(B, ax.v) + 1) / S);
  auto line_count = [S](float lo, float hi) {
    // The small addition keeps a quotient just under a whole number from losing the last line.
    double n = std::floor((static_cast<double>(hi) - lo) / S + 1e-4) + 1;
    if (!(n >= 0)) return 0;
    // Compared as a double, since a count too large for int must not reach the cast.
    return n > kMaxMediumLines ? kMaxMediumLines : static_cast<int>(n);
  };
  const int nu = line_count(u_lo, u_hi), nv = line_count(v_lo, v_hi);
  for (int k = 0; k < nu; ++k) add(u_lo + k * S, v_hi, u_lo + k * S, v_lo, 2.1f);
  for (int k = 0; k < nv; ++k) add(u_hi, v_lo + k * S, u_lo, v_lo + k * S, 2.1f);

  // Coarse grid around the frame origin.
  for (int k = -10; k <= 10; ++k) {
    add(100 * k * s, 1000 * s, 100 * k * s, -1000 * s, 3.1f);
    add(1000 * s, 100 * k * s, -1000 * s, 100 * k * s, 3.1f);
  }
  return out;
}
