// The matrices of the Transform dialog's pages: a point p becomes M p + t.
#pragma once

#include <array>
#include <string>
#include <utility>

#include "model/vector3d.h"

// Rotation by `degrees` about `axis` (through the origin): the frame is turned
// so that the axis becomes X, rotated about X, and turned back. An axis
// shorter than 0.00001 gives the identity.
tolvar::matrix rotate_matrix(const vector3d& axis, float degrees);

// Scaling by `s`: along every axis when `axis` is exactly (0, 0, 0), else
// along `axis` only (a negative s mirrors). A scale of 0 gives the identity.
tolvar::matrix scale_matrix(const vector3d& axis, float s);

// The Matrix page: 16 texts of a row-major 4x4, each read as a number field
// reads it (text that is no number is 0). M is the upper-left 3x3, t the
// fourth column's first three cells; the fourth row is not read.
std::pair<tolvar::matrix, vector3d> matrix_from_cells(const std::array<std::string, 16>& cells);
