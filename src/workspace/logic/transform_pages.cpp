#include "workspace/logic/transform_pages.h"

#include <cmath>
#include <vector>

#include "editors/logic/value_text.h"

namespace {

// A matrix with an entry that is not a number (an axis whose length
// underflows) would spread non-numbers through the model: such an input
// moves nothing, as a too-short axis does.
tolvar::matrix finite_or_identity(const tolvar::matrix& M) {
  for (float e : M.m)
    if (!std::isfinite(e)) return tolvar::matrix();
  return M;
}

// B^-1 . D . B with B the frame whose first row is the axis direction.
tolvar::matrix in_axis_frame(const vector3d& axis, const tolvar::matrix& D) {
  const tolvar::matrix B = tolvar::matrix::from_direction(axis);
  return finite_or_identity(tolvar::invert(B) * D * B);
}

}  // namespace

tolvar::matrix rotate_matrix(const vector3d& axis, float degrees) {
  if (!(magnitude(axis) >= 0.00001f)) return tolvar::matrix();
  return in_axis_frame(axis, tolvar::matrix::rotation_x_degrees(degrees));
}

tolvar::matrix scale_matrix(const vector3d& axis, float s) {
  if (s == 0 || !std::isfinite(s)) return tolvar::matrix();
  if (is_null_vector(axis)) return tolvar::matrix(s, 0, 0, 0, s, 0, 0, 0, s);
  return in_axis_frame(axis, tolvar::matrix(s, 0, 0, 0, 1, 0, 0, 0, 1));
}

std::pair<tolvar::matrix, vector3d> matrix_from_cells(const std::array<std::string, 16>& cells) {
  std::vector<float> values;
  values.reserve(16);
  for (const std::string& text : cells) values.push_back(parse_float(text));
  return {tolvar::matrix(values), vector3d{values[3], values[7], values[11]}};
}
