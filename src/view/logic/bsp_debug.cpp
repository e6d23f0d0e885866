/*
 * Turns the raw bytes of a compiled BSP tree into coloured boxes for a sink, without recursion.
 * The outer loop takes positions off a stack; the inner loop follows a chain of records from there
 * by adding each record's size. A split record ends its chain and pushes its children, while
 * point, polygon and leaf records let it go on. All chains share one set of visited positions.
 */
#include "view/logic/bsp_debug.h"

#include <unordered_set>
#include <vector>

#include "model/io/byte_cursor.h"

namespace {
const std::int32_t kEof = 0, kDefPoints = 1, kFlatPoly = 2, kTmapPoly = 3, kSortNorm = 4, kBoundBox = 5;
const std::size_t kHeadSize = 8, kSortNormSize = 80, kBoundBoxSize = 32;

vector3d model_space(const vector3d& v) { return {-v.x, v.y, v.z}; }
}  // namespace

int bsp_debug_walk(const std::uint8_t* data, std::size_t size, std::size_t start, bsp_debug_sink& sink) {
  if (!data || size == 0) return 0;
  int boxes = 0;
  std::vector<std::size_t> todo{start};
  std::unordered_set<std::size_t> visited;
  byte_cursor bytes(data, size);
  while (!todo.empty()) {
    std::size_t pos = todo.back();
    todo.pop_back();
    // A sequence of records: continue at pos + size until a stop.
    while (pos < size && size - pos >= kHeadSize && visited.insert(pos).second) {
      try {
        bytes.seek(pos);
        const std::int32_t id = bytes.i32("record id");
        const std::int32_t rec_size = bytes.i32("record size");
        if (id == kDefPoints || id == kFlatPoly || id == kTmapPoly) {
          // A size below 8 would not get past the record's own head, and a negative one would
          // become huge in the cast, so the chain ends here.
          if (rec_size < static_cast<std::int32_t>(kHeadSize)) break;
          pos += static_cast<std::size_t>(rec_size);
          continue;
        }
        if (id == kSortNorm) {
          bytes.require(kSortNormSize - kHeadSize, "split node");
          bytes.skip(24 + 4);  // plane normal, plane point, reserved
          std::int32_t links[5];
          // Links count from the start of this record: 80 in a record at 100 leads to 180. Zero
          // and negative links are ignored below.
          for (std::int32_t& l : links) l = bytes.i32("split link");
          const vector3d lo = bytes.vec3("split box"), hi = bytes.vec3("split box");
          sink.set_color(1, 0, 0);
          sink.box(model_space(lo), model_space(hi));
          ++boxes;
          // Visit front, back, list1, list2, list3 in that order: push reversed.
          for (int k = 4; k >= 0; --k)
            if (links[k] > 0 && static_cast<std::size_t>(links[k]) < size - pos)
              todo.push_back(pos + static_cast<std::size_t>(links[k]));
          break;  // nothing after the split record itself
        }
        if (id == kBoundBox) {
          bytes.require(kBoundBoxSize - kHeadSize, "leaf box");
          const vector3d lo = bytes.vec3("leaf box"), hi = bytes.vec3("leaf box");
          sink.set_color(0, 1, 0);
          sink.box(model_space(lo), model_space(hi));
          ++boxes;
          if (rec_size < static_cast<std::int32_t>(kHeadSize)) break;
          pos += static_cast<std::size_t>(rec_size);
          continue;
        }
        (void)kEof;
        break;  // end record or an unknown id
      } catch (const load_error&) {
        // Only this chain is given up; positions still on the stack are walked, and boxes already
        // sent stay counted.
        break;
      }
    }
  }
  return boxes;
}
