/*
 * Takes one type's banks out of a mixed list as bare point lists and later puts them back. The
 * results are copies, so the callers' lists stay untouched; merging places the shown type first,
 * which can change the list's order.
 */
#include "workspace/logic/weapon_banks.h"

std::vector<std::vector<hfg_hardpoint>> split_banks(const std::vector<hfg_slot>& banks, int type) {
  std::vector<std::vector<hfg_hardpoint>> out;
  for (const hfg_slot& b : banks)
    if (b.type == type) out.push_back(b.points);
  return out;
}

std::vector<hfg_slot> typed_banks(const std::vector<std::vector<hfg_hardpoint>>& points, int type) {
  std::vector<hfg_slot> out(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    out[i].type = type;
    out[i].points = points[i];
  }
  return out;
}

std::vector<hfg_slot> merge_banks(const std::vector<hfg_slot>& shown, int type,
                                  const std::vector<hfg_slot>& model_banks) {
  std::vector<hfg_slot> out = shown;
  for (const hfg_slot& b : model_banks)
    if (b.type != type) out.push_back(b);
  return out;
}
