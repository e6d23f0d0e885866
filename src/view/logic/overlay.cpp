/*
 * Does the arithmetic behind overlay drawing: packing colours, choosing a point's colour and
 * sizing markers, with no graphics calls. Scaling a colour unpacks it, scales each byte and packs
 * it again through the one clamping packer, so a channel cannot spill into its neighbour.
 * Positions and sizes are derived afresh from the model passed in, and nothing is kept between
 * calls.
 */
#include "view/logic/overlay.h"

#include <cmath>

#include "model/hfg_file.h"

packed_color make_color(int r, int g, int b, int a) {
  auto clamp = [](int v) { return static_cast<std::uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  return clamp(r) | (clamp(g) << 8) | (clamp(b) << 16) | (clamp(a) << 24);
}
int color_r(packed_color c) { return static_cast<int>(c & 0xFF); }
int color_g(packed_color c) { return static_cast<int>((c >> 8) & 0xFF); }
int color_b(packed_color c) { return static_cast<int>((c >> 16) & 0xFF); }
int color_a(packed_color c) { return static_cast<int>((c >> 24) & 0xFF); }

packed_color scale_color(packed_color c, float factor) {
  auto scaled = [factor](int byte) {
    float v = byte * factor;
    if (!(v > 0)) return 0;  // also catches a NaN factor
    // Tested before the cast, because converting a float outside the int range is undefined.
    if (v >= 255) return 255;
    return static_cast<int>(v);
  };
  return make_color(scaled(color_r(c)), scaled(color_g(c)), scaled(color_b(c)), scaled(color_a(c)));
}

bool valid_overlay_selection(const overlay_point_set& set, int list, int item) {
  // The list index is checked first, since set.lists[list] may only be read once it is in range.
  return list >= 0 && list < static_cast<int>(set.lists.size()) && item >= 0 &&
         item < static_cast<int>(set.lists[list].size());
}

vector3d overlay_world_position(const hfg_file& model, const overlay_point& p) {
  return p.position + model.get_subobject_offset(p.subobject);
}

float model_mean_extent(const hfg_file& model) {
  const vector3d a = model.header.bbox_min, b = model.header.bbox_max;
  // A box from (-10, -20, -30) to (10, 20, 30) sums to 120 and gives 20, so its default marker
  // radius is about 0.32.
  float sum = std::fabs(a.x) + std::fabs(a.y) + std::fabs(a.z) + std::fabs(b.x) + std::fabs(b.y) +
              std::fabs(b.z);
  return sum / 6.0f;
}

packed_color overlay_point_color(const overlay_point_set& set, int list, int item, int selected_list,
                                 int selected_item) {
  if (list != selected_list) return set.unselected_color;
  return item == selected_item ? set.selected_item_color : set.selected_list_color;
}

float default_marker_radius(const hfg_file& model) { return model_mean_extent(model) / 61.8f; }
