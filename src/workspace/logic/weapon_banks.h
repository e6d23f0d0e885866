// The model keeps gun and missile banks in one list, told apart by the
// bank's type. A weapon panel shows the banks of one type only and, on
// saving, keeps the model's banks of every other type behind its own.
#pragma once

#include <vector>

#include "model/records.h"

// The point lists of the banks whose type is exactly `type`, in list order.
std::vector<std::vector<hfg_hardpoint>> split_banks(const std::vector<hfg_slot>& banks, int type);
// One bank of `type` per point list, in order.
std::vector<hfg_slot> typed_banks(const std::vector<std::vector<hfg_hardpoint>>& points, int type);
// `shown` (the panel's banks) followed by every bank of `model_banks` whose
// type is not `type`, in model order.
std::vector<hfg_slot> merge_banks(const std::vector<hfg_slot>& shown, int type,
                                  const std::vector<hfg_slot>& model_banks);
