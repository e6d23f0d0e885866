// Values as the editor fields show them, and back. No toolkit, no locale:
// the texts always use "." and read the same under any LC_NUMERIC.
//
//   format_vector({1, 2.5f, -3})  -> "1.000000:2.500000:-3.000000"
//   format_float(0.0000004f)      -> "0.000000"
//   format_int(-7)                -> "-7"
//   format_matrix_row(1, 0, 0)    -> "1.000000e+00:0.000000e+00:0.000000e+00"
//   parse_vector(":5:6")          -> (0, 5, 6)
//   parse_float("12abc")          -> 12
//   parse_int("7.9")              -> 7
//
// The parsers never fail: they read the number at the front of the text the
// way the C library's atof/atoi do (leading blanks, one sign, then as much as
// forms a decimal number) and give 0 where no number starts. Unlike atof they
// take no hexadecimal ("0x10" reads 0), read "nan" and "inf" as 0 and clamp
// values that do not fit the result type to its largest finite value, so no
// text a user types can put a non-number into the model.
#pragma once

#include <string>

#include "model/vector3d.h"

std::string format_float(float v);
std::string format_int(int v);
std::string format_vector(const vector3d& v);
std::string format_matrix_row(float a, float b, float c);
// Row r (0, 1, 2) of M.
std::string format_matrix_row(const tolvar::matrix& M, int r);

float parse_float(const std::string& text);
int parse_int(const std::string& text);
// Up to three ":"-separated numbers; missing ones are 0 and anything after a
// third ":" is ignored ("1:2" -> (1, 2, 0), "1:2:3:4" -> (1, 2, 3)).
vector3d parse_vector(const std::string& text);
