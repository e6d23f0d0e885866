/*
 * Checks the planning of new paths for turrets, subsystems and docks that have none yet.
 * plan_auto_gen takes a model and a path list and returns new paths plus links from docks to
 * paths, and the tests compare names, parents and vertices. A link names a path by the index it
 * will have once the new paths are appended, so apply adds the paths before it links the docks.
 * The planning cases start from a new make_chunk_fixture model and alter it, so no state passes
 * between them. The last test covers the clean-up of dock lists by drop_dangling_dock_paths.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/chunk_fixture.h"
#include "workspace/logic/auto_gen.h"

namespace {

struct expected_vert {
  vector3d position;
  float radius;
};

void expect_path(const hfg_path& p, const char* name, const char* parent,
                 const std::vector<expected_vert>& verts) {
  EXPECT_EQ(p.name, name);
  EXPECT_EQ(p.parent, parent);
  // ASSERT leaves this helper but not the calling test. It keeps the loop from indexing past a
  // shorter vertex list.
  ASSERT_EQ(p.verts.size(), verts.size()) << name;
  for (size_t k = 0; k < verts.size(); ++k) {
    EXPECT_NEAR(p.verts[k].position.x, verts[k].position.x, 1e-4) << name << " vertex " << k;
    EXPECT_NEAR(p.verts[k].position.y, verts[k].position.y, 1e-4) << name << " vertex " << k;
    EXPECT_NEAR(p.verts[k].position.z, verts[k].position.z, 1e-4) << name << " vertex " << k;
    EXPECT_NEAR(p.verts[k].radius, verts[k].radius, 1e-4) << name << " vertex " << k;
  }
}

// What the paths panel does with a plan.
void apply(hfg_file& m, const auto_gen_plan& plan) {
  for (const hfg_path& p : plan.new_paths) m.add_path(&p);
  // Replaces the dock's list instead of adding to it. The index is right only after the loop above
  // has appended the new paths in plan order.
  for (auto [dock, path] : plan.dock_paths) m.docks[dock].paths = {path};
}

bool finite(const hfg_path& p) {
  for (const hfg_pvert& v : p.verts)
    if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y) ||
        !std::isfinite(v.position.z) || !std::isfinite(v.radius))
      return false;
  return true;
}

}  // namespace

TEST(AutoGen, WorkedExampleAddsTurretSubsystemAndDockPaths) {
  hfg_file m = make_chunk_fixture();
  auto_gen_plan plan = plan_auto_gen(m, m.paths);
  ASSERT_EQ(plan.new_paths.size(), 3u);
  expect_path(plan.new_paths[0], "$path08", "turret02a",
              {{make_vector(10, 1200, 0), 1000}, {make_vector(10, 200, 0), 35}});
  expect_path(plan.new_paths[1], "$path09", "$Engine",
              {{make_vector(0, 0, -244), 120}, {make_vector(0, 0, -118), 6}});
  expect_path(plan.new_paths[2], "$path10", "$dock01-01",
              {{make_vector(0, 510, 0), 1000},
               {make_vector(0, 110, 0), 100},
               {make_vector(0, 25, 0), 10},
               {make_vector(0, 12, 0), 1}});
  ASSERT_EQ(plan.dock_paths.size(), 1u);
  // The fixture holds two paths, so the new ones land at 2, 3 and 4, and dock 0 gets the last of
  // them.
  EXPECT_EQ(plan.dock_paths[0], std::make_pair(0, 4));

  apply(m, plan);
  EXPECT_EQ(m.docks[0].paths, std::vector<int>{4});
  // Planning again on the updated model must find nothing to do, which shows that the added
  // parents and the dock link count as served.
  auto second = plan_auto_gen(m, m.paths);
  EXPECT_TRUE(second.new_paths.empty());
  EXPECT_TRUE(second.dock_paths.empty());
}

// Unchanged, the fixture yields turret02a, $Engine and $dock01-01 in that order. Each row makes
// one change and loses exactly one of the three.
TEST(AutoGen, WhatCountsAsServedAndWhatGetsNothing) {
  struct row {
    const char* what;
    void (*change)(hfg_file&);
    std::vector<std::string> parents;  // of the new paths, in order
  };
  const row rows[] = {
      {"a parent picked without the $ serves the subsystem",
       [](hfg_file& m) { m.paths[1].parent = "Engine"; }, {"turret02a", "$dock01-01"}},
      {"the parent is compared as ASCII without case",
       [](hfg_file& m) { m.paths[1].parent = "TURRET02A"; }, {"$Engine", "$dock01-01"}},
      {"no subsystem property: no path",
       [](hfg_file& m) { m.specials[0].properties = "$special=other"; },
       {"turret02a", "$dock01-01"}},
      {"a dock listing a path, even one that is gone, gets none",
       [](hfg_file& m) { m.docks[0].paths = {17}; }, {"turret02a", "$Engine"}},
      {"a dock without points gets none", [](hfg_file& m) { m.docks[0].points.clear(); },
       {"turret02a", "$Engine"}},
      {"a turret whose base names no subobject gets none",
       [](hfg_file& m) { m.turrets[1].base_subobject = -1; }, {"$Engine", "$dock01-01"}},
      {"a base past the subobject list gets none",
       [](hfg_file& m) { m.turrets[1].base_subobject = 9; }, {"$Engine", "$dock01-01"}},
      {"two turrets on one base are both served by its path",
       [](hfg_file& m) { m.turrets[1].base_subobject = 1; }, {"$Engine", "$dock01-01"}},
  };
  for (const row& r : rows) {
    hfg_file m = make_chunk_fixture();
    r.change(m);
    auto plan = plan_auto_gen(m, m.paths);
    std::vector<std::string> parents;
    for (const hfg_path& p : plan.new_paths) parents.push_back(p.parent);
    EXPECT_EQ(parents, r.parents) << r.what;
  }
}

// The highest number after a $path or $Path prefix counts, plus one, padded to two digits. $PATH50
// does not match, so that row starts at 01, and a number too large for an int ends at 2147483647
// instead of wrapping. The names come from the paths argument, not from m.paths: the empty row
// gives 01 although the fixture has paths.
TEST(AutoGen, NumbersFollowTheHighestPathName) {
  struct row {
    std::vector<std::string> names;
    const char* first_new;
  };
  const row rows[] = {
      {{}, "$path01"},
      {{"$path03", "$Path07"}, "$path08"},
      {{"$Path120"}, "$path121"},
      {{"$PATH50", "approach"}, "$path01"},
      {{"$path -3", "$path+4"}, "$path05"},
      {{"$path99999999999999"}, "$path2147483647"},
  };
  for (const row& r : rows) {
    hfg_file m = make_chunk_fixture();
    std::vector<hfg_path> paths;
    for (const std::string& n : r.names) {
      hfg_path p;
      p.name = n;
      paths.push_back(p);
    }
    auto plan = plan_auto_gen(m, paths);
    ASSERT_FALSE(plan.new_paths.empty());
    EXPECT_EQ(plan.new_paths[0].name, r.first_new) << (r.names.empty() ? "" : r.names[0]);
  }
}

TEST(AutoGen, DegenerateThingsGiveNoNonNumbers) {
  hfg_file m = make_chunk_fixture();
  // At the origin the point gives no direction to leave along, and normalising it would divide by
  // zero. The spacing still matches the worked example: 144 - 18 = 126, as 244 - 118 = 126.
  m.specials[0].point = make_vector(0, 0, 0);
  m.docks[0].points.clear();
  // Emptying the path list leaves turret 0 unserved as well, so its base is taken away to keep it
  // out of the plan.
  m.turrets[0].base_subobject = -1;
  m.paths.clear();
  auto plan = plan_auto_gen(m, m.paths);
  ASSERT_EQ(plan.new_paths.size(), 2u);  // turret 1 and the subsystem
  for (const hfg_path& p : plan.new_paths) EXPECT_TRUE(finite(p)) << p.name;
  // A point at the origin leaves along +z.
  expect_path(plan.new_paths[1], "$path02", "$Engine",
              {{make_vector(0, 0, 144), 120}, {make_vector(0, 0, 18), 6}});
}

TEST(AutoGen, DanglingDockPathIndicesAreDropped) {
  std::vector<hfg_dock_point> docks(2);
  docks[0].paths = {0, 4, -1, 2};
  docks[1].paths = {3};
  // With three paths the valid indices are 0 to 2, so 4 and -1 leave the first dock and 3 the
  // second, three in total. The indices that stay keep their order.
  EXPECT_EQ(drop_dangling_dock_paths(docks, 3), 3);
  EXPECT_EQ(docks[0].paths, (std::vector<int>{0, 2}));
  EXPECT_TRUE(docks[1].paths.empty());
}
