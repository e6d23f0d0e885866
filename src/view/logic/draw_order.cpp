/*
 * Lists subobjects for drawing by walking the parent links as a tree. The parent indices are first
 * inverted into child lists; an explicit stack then emits an entry once its children are done,
 * adding up offsets on the way down. Separately, detail_roots turns the active subobject into the
 * roots to show.
 */
#include "view/logic/draw_order.h"

#include <string>

#include "model/hfg_file.h"

namespace {

bool destroyed_piece(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(c | 0x20);  // the file-name fold
  return lower.find("-destroyed") != std::string::npos;
}

}  // namespace

std::vector<draw_item> subobject_draw_order(const hfg_file& model, int root) {
  std::vector<draw_item> out;
  const int n = model.get_subobject_count();
  if (root < 0 || root >= n) return out;

  std::vector<std::vector<int>> children(n);
  for (int i = 0; i < n; ++i) {
    int p = model.subobjects[i].parent;
    // A piece left out here takes its whole subtree with it, since descendants are reached only
    // through their parent's list. The root's own name is not tested.
    if (p >= 0 && p < n && p != i && !destroyed_piece(model.subobjects[i].name)) children[p].push_back(i);
  }

  // Post-order walk on an explicit stack; `seen` keeps every subobject to one
  // visit, which is what breaks cycles.
  struct frame_entry {
    int index;
    size_t next_child;
    vector3d frame;
  };
  std::vector<char> seen(n, 0);
  std::vector<frame_entry> stack;
  seen[root] = 1;
  stack.push_back({root, 0, model.subobjects[root].offset});
  while (!stack.empty()) {
    frame_entry& top = stack.back();
    const std::vector<int>& kids = children[top.index];
    if (top.next_child < kids.size()) {
      // The index advances before the push, so when the child is finished this entry goes on with
      // the next one.
      int c = kids[top.next_child++];
      if (seen[c]) continue;
      seen[c] = 1;
      vector3d f = top.frame + model.subobjects[c].offset;
      stack.push_back({c, 0, f});  // `top` may dangle after this
      continue;
    }
    out.push_back({top.index, top.frame});
    stack.pop_back();
  }
  return out;
}

std::vector<int> detail_roots(const hfg_file& model) {
  std::vector<int> out;
  if (model.get_detail_level_count() == 0) return out;
  const int n = model.get_subobject_count();
  int root = model.find_detail_level_root(model.active_subobject);
  if (root < 0 || root >= n) return out;
  if (model.is_debris(root)) {
    for (int d : model.header.debris)
      if (d >= 0 && d < n) out.push_back(d);
  } else {
    out.push_back(root);
  }
  return out;
}
