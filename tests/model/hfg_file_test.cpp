/*
 * Exercises the in-memory model: defaults, copying, parent-chain queries, link repair, deletion
 * with renumbering, and the calls sent to a buffer observer. Most tests start from a bare tree
 * given as a list of parent indices, where -1 marks a root. These links are plain indices into
 * subobjects, so removing an entry must also shift the references held by turrets, eyes, glow
 * banks, detail levels and debris, while bsp_cache stays parallel to the list. In the observer
 * tests a recorder stores what it is told; the model does not keep it alive, so the test holds the
 * shared pointer.
 */
#include "model/hfg_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "support/model_fixtures.h"

namespace {

// Parents go in exactly as listed, so a test can set up loops, self-parents or indices past the
// end; they stay that way until repair_parents runs.
hfg_file with_parents(std::vector<int> parents) {
  hfg_file m;
  for (size_t i = 0; i < parents.size(); ++i) {
    hfg_sobj s;
    s.parent = parents[i];
    s.name = "s" + std::to_string(i);
    m.add_subobject(&s);
  }
  return m;
}

std::vector<int> parents_of(const hfg_file& m) {
  std::vector<int> p;
  for (const hfg_sobj& s : m.subobjects) p.push_back(s.parent);
  return p;
}

TEST(Model, ConstructionAgainstReset) {
  hfg_file m;
  // A new model starts with 1 in the first tensor element, whereas reset() below leaves all nine
  // at 0, so the two states are not interchangeable.
  EXPECT_EQ(m.header.moment_of_inertia.m[0], 1.0f);
  EXPECT_EQ(m.active_subobject, 0);
  EXPECT_EQ(m.highlighted_texture, -1);
  m = make_rich_model();
  // These four are drawing settings rather than model data: reset() must leave them on, while
  // highlight_active, set next, must be cleared.
  m.wireframe = m.solid = m.use_vertex_buffers = m.draw_bsp_debug = true;
  m.highlight_active = true;
  m.reset();
  for (float e : m.header.moment_of_inertia.m) EXPECT_EQ(e, 0.0f);
  EXPECT_EQ(m.get_subobject_count(), 0);
  EXPECT_EQ(m.get_path_count(), 0);
  EXPECT_TRUE(m.bsp_cache.empty());
  EXPECT_FALSE(m.bsp_cache_valid);
  EXPECT_FALSE(m.smoothing_computed);
  EXPECT_FALSE(m.highlight_active);
  EXPECT_TRUE(m.wireframe && m.solid && m.use_vertex_buffers && m.draw_bsp_debug);
}

TEST(Model, AddersUseDefaultsAndSurviveSelfReference) {
  hfg_file m;
  m.add_special();
  EXPECT_EQ(m.get_special(0).properties, "$special=subsystem");
  // The argument points into the very list being extended, so the adder has to take its copy
  // before growth frees the old storage. With the one above, 40 additions give 41 records, and the
  // last must still hold the default text.
  for (int i = 0; i < 40; ++i) m.add_special(&m.get_special(0));  // reallocates along the way
  EXPECT_EQ(m.get_special_count(), 41);
  EXPECT_EQ(m.get_special(40).properties, "$special=subsystem");
  m.add_subobject();
  ASSERT_EQ(m.bsp_cache.size(), 1u);
  EXPECT_TRUE(m.bsp_cache[0].changed);
  EXPECT_EQ(m.bsp_cache[0].size, 0);
}

TEST(Model, CopiesAndStoresNeverTakeBufferNames) {
  hfg_file m = with_parents({-1});
  m.subobjects[0].solid_buffers.push_back(vertex_buffer{3, 32, 0x2A2B, 11});
  hfg_file copy(m);
  EXPECT_TRUE(copy.subobjects[0].solid_buffers.empty());
  // Copying a lone subobject does keep its buffer list, which is why the next line can index it;
  // only copying the whole model drops the list.
  hfg_sobj edited = m.subobjects[0];
  edited.solid_buffers[0].id = 99;  // a stale name from before a rebuild
  edited.name = "renamed";
  m.set_subobject(0, edited);
  EXPECT_EQ(m.subobjects[0].name, "renamed");
  // set_subobject takes the name from the edited copy but keeps the buffers already stored, so id
  // 11 survives and 99 is ignored.
  EXPECT_EQ(m.subobjects[0].solid_buffers[0].id, 11u);
  m.subobjects[0].solid_buffers.clear();
}

TEST(Model, Queries) {
  // Two trees: 0 <- 1 <- 2, and 3 on its own. The x offsets set below are 1, 2, 3 and 4.
  hfg_file m = with_parents({-1, 0, 1, -1});
  m.header.detail_levels = {0, 3};
  m.autocentre = {1, 1, 1};
  for (int i = 0; i < 4; ++i) m.subobjects[i].offset = {float(i + 1), 0, 0};
  EXPECT_EQ(m.find_detail_level_root(-1), 0);
  EXPECT_EQ(m.find_detail_level_root(2), 0);
  EXPECT_EQ(m.find_detail_level_root(3), 3);
  EXPECT_EQ(m.find_detail_level_root(17), 0);  // past the end: no walk off the list
  EXPECT_TRUE(m.get_accumulated_offset(0) == make_vector(0, 0, 0));
  // The accumulated offset leaves out the root's own: 3 + 2 = 5, without the 1 of subobject 0.
  // That is also why the root itself gives zero.
  EXPECT_TRUE(m.get_accumulated_offset(2) == make_vector(5, 0, 0));
  EXPECT_TRUE(m.get_subobject_offset(0) == make_vector(2, 1, 1));
  // The absolute offset includes the root and the autocentre: 3 + 2 + 1 + 1 = 7 in x, and the
  // autocentre alone in y and z. Index -1 yields just the autocentre, and an index past the end
  // yields zero.
  EXPECT_TRUE(m.get_subobject_offset(2) == make_vector(7, 1, 1));
  EXPECT_TRUE(m.get_subobject_offset(-1) == make_vector(1, 1, 1));
  EXPECT_TRUE(m.get_subobject_offset(4) == make_vector(0, 0, 0));
  m.textures = {"a", "B"};
  EXPECT_EQ(m.find_texture("B"), 1);
  // Texture lookup is case-sensitive, and -1 means not found.
  EXPECT_EQ(m.find_texture("b"), -1);
  m.header.debris = {3};
  EXPECT_TRUE(m.is_debris(3));
  EXPECT_FALSE(m.is_debris(-1));
  m.subobjects[1].polygons.resize(2);
  m.subobjects[2].polygons.resize(3);
  m.subobjects[3].polygons.resize(5);
  m.subobjects[0].polygons.resize(7);
  // The descendants only: the panel adds the subobject's own count itself.
  EXPECT_EQ(m.count_child_polygons(0), 5);
  // Only subobject 2 hangs below 1, giving 3; for subobject 0 the sum was 2 + 3, without the 5
  // polygons of the separate root 3.
  EXPECT_EQ(m.count_child_polygons(1), 3);
  EXPECT_EQ(m.count_child_polygons(2), 0);
}

TEST(Model, AbsoluteOffsetThroughAParentPastTheEndHasNoAutocentre) {
  // The recursion reaches an index past the end, which gives (0, 0, 0): the
  // autocentre is added only where a chain ends at a root.
  hfg_file m = with_parents({-1, 9});
  m.autocentre = {1, 1, 1};
  m.subobjects[1].offset = {2, 0, 0};
  EXPECT_TRUE(m.get_subobject_offset(1) == make_vector(2, 0, 0));
  EXPECT_TRUE(m.get_subobject_offset(0) == make_vector(1, 1, 1));
}

TEST(Model, WalksStopOnParentCycles) {
  hfg_file m = with_parents({1, 2, 0});
  // Every link here is part of the loop 0 -> 1 -> 2 -> 0. The next four calls throw their results
  // away, because what matters is that each walk returns at all; one that simply followed parents
  // until -1 would never end.
  m.header.detail_levels = {};
  (void)m.find_detail_level_root(0);
  (void)m.get_accumulated_offset(0);
  (void)m.get_subobject_offset(0);
  (void)m.count_child_polygons(0);
  collecting_warning_sink w;
  EXPECT_GT(m.repair_parents(&w), 0);
  EXPECT_FALSE(w.items().empty());
  int roots = 0;
  for (int p : parents_of(m)) roots += p == -1;
  EXPECT_GE(roots, 1);
  // Each bad link becomes a root: 5 is past the end, -7 is below -1, and subobject 3 is its own
  // parent. Subobject 2 keeps its valid link to 0. The warning sink may be omitted.
  hfg_file n = with_parents({5, -7, 0, 3});
  n.repair_parents();
  EXPECT_EQ(parents_of(n), (std::vector<int>{-1, -1, 0, -1}));
}

TEST(Model, LongParentChainsAreRepairedInOnePass) {
  // 0 <- 1 <- 2 <- ... <- n-1, and 0's parent closes the loop.
  const int n = 50000;
  std::vector<hfg_sobj> chain(n);
  for (int i = 0; i < n; ++i) chain[i].parent = i == 0 ? n - 1 : i - 1;
  auto start = std::chrono::steady_clock::now();
  // Cutting one link opens the whole loop, so the count must be 1, and the cut falls on subobject
  // 0 while the others keep their parents.
  EXPECT_EQ(repair_parent_links(chain), 1);
  // Restarting the walk from each subobject would take about n * n / 2 = 1.25 billion steps; the
  // limit holds the repair to roughly linear work.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(chain[0].parent, -1);
  EXPECT_EQ(chain[n - 1].parent, n - 2);
}

TEST(WeaponBanks, FindByTypeAndNumber) {
  std::vector<hfg_slot> banks(3);
  banks[1].type = 1;
  // The second argument counts among banks of the type given third. Banks 0 and 2 have type 0, so
  // number 1 of that type is index 2. A negative number gives the first match, and running out of
  // matches gives -1.
  EXPECT_EQ(find_weapon_bank_index(banks, 1, 0), 2);
  EXPECT_EQ(find_weapon_bank_index(banks, 2, 0), -1);
  EXPECT_EQ(find_weapon_bank_index(banks, 0, 1), 1);
  EXPECT_EQ(find_weapon_bank_index(banks, 1, 1), -1);
  EXPECT_EQ(find_weapon_bank_index(banks, -1, 0), 0);
  EXPECT_EQ(find_weapon_bank_index({}, 0, 0), -1);
}

TEST(DeleteSubobject, ChildrenMoveToTheParent) {
  hfg_file m = with_parents({-1, 0, 1, 2, 2});
  m.delete_subobject(2);
  // Children of 2 move to its parent 1. Indices above 2 then drop by one, which leaves these links
  // unchanged.
  EXPECT_EQ(parents_of(m), (std::vector<int>{-1, 0, 1, 1}));

  hfg_file n = with_parents({-1, 4, 0, 1, 0});
  n.delete_subobject(1);
  // The new parent lies after the deleted entry, so both steps show: old subobject 3 goes from
  // parent 1 to 4, and 4 is then renumbered to 3.
  EXPECT_EQ(parents_of(n), (std::vector<int>{-1, 0, 3, 0}));
}

TEST(DeleteSubobject, TurretsEyesGlowsAndCache) {
  hfg_file m = with_parents({-1, 0, 0, 0, 0, 0, 0, 0, 0});
  m.bsp_cache_valid = true;
  hfg_turret t1, t2, t3;
  t1.base_subobject = 5;
  t1.arm_subobject = 6;
  t2.base_subobject = 7;
  t2.arm_subobject = 8;
  t3.base_subobject = 7;
  t3.arm_subobject = 5;
  m.add_turret(t1);
  m.add_turret(t2);
  m.add_turret(t3);
  m.eyes.push_back({5, {}, {0, 0, 1}});
  m.eyes.push_back({8, {}, {0, 0, 1}});
  hfg_glow_array g;
  g.parent_subobject = 5;
  m.add_glow_bank(&g);
  m.bsp_cache[6].size = 66;
  m.delete_subobject(5);
  // A turret goes when its base is deleted, as with t1. Losing only the arm, as t3 does, keeps the
  // turret.
  ASSERT_EQ(m.get_turret_count(), 2);
  EXPECT_EQ(m.turrets[0].base_subobject, 6);
  EXPECT_EQ(m.turrets[0].arm_subobject, 7);
  EXPECT_EQ(m.turrets[1].base_subobject, 6);  // arm was the deleted one: takes its base
  EXPECT_EQ(m.turrets[1].arm_subobject, 6);
  // Eyes and glow banks on the deleted subobject pass to its parent, 0; the eye on 8 just shifts
  // to 7.
  EXPECT_EQ(m.eyes[0].parent_subobject, 0);
  EXPECT_EQ(m.eyes[1].parent_subobject, 7);
  EXPECT_EQ(m.glow_banks[0].parent_subobject, 0);
  ASSERT_EQ(m.bsp_cache.size(), 8u);
  // The cache entry is erased along with its subobject, so the one marked 66 slides from 6 to 5
  // and still belongs to the same subobject.
  EXPECT_EQ(m.bsp_cache[5].size, 66);
}

TEST(DeleteSubobject, DetailLevelsActiveSubobjectAndLevelNumbers) {
  hfg_file m = with_parents({-1, 0, 0, 0, -1});
  m.header.detail_levels = {0, 4};
  m.header.debris = {2, 3};
  m.active_subobject = 0;
  hfg_insig on0, on1;
  on0.lod = 0;
  on1.lod = 1;
  m.add_insignia(&on0);
  m.add_insignia(&on1);
  hfg_glow_array g;
  g.lod = 1;
  g.parent_subobject = 4;
  m.add_glow_bank(&g);
  m.delete_subobject(0);
  EXPECT_EQ(m.header.detail_levels, (std::vector<int>{3}));
  EXPECT_EQ(m.header.debris, (std::vector<int>{1, 2}));
  // The active subobject was the deleted one, so the choice moves to the remaining detail level's
  // root, old index 4, now 3.
  EXPECT_EQ(m.active_subobject, 3);
  // Level 1 became level 0; records of the deleted level are kept.
  EXPECT_EQ(m.insignia[0].lod, 0);
  EXPECT_EQ(m.insignia[1].lod, 0);
  EXPECT_EQ(m.glow_banks[0].lod, 0);
  EXPECT_EQ(m.glow_banks[0].parent_subobject, 3);
}

TEST(DeleteSubobject, ActiveStaysOnALiveSubobject) {
  hfg_file m = with_parents({-1, 0});
  m.active_subobject = 0;
  m.delete_subobject(0);
  EXPECT_EQ(m.active_subobject, 0);
  m.delete_subobject(0);
  EXPECT_EQ(m.get_subobject_count(), 0);
  // With no subobjects left the active index rests at 0, so it has to be checked against the count
  // before use.
  EXPECT_EQ(m.active_subobject, 0);
  hfg_file n = with_parents({-1, 0, 1});
  n.active_subobject = 2;
  n.delete_subobject(1);
  // The active subobject itself survives here, so its index follows it from 2 to 1.
  EXPECT_EQ(n.active_subobject, 1);
}

TEST(MarkChanged, OnlyWhileTheCacheIsValid) {
  hfg_file m = with_parents({-1, 0});
  // New entries start out marked as changed, so the flags are cleared first; otherwise the check
  // that nothing was marked could not hold.
  m.bsp_cache[0].changed = m.bsp_cache[1].changed = false;
  m.mark_subobject_changed(1);
  EXPECT_FALSE(m.bsp_cache[1].changed);
  m.bsp_cache_valid = true;
  m.mark_subobject_changed(1);
  EXPECT_TRUE(m.bsp_cache[1].changed);
  m.mark_subobject_changed(7);  // past the end: nothing
}

// Records which model asked for which subobject's buffers.
struct recording_observer final : buffer_observer {
  // The recorder leaves the model alone, so buffers in these tests are the ones pushed by hand and
  // any clearing is done by the model.
  std::vector<std::pair<const hfg_file*, int>> rebuilt, released;
  void rebuild_buffers(hfg_file& m, int i) override { rebuilt.emplace_back(&m, i); }
  void release_buffers(hfg_file& m, int i) override { released.emplace_back(&m, i); }
};

using calls = std::vector<std::pair<const hfg_file*, int>>;

TEST(BufferObserver, RebuildsOnlyWhileVertexBuffersAreOn) {
  hfg_file m = with_parents({-1, 0});
  auto o = std::make_shared<recording_observer>();
  m.set_buffer_observer(o);
  m.mark_subobject_changed(0);
  EXPECT_TRUE(o->rebuilt.empty());
  m.set_use_vertex_buffers(true);
  // Switching on rebuilds every subobject in index order. The later mark adds a third call even
  // though bsp_cache_valid was never set, so rebuilding does not depend on the cache.
  EXPECT_EQ(o->rebuilt, (calls{{&m, 0}, {&m, 1}}));
  m.mark_subobject_changed(1);
  m.mark_subobject_changed(7);  // past the end: nothing
  EXPECT_EQ(o->rebuilt.back(), (std::pair<const hfg_file*, int>{&m, 1}));
  EXPECT_EQ(o->rebuilt.size(), 3u);
}

TEST(BufferObserver, ReleasesOnlySubobjectsHoldingBuffers) {
  hfg_file m = with_parents({-1, 0, 0});
  auto o = std::make_shared<recording_observer>();
  m.set_buffer_observer(o);
  m.subobjects[1].solid_buffers.push_back(vertex_buffer{3, 32, 0x2A2B, 11});
  m.subobjects[2].line_buffers.push_back(vertex_buffer{2, 12, 0x2A10, 12});
  m.delete_subobject(2);
  // A line buffer alone is enough to need a release, and the observer is given the index from
  // before the deletion.
  EXPECT_EQ(o->released, (calls{{&m, 2}}));
  m.release_all_buffers();
  EXPECT_EQ(o->released, (calls{{&m, 2}, {&m, 1}}));
  EXPECT_TRUE(m.subobjects[1].solid_buffers.empty());
  m.release_all_buffers();  // nothing left to release
  EXPECT_EQ(o->released.size(), 2u);
}

// Each model calls its own observer only: a copy is nobody's drawing, an
// assignment keeps the target's observer, and an observer that is gone is
// not called (no global state, nothing to reset between tests).
TEST(BufferObserver, BelongsToOneModel) {
  auto first = std::make_shared<recording_observer>();
  auto second = std::make_shared<recording_observer>();
  hfg_file a = with_parents({-1});
  hfg_file b = with_parents({-1, 0});
  // Setting the fields directly avoids the full rebuild that set_use_vertex_buffers triggers, so
  // both records are still empty when the marks below are made.
  a.use_vertex_buffers = b.use_vertex_buffers = true;
  a.set_buffer_observer(first);
  b.set_buffer_observer(second);
  a.mark_subobject_changed(0);
  b.mark_subobject_changed(1);
  EXPECT_EQ(first->rebuilt, (calls{{&a, 0}}));
  EXPECT_EQ(second->rebuilt, (calls{{&b, 1}}));

  hfg_file copy(a);
  EXPECT_EQ(copy.get_buffer_observer(), nullptr);
  copy.mark_subobject_changed(0);
  EXPECT_EQ(first->rebuilt.size(), 1u);

  b = a;  // b is still drawn by its own view
  EXPECT_EQ(b.get_buffer_observer(), second);
  b.mark_subobject_changed(0);
  EXPECT_EQ(second->rebuilt.back(), (std::pair<const hfg_file*, int>{&b, 0}));
  EXPECT_EQ(first->rebuilt.size(), 1u);

  second.reset();  // its view is gone
  // The model holds no owning reference, so dropping the last shared pointer makes the observer
  // read as null. Releasing must still empty the buffer lists.
  EXPECT_EQ(b.get_buffer_observer(), nullptr);
  b.subobjects[0].solid_buffers.push_back(vertex_buffer{3, 32, 0x2A2B, 11});
  b.mark_subobject_changed(0);
  b.release_all_buffers();
  EXPECT_TRUE(b.subobjects[0].solid_buffers.empty());
}

}  // namespace
