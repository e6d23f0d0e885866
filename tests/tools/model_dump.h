// A stable, line-oriented text summary of a model, for round-trip tests and
// for comparing what outside tools read. Floats are printed with %.6g.
#pragma once

#include <string>

class hfg_file;

std::string dump_model(const hfg_file& model);
