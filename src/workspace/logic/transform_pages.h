// The matrices of the Transform dialog's pages: a point p becomes M p + t.
#pragma once

#include "model/vector3d.h"

// Rotation by `degrees` about `axis` (through the origin): the frame is turned
// so that the axis becomes X, rotated about X, and turned back. An axis
// shorter than 0.00001 gives the identity.
tolvar::matrix rotate_matrix(const vector3d& axis, float degrees);

// Scaling by `s`: along every axis when `axis` is exactly (0, 0, 0), else
// along `axis` only (a negative s mirrors). A scale of 0 gives the identity.
tolvar::matrix scale_matrix(const vector3d& axis, float s);
