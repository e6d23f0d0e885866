/*
 * Checks the order in which a model's subobjects are drawn and which subobjects are taken as
 * roots. The draw order cases build a model from a list of parent indices, ask for the order from
 * one root and compare the indices, frames or count that come back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/hfg_file.h"
#include "view/logic/draw_order.h"

namespace {

// Subobject i sits at offset (i + 1, 0, 0), so the x of an accumulated frame shows which ancestors
// went into it.
hfg_file chain(const std::vector<int>& parents, const std::vector<std::string>& names = {}) {
  hfg_file m;
  for (size_t i = 0; i < parents.size(); ++i) {
    hfg_sobj s;
    s.parent = parents[i];
    s.offset = {static_cast<float>(i + 1), 0, 0};
    if (i < names.size()) s.name = names[i];
    m.add_subobject(&s);
  }
  return m;
}

std::vector<int> order(const hfg_file& m, int root) {
  std::vector<int> out;
  for (const draw_item& d : subobject_draw_order(m, root)) out.push_back(d.subobject);
  return out;
}

TEST(DrawOrder, ChildrenFirstInTheirParentsFrame) {
  // 0 -> {1 -> {3}, 2}
  hfg_file m = chain({-1, 0, 0, 1});
  auto items = subobject_draw_order(m, 0);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(order(m, 0), (std::vector<int>{3, 1, 2, 0}));
  EXPECT_FLOAT_EQ(items[0].frame.x, 1 + 2 + 4);  // 3 in 1 in 0
  EXPECT_FLOAT_EQ(items[3].frame.x, 1);
}

TEST(DrawOrder, DestroyedPiecesAndTheirChildrenAreLeftOut) {
  hfg_file m = chain({-1, 0, 1, 0}, {"hull", "Turret-DESTROYED", "barrel", "antenna"});
  // The barrel goes only because its parent, subobject 1, is destroyed.
  EXPECT_EQ(order(m, 0), (std::vector<int>{3, 0}));
}

TEST(DrawOrder, ParentCyclesDrawEachSubobjectOnce) {
  hfg_file self = chain({0});
  EXPECT_EQ(order(self, 0), (std::vector<int>{0}));
  hfg_file loop = chain({2, 0, 1});
  // The parents form the ring 0 -> 1 -> 2 -> 0; the walk stops on meeting 0 again.
  EXPECT_EQ(order(loop, 0), (std::vector<int>{2, 1, 0}));
  EXPECT_TRUE(order(loop, 3).empty());
  EXPECT_TRUE(order(loop, -1).empty());
}

TEST(DrawOrder, DeepChainsNeedNoRecursion) {
  std::vector<int> parents(100000);
  for (size_t i = 0; i < parents.size(); ++i) parents[i] = static_cast<int>(i) - 1;
  hfg_file m = chain(parents);
  EXPECT_EQ(subobject_draw_order(m, 0).size(), parents.size());
}

TEST(DetailRoots, ActiveLevelDebrisAndBadIndices) {
  hfg_file m = chain({-1, -1, -1});
  EXPECT_TRUE(detail_roots(m).empty());  // no detail levels: nothing drawn
  m.header.detail_levels = {0};
  m.header.debris = {1, 7, -3, 2};
  m.active_subobject = 0;
  EXPECT_EQ(detail_roots(m), (std::vector<int>{0}));
  m.active_subobject = 1;
  // 7 and -3 name none of the three subobjects and are dropped.
  EXPECT_EQ(detail_roots(m), (std::vector<int>{1, 2}));
  m.active_subobject = 99;
  EXPECT_NO_FATAL_FAILURE(detail_roots(m));
  for (int r : detail_roots(m)) EXPECT_TRUE(m.valid_subobject(r));
}

}  // namespace
