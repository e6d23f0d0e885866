// The workspace's model commands without a window: the tree's entries, tree
// drops, subobject copy and delete with scripted answers, the imports from a
// second model, the status-bar widths and texture-name splitting.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <deque>
#include <map>

#include "model/hfg_file.h"
#include "support/model_fixtures.h"
#include "workspace/logic/chunk_types.h"
#include "workspace/logic/model_imports.h"
#include "workspace/logic/subobject_commands.h"
#include "workspace/logic/tree_entries.h"

namespace {

// The x of the offset is derived from the parent given here, so parent 2 gives 2.25 and parent -1
// gives -0.75. Moving a subobject under another parent does not change it, which lets a test see
// that the offset was left alone.
hfg_sobj sobj(const std::string& name, int parent, const std::string& props = "") {
  hfg_sobj s;
  s.name = name;
  s.parent = parent;
  s.properties = props;
  s.offset = {float(parent) + 0.25f, 1.5f, -2.0f};
  return s;
}

// The position in the list is the index that parent numbers refer to. A parent may stand later in
// the list, as for a subobject at index 0 with parent 2; tests that need the list exactly as a
// damaged file has it assign m.subobjects instead.
hfg_file model_of(const std::vector<hfg_sobj>& list) {
  hfg_file m;
  for (const hfg_sobj& s : list) m.add_subobject(&s);
  return m;
}

// Entries as "parent-label|label|chunk|path|draggable", the parent being the
// entry's parent label or the category's fixed label.
std::string describe(const std::vector<tree_entry>& entries, size_t i) {
  // parent_entry is an index into the same vector, so the whole list is passed and not just one
  // entry. A negative value means that the entry hangs directly under a fixed item, which is then
  // found by its category.
  const tree_entry& e = entries[i];
  std::string parent;
  if (e.parent_entry >= 0) {
    parent = entries[e.parent_entry].label;
  } else {
    for (const fixed_tree_item& f : fixed_tree_items())
      if (f.category == e.category) parent = f.label;
  }
  std::string path;
  for (int p : e.data.path) path += (path.empty() ? "" : ",") + std::to_string(p);
  return parent + "|" + e.label + "|" + std::to_string(e.data.chunk_type) + "|[" + path + "]|" +
         (e.data.draggable ? "d" : "-");
}

std::vector<std::string> describe_all(const hfg_file& m) {
  auto entries = build_tree_entries(m);
  std::vector<std::string> out;
  for (size_t i = 0; i < entries.size(); ++i) out.push_back(describe(entries, i));
  return out;
}

// Scripted Yes/No answers that also record what was asked.
struct script {
  script() = default;
  explicit script(std::deque<bool> a) : answers(std::move(a)) {}
  std::deque<bool> answers;
  std::vector<std::pair<std::string, std::string>> asked;
  yes_no_question fn() {
    // The lambda holds a pointer to this script, so the script must outlive the returned question
    // and must not move. In return the test can read the recorded questions from it after the
    // command has run.
    return [this](const std::string& text, const std::string& caption) {
      asked.emplace_back(text, caption);
      // Running out of answers fails the test but still returns false, so the command can finish
      // and the empty deque is not read. Answers left over raise no failure here; tests that care
      // compare the size of asked.
      if (answers.empty()) ADD_FAILURE() << "unexpected question: " << text;
      bool a = !answers.empty() && answers.front();
      if (!answers.empty()) answers.pop_front();
      return a;
    };
  }
};

std::vector<int> parents(const hfg_file& m) {
  std::vector<int> out;
  for (const hfg_sobj& s : m.subobjects) out.push_back(s.parent);
  return out;
}

std::vector<std::string> names(const hfg_file& m) {
  std::vector<std::string> out;
  for (const hfg_sobj& s : m.subobjects) out.push_back(s.name);
  return out;
}

}  // namespace

TEST(TreeEntries, FixedItemsCarryTheirChunkAndPath) {
  const auto& items = fixed_tree_items();
  std::vector<std::string> labels;
  for (const auto& f : items) labels.push_back(f.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"model", "Header", "SubObjects", "Textures", "Weapon Points",
                                              "Gun Points", "Missle Points", "Docking points", "Thrusters",
                                              "Glow Points", "Special Points", "Turrets", "Paths", "Eye Points",
                                              "Insignia", "Shield", "Auto-centering", "Model Comments"}));
  // Items for a single record, such as Header or Shield, have an empty path. Items over a list
  // hold -1 in place of an index, once for SubObjects and twice for the other lists here. Labels
  // left out of this map are checked below for has_data and draggable alone.
  std::map<std::string, std::pair<int, std::vector<int>>> expect = {
      {"Header", {CHUNK_HEADER, {}}},         {"SubObjects", {CHUNK_SOBJ, {-1}}},
      {"Textures", {CHUNK_TXTR, {-1, -1}}},   {"Gun Points", {CHUNK_GPNT, {-1, -1}}},
      {"Missle Points", {CHUNK_MPNT, {-1, -1}}}, {"Shield", {CHUNK_SHLD, {}}},
      {"Auto-centering", {CHUNK_ACEN, {}}},   {"Model Comments", {CHUNK_PINF, {}}},
      {"Paths", {CHUNK_PATH, {-1, -1}}},      {"Docking points", {CHUNK_DOCK, {-1, -1}}}};
  for (const auto& f : items) {
    // The root and the weapon category just group other items and have no chunk to show, so
    // has_data must be false for these two and true for the rest.
    EXPECT_EQ(f.has_data, f.category != tree_category::root && f.category != tree_category::weapons) << f.label;
    EXPECT_FALSE(f.data.draggable) << f.label;
    auto it = expect.find(f.label);
    if (it == expect.end()) continue;
    EXPECT_EQ(f.data.chunk_type, it->second.first) << f.label;
    EXPECT_EQ(f.data.path, it->second.second) << f.label;
  }
  EXPECT_EQ(items[5].parent, tree_category::weapons);
  EXPECT_EQ(items[6].parent, tree_category::weapons);
}

TEST(TreeEntries, SubobjectsNestUnderTheirParentsOnce) {
  // a (0) lies under c (2), which lies under b (1). The entries come out parent first as b, c, a,
  // while the number in the label and the path stay the subobject's index in the model.
  hfg_file m = model_of({sobj("a", 2), sobj("b", -1), sobj("c", 1)});
  EXPECT_EQ(describe_all(m), (std::vector<std::string>{"SubObjects|b (1)|6|[1]|d", "b (1)|c (2)|6|[2]|d",
                                                       "c (2)|a (0)|6|[0]|d"}));
}

// In the loop of p and q the expected cut is at q, the parent of the lowest index: q stands at the
// top and p below it. A parent past the list or below -1 counts as no parent, so x and neg go to
// the top level too.
TEST(TreeEntries, BadParentsAndLoopsAreShownAtTheTopLevel) {
  // A parent past the list, a two-subobject loop and a self-parent: every
  // subobject is listed exactly once and nothing recurses for ever.
  struct row {
    std::vector<hfg_sobj> list;
    std::vector<std::string> expect;
  } rows[] = {
      {{sobj("x", 7), sobj("y", 0), sobj("z", -1)},
       {"SubObjects|x (0)|6|[0]|d", "x (0)|y (1)|6|[1]|d", "SubObjects|z (2)|6|[2]|d"}},
      {{sobj("p", 1), sobj("q", 0)}, {"SubObjects|q (1)|6|[1]|d", "q (1)|p (0)|6|[0]|d"}},
      {{sobj("self", 0)}, {"SubObjects|self (0)|6|[0]|d"}},
      {{sobj("neg", -5)}, {"SubObjects|neg (0)|6|[0]|d"}},
  };
  for (const row& r : rows) {
    hfg_file m;
    m.subobjects = r.list;  // as a damaged file would leave them, unrepaired
    EXPECT_EQ(describe_all(m), r.expect);
  }
}

TEST(TreeEntries, LongChainIsBuiltWithoutDeepRecursion) {
  hfg_file m;
  const int n = 50000;
  m.subobjects.resize(n);
  for (int i = 0; i < n; ++i) m.subobjects[i].parent = i - 1;  // 0 is the root, each the next's parent
  // With the loop closed no subobject has parent -1, so a build that started from real roots alone
  // would list nothing.
  m.subobjects[0].parent = n - 1;                              // and a loop back from the end
  auto entries = build_tree_entries(m);
  ASSERT_EQ(entries.size(), size_t(n));
  std::vector<int> seen(n, 0);
  // path[0] is the subobject's index. The size check above would still pass if one subobject were
  // missing and another listed twice; these counts would not.
  for (const tree_entry& e : entries) ++seen[e.data.path[0]];
  for (int i = 0; i < n; ++i) ASSERT_EQ(seen[i], 1) << i;
  int top = 0;
  for (const tree_entry& e : entries) top += e.parent_entry < 0;
  EXPECT_EQ(top, 1);
}

// A bank's number counts the banks of its own type in storage order. gun1 sits at weapon_banks[3]
// but is the second gun bank, so it is labelled Gun Bank 2 and its path begins with 1; the bank of
// type 7 uses up no number. Code that goes from a path back to a bank has to count the same way.
TEST(TreeEntries, WeaponBanksAreNumberedPerType) {
  hfg_file m;
  hfg_slot gun2, missile1, gun1, other;
  gun2.type = 0;
  gun2.points.resize(2);
  missile1.type = 1;
  missile1.points.resize(1);
  gun1.type = 0;
  gun1.points.resize(1);
  other.type = 7;  // kept by the model, listed nowhere
  other.points.resize(1);
  m.weapon_banks = {gun2, missile1, other, gun1};
  EXPECT_EQ(describe_all(m), (std::vector<std::string>{
                                 "Gun Points|Gun Bank 1|11|[0,-1]|-",
                                 "Gun Bank 1|Gun Point 1|11|[0,0]|d",
                                 "Gun Bank 1|Gun Point 2|11|[0,1]|d",
                                 "Missle Points|Missile Bank 1|12|[0,-1]|-",
                                 "Missile Bank 1|Missile Point 1|12|[0,0]|d",
                                 "Gun Points|Gun Bank 2|11|[1,-1]|-",
                                 "Gun Bank 2|Gun Point 1|11|[1,0]|d",
                             }));
}

// Labels come from the record's own data where it has some: a special's name, an eye's subobject,
// a dock's $name up to the newline, a glow bank's $glow_texture, a thruster's whole property text
// with its trailing space. Otherwise the kind and a number counted from 1 are used, so the eye at
// index 1 becomes Eye 2.
TEST(TreeEntries, LabelRules) {
  hfg_file m = model_of({sobj("bridge", -1)});
  m.textures = {"hull"};
  hfg_special sp0, sp1;
  sp1.name = "engine";
  m.specials = {sp0, sp1};
  hfg_eye_pos e0, e1;
  e0.parent_subobject = 0;
  e1.parent_subobject = -1;
  m.eyes = {e0, e1};
  hfg_dock_point d0, d1, d2;
  d0.properties = "$name=Dock Alpha\n";
  d2.points.resize(1);
  m.docks = {d0, d1, d2};
  hfg_glow_array g;
  g.properties = "$glow_texture=thrusterglow";
  m.glow_banks = {g};
  hfg_thruster t;
  t.properties = "engine ";
  m.thrusters = {t};
  hfg_turret tu;
  tu.base_subobject = 9;
  tu.fire_points.resize(1);
  m.turrets = {tu};
  hfg_path p;
  p.verts.resize(2);
  m.paths = {p};
  hfg_insig in;
  in.faces.resize(2);
  m.insignia = {in};
  EXPECT_EQ(describe_all(m), (std::vector<std::string>{
                                 "SubObjects|bridge (0)|6|[0]|d",
                                 "Textures|hull|5|[0]|-",
                                 "Special Points|Special Point 1|9|[0]|-",
                                 "Special Points|engine|9|[1]|-",
                                 "Eye Points|bridge|8|[0]|-",
                                 "Eye Points|Eye 2|8|[1]|-",
                                 "Insignia|Insignia 1|20|[0,-1]|-",
                                 "Insignia 1|Face 1|20|[0,0]|-",
                                 "Insignia 1|Face 2|20|[0,1]|-",
                                 "Docking points|Dock Alpha|16|[0,-1]|-",
                                 "Docking points|Dock 2|16|[1,-1]|-",
                                 "Docking points|Dock 3|16|[2,-1]|-",
                                 "Dock 3|Docking Point 1|16|[2,0]|d",
                                 "Thrusters|engine |17|[0,-1]|-",
                                 "Glow Points|thrusterglow|24|[0,-1]|-",
                                 "Turrets|Turret 1|14|[0,-1]|-",
                                 "Turret 1|Fire Point 1|14|[0,0]|d",
                                 "Paths|Path 1|22|[0,-1]|-",
                                 "Path 1|Vertex 1|22|[0,0]|d",
                                 "Path 1|Vertex 2|22|[0,1]|d",
                             }));
}

// The expected numbers fit factors of 0.15f and 0.7f, with the product taken in double and cut to
// an integer. 0.7f is slightly below 0.7, so 1000 gives 699.99999 and hence 699. Rounding the
// product to float first, or using 0.7 as a double, would give 700.
TEST(StatusBar, FieldWidthsUseTheSinglePrecisionFactors) {
  struct {
    int W, left, middle;
  } rows[] = {{1000, 150, 699}, {1280, 192, 895}, {800, 120, 559}, {0, 0, 0}, {1, 0, 0}};
  for (auto r : rows) {
    status_widths w = status_field_widths(r.W);
    EXPECT_EQ(w.left, r.left) << r.W;
    EXPECT_EQ(w.middle, r.middle) << r.W;
    EXPECT_EQ(w.right, r.left) << r.W;
  }
}

namespace {

hfg_hardpoint hp(float x) {
  hfg_hardpoint h;
  h.point = {x, 0, 0};
  return h;
}

// The x values of the points differ, so xs() shows which point went where. The missile bank stands
// between the gun banks, which makes the second gun bank weapon_banks[2]. Subobjects s0, s1, s2
// form one chain, s3 and s4 another, and s5 stands alone.
hfg_file banks_model() {
  hfg_file m;
  hfg_slot g1, mis, g2;
  g1.type = 0;
  g1.points = {hp(1), hp(2)};
  mis.type = 1;
  mis.points = {hp(10)};
  g2.type = 0;
  g2.points = {hp(3)};
  m.weapon_banks = {g1, mis, g2};
  hfg_turret t1, t2;
  t1.fire_points = {{1, 0, 0}, {2, 0, 0}};
  t2.fire_points = {{3, 0, 0}};
  m.turrets = {t1, t2};
  m.subobjects = {sobj("s0", -1), sobj("s1", 0), sobj("s2", 1), sobj("s3", -1), sobj("s4", 3), sobj("s5", -1)};
  return m;
}

std::vector<float> xs(const hfg_slot& b) {
  std::vector<float> out;
  for (const auto& p : b.points) out.push_back(p.point.x);
  return out;
}

}  // namespace

// Paths count banks within a type, while bank0 to bank2 are storage indices. Moving {0, 1} to {1,
// -1} takes x = 2 out of weapon_banks[0] and appends it to weapon_banks[2], giving {3, 2}. A drop
// on the category goes to the first bank of that type, and a drop on the point's own bank moves it
// to the end.
TEST(TreeDrop, WeaponPointsMoveOrCopyBetweenBanksOfTheirType) {
  struct row {
    const char* what;
    tree_node source, target;
    bool accepted;
    std::vector<float> bank0, bank1, bank2;
  } rows[] = {
      {"move to bank 2", {CHUNK_GPNT, {0, 1}, true, false}, {CHUNK_GPNT, {1, -1}}, true, {1}, {10}, {3, 2}},
      {"copy to bank 2", {CHUNK_GPNT, {0, 1}, true, true}, {CHUNK_GPNT, {1, -1}}, true, {1, 2}, {10}, {3, 2}},
      {"on Gun Points", {CHUNK_GPNT, {1, 0}, true, false}, {CHUNK_GPNT, {-1, -1}}, true, {1, 2, 3}, {10}, {}},
      {"same bank", {CHUNK_GPNT, {0, 0}, true, false}, {CHUNK_GPNT, {0, -1}}, true, {2, 1}, {10}, {3}},
      {"on Missle Points", {CHUNK_GPNT, {0, 1}, true, false}, {CHUNK_MPNT, {-1, -1}}, false, {1, 2}, {10}, {3}},
      {"on a point", {CHUNK_GPNT, {0, 1}, true, false}, {CHUNK_GPNT, {1, 0}, true}, false, {1, 2}, {10}, {3}},
      {"no such bank", {CHUNK_GPNT, {0, 1}, true, false}, {CHUNK_GPNT, {5, -1}}, false, {1, 2}, {10}, {3}},
      {"no such point", {CHUNK_GPNT, {0, 9}, true, false}, {CHUNK_GPNT, {1, -1}}, false, {1, 2}, {10}, {3}},
      {"missile on own", {CHUNK_MPNT, {0, 0}, true, true}, {CHUNK_MPNT, {-1, -1}}, true, {1, 2}, {10, 10}, {3}},
  };
  for (const row& r : rows) {
    // Refused rows expect the starting banks, so a refusal must come before the point is taken out
    // of its bank.
    hfg_file m = banks_model();
    EXPECT_EQ(apply_tree_drop(m, r.source, r.target), r.accepted) << r.what;
    EXPECT_EQ(xs(m.weapon_banks[0]), r.bank0) << r.what;
    EXPECT_EQ(xs(m.weapon_banks[1]), r.bank1) << r.what;
    EXPECT_EQ(xs(m.weapon_banks[2]), r.bank2) << r.what;
  }
}

TEST(TreeDrop, RecordPointsAndRefusals) {
  hfg_file m = banks_model();
  EXPECT_TRUE(apply_tree_drop(m, {CHUNK_TGUN, {0, 0}, true, false}, {CHUNK_TGUN, {1, -1}}));
  EXPECT_EQ(m.turrets[0].fire_points.size(), 1u);
  ASSERT_EQ(m.turrets[1].fire_points.size(), 2u);
  EXPECT_EQ(m.turrets[1].fire_points[1].x, 1.0f);
  const hfg_file before = m;
  EXPECT_FALSE(apply_tree_drop(m, {CHUNK_TGUN, {1, 0}, true, false}, {CHUNK_TGUN, {0, 0}, true}));
  // A drop on the category is refused for turrets, although for weapon points it picks the first
  // bank of the type.
  EXPECT_FALSE(apply_tree_drop(m, {CHUNK_TGUN, {1, 0}, true, false}, {CHUNK_TGUN, {-1, -1}}));
  EXPECT_FALSE(apply_tree_drop(m, {CHUNK_TGUN, {1, 0}, true, false}, {CHUNK_TGUN, {4, -1}}));
  EXPECT_FALSE(apply_tree_drop(m, {CHUNK_TGUN, {1, 0}, true, false}, {CHUNK_DOCK, {0, -1}}));
  EXPECT_FALSE(apply_tree_drop(m, {CHUNK_TXTR, {0}, false, false}, {CHUNK_TXTR, {1}}));
  EXPECT_EQ(m.turrets[0].fire_points, before.turrets[0].fire_points);
  EXPECT_EQ(m.turrets[1].fire_points, before.turrets[1].fire_points);
}

TEST(TreeDrop, SubobjectsChangeParentButNeverLoop) {
  hfg_file m = banks_model();
  // Compared byte by byte below: a new parent must leave the offset exactly as it was, and even a
  // recomputed value that lands close to the old one would fail.
  const vector3d offset = m.subobjects[3].offset;
  EXPECT_TRUE(apply_tree_drop(m, {CHUNK_SOBJ, {3}, true}, {CHUNK_SOBJ, {5}, true}));
  EXPECT_EQ(m.subobjects[3].parent, 5);
  EXPECT_EQ(std::memcmp(&m.subobjects[3].offset, &offset, sizeof offset), 0);
  EXPECT_TRUE(apply_tree_drop(m, {CHUNK_SOBJ, {3}, true}, {CHUNK_SOBJ, {-1}}));
  EXPECT_EQ(m.subobjects[3].parent, -1);
  // Onto its own descendants (child 1, grandchild 2) or itself: refused.
  for (int target : {1, 2, 0}) {
    // Accepting one of these would close a loop: with s0 under s2, going up the parents would run
    // s0, s2, s1 and back to s0 without end.
    EXPECT_FALSE(apply_tree_drop(m, {CHUNK_SOBJ, {0}, true}, {CHUNK_SOBJ, {target}, true})) << target;
    EXPECT_EQ(m.subobjects[0].parent, -1);
  }
  EXPECT_FALSE(apply_tree_drop(m, {CHUNK_SOBJ, {0}, true}, {CHUNK_SOBJ, {99}, true}));
  EXPECT_EQ(parents(m), (std::vector<int>{-1, 0, 1, -1, 3, -1}));
}

// Copies are appended, so base and arm become 2 and 3. A new turret's arm follows the copy where
// there is one, giving {2, 3}. With the children declined it stays on the original arm, giving {2,
// 1}, and an arm that is the base itself maps to the copied base, giving {2, 2}.
TEST(SubobjectCopy, TurretBaseWithItsArm) {
  struct row {
    const char* what;
    std::deque<bool> answers;
    int arm;  // of the original turret: 1 the child arm, 0 the base itself
    std::vector<std::string> names;
    std::vector<int> parents;
    std::vector<std::pair<int, int>> new_turrets;
  } rows[] = {
      {"yes, yes", {true, true}, 1, {"base", "arm", "base", "arm"}, {-1, 0, -1, 2}, {{2, 3}}},
      {"no children", {false, true}, 1, {"base", "arm", "base"}, {-1, 0, -1}, {{2, 1}}},
      {"no turret", {true, false}, 1, {"base", "arm", "base", "arm"}, {-1, 0, -1, 2}, {}},
      {"base is arm", {true, true}, 0, {"base", "arm", "base", "arm"}, {-1, 0, -1, 2}, {{2, 2}}},
  };
  for (const row& r : rows) {
    hfg_file m = model_of({sobj("base", -1, "$fov=180"), sobj("arm", 0)});
    hfg_turret t;
    t.base_subobject = 0;
    t.arm_subobject = r.arm;
    m.turrets = {t, t};  // two turrets on the base give two copies
    m.active_subobject = 0;
    // Answers are used up in the order of the questions, children first and then turrets. Both are
    // expected to be asked even when the first is declined.
    script s{r.answers};
    ASSERT_TRUE(copy_active_subobject(m, s.fn())) << r.what;
    EXPECT_EQ(names(m), r.names) << r.what;
    EXPECT_EQ(parents(m), r.parents) << r.what;
    EXPECT_EQ(m.active_subobject, 2) << r.what;
    EXPECT_EQ(m.bsp_cache.size(), m.subobjects.size()) << r.what;
    std::vector<std::pair<int, int>> added;
    for (size_t i = 2; i < m.turrets.size(); ++i)
      added.emplace_back(m.turrets[i].base_subobject, m.turrets[i].arm_subobject);
    std::vector<std::pair<int, int>> expect;
    for (auto p : r.new_turrets) expect.insert(expect.end(), {p, p});
    EXPECT_EQ(added, expect) << r.what;
    ASSERT_EQ(s.asked.size(), 2u) << r.what;
    EXPECT_EQ(s.asked[0].first, copy_children_question);
    EXPECT_EQ(s.asked[1].first, copy_turret_question);
    EXPECT_EQ(s.asked[1].second, "Subobject Copy");
  }
}

TEST(SubobjectCopy, PlainSubobjectAsksNothingAndDeepChildrenFollow) {
  hfg_file m = model_of({sobj("root", -1), sobj("leaf", 0)});
  m.active_subobject = 1;
  script none;
  ASSERT_TRUE(copy_active_subobject(m, none.fn()));
  EXPECT_TRUE(none.asked.empty());
  EXPECT_EQ(parents(m), (std::vector<int>{-1, 0, 0}));
  EXPECT_EQ(m.active_subobject, 2);

  // Children come depth first in index order: a (b (c)), d.
  hfg_file t = model_of({sobj("top", -1), sobj("a", 0), sobj("d", 0), sobj("b", 1), sobj("c", 3)});
  t.active_subobject = 0;
  script yes{std::deque<bool>{true}};
  ASSERT_TRUE(copy_active_subobject(t, yes.fn()));
  EXPECT_EQ(names(t), (std::vector<std::string>{"top", "a", "d", "b", "c", "top", "a", "b", "c", "d"}));
  // The copied top stands at 5. a, b and c follow as 6, 7 and 8, each below the one before, and d
  // comes last at 9 with parent 5, because the whole subtree of a is finished first.
  EXPECT_EQ(parents(t), (std::vector<int>{-1, 0, 0, 1, 3, -1, 5, 6, 7, 5}));

  hfg_file bad = model_of({sobj("x", -1)});
  bad.active_subobject = 4;
  EXPECT_FALSE(copy_active_subobject(bad, none.fn()));
  EXPECT_EQ(bad.get_subobject_count(), 1);
}

TEST(SubobjectDelete, ConfirmationChildrenAndTurrets) {
  // Subtree of "hull": its grandchild has a lower index than its child.
  auto fixture = [] {
    // The indices are other 0, grandchild 1, hull 2 and child 3, so hull has descendants on both
    // sides of it and deleting them can shift its own index.
    hfg_file m = model_of({sobj("other", -1), sobj("grandchild", 3), sobj("hull", 0, "$fov=90"), sobj("child", 2)});
    hfg_turret t;
    t.base_subobject = 2;
    t.arm_subobject = 3;
    m.turrets = {t, t};
    m.active_subobject = 2;
    return m;
  };
  {
    hfg_file m = fixture();
    script s{std::deque<bool>{false}};
    EXPECT_FALSE(delete_active_subobject(m, s.fn()));
    ASSERT_EQ(s.asked.size(), 1u);
    EXPECT_EQ(s.asked[0].first,
              "Are your *REALLY SURE* you want to delete the object hull?\nbecause it will be gone if you do.");
    EXPECT_EQ(s.asked[0].second, "Subobject Delete");
    EXPECT_EQ(m.get_subobject_count(), 4);
  }
  {
    hfg_file m = fixture();
    script s{std::deque<bool>{true, true, false}};
    EXPECT_TRUE(delete_active_subobject(m, s.fn()));
    EXPECT_EQ(names(m), (std::vector<std::string>{"other"}));
    EXPECT_TRUE(m.turrets.empty());  // gone with their base, whatever the answer
    EXPECT_EQ(m.active_subobject, 0);
    ASSERT_EQ(s.asked.size(), 3u);
    EXPECT_EQ(s.asked[1].first, delete_children_question);
    EXPECT_EQ(s.asked[2].first, delete_turret_question);
  }
  {
    hfg_file m = fixture();
    script s{std::deque<bool>{true, false, true}};
    EXPECT_TRUE(delete_active_subobject(m, s.fn()));
    EXPECT_EQ(names(m), (std::vector<std::string>{"other", "grandchild", "child"}));
    // With hull gone from index 2, child drops from 3 to 2. The parent of grandchild therefore has
    // to change from 3 to 2 as well, or it would point past the list.
    EXPECT_EQ(parents(m), (std::vector<int>{-1, 2, 0}));  // the child moved up to hull's parent
    EXPECT_EQ(m.active_subobject, 0);
  }
}

TEST(SubobjectDelete, ChildrenDeepestFirstReturnsSmallestIndex) {
  hfg_file m = model_of({sobj("c2", 3), sobj("keep", -1), sobj("c1", 3), sobj("p", -1), sobj("g", 2)});
  // c2 at 0, c1 at 2 and g at 4 below c1 are deleted, and the smallest of these indices is
  // returned. p moves from 3 to 1, which is why the next call passes 1.
  EXPECT_EQ(delete_subobject_children(m, 3), 0);
  EXPECT_EQ(names(m), (std::vector<std::string>{"keep", "p"}));
  EXPECT_EQ(delete_subobject_children(m, 1), INT_MAX);
  // A loop below the subobject ends the walk instead of hanging it.
  hfg_file loop;
  loop.subobjects = {sobj("a", -1), sobj("b", 2), sobj("c", 1)};
  // The subobjects are assigned directly here, so the cache is sized by hand to keep one entry per
  // subobject.
  loop.bsp_cache.resize(3);
  EXPECT_EQ(delete_subobject_children(loop, 0), INT_MAX);
  EXPECT_EQ(loop.get_subobject_count(), 3);
}

namespace {

hfg_polygon poly(int texture) {
  hfg_polygon p;
  p.texture = texture;
  p.verts.resize(3);
  return p;
}

}  // namespace

TEST(Imports, AllSubobjectsKeepTheirParentsAmongTheCopies) {
  hfg_file m = model_of({sobj("m0", -1), sobj("m1", -1), sobj("m2", -1), sobj("m3", -1)});
  hfg_file other = model_of({sobj("A", -1), sobj("B", 0), sobj("C", 9)});
  const hfg_file other_before = other;
  script none;
  // Choice 0 imports the whole list without a question. The result is the index of the first copy,
  // which is the number of subobjects that m had before.
  EXPECT_EQ(import_subobjects(m, other, 0, none.fn()), 4);
  EXPECT_EQ(names(m), (std::vector<std::string>{"m0", "m1", "m2", "m3", "A", "B", "C"}));
  EXPECT_EQ(parents(m), (std::vector<int>{-1, -1, -1, -1, -1, 4, -1}));
  EXPECT_EQ(m.bsp_cache.size(), 7u);
  EXPECT_EQ(parents(other), parents(other_before));
  // Choices above 0 count the other model's subobjects from 1. With three subobjects the last
  // valid choice is 3, so 4 is refused with -1, as is a negative choice.
  EXPECT_EQ(import_subobjects(m, other, 4, none.fn()), -1);
  EXPECT_EQ(import_subobjects(m, other, -1, none.fn()), -1);
}

TEST(Imports, OneTurretBaseWithChildrenTurretsAndPaths) {
  hfg_file m = model_of({sobj("old", -1)});
  hfg_file other = model_of({sobj("E", -1, "$fov=60"), sobj("c1", 0), sobj("c2", 0), sobj("gun10", -1)});
  hfg_turret t;
  t.base_subobject = 0;
  t.arm_subobject = 1;
  // The four turrets share the base E and differ in their arm: an imported child, the base itself,
  // an index past the list, and a subobject outside the import.
  hfg_turret same = t, outside = t, not_imported = t;
  same.arm_subobject = 0;
  outside.arm_subobject = 77;
  not_imported.arm_subobject = 3;
  other.turrets = {t, same, outside, not_imported};
  hfg_path p1, p2, p3;
  p1.parent = "E";
  p2.parent = "$E";
  p3.parent = "gun10";
  other.paths = {p1, p2, p3};
  const hfg_file other_before = other;

  script s{std::deque<bool>{true, true}};
  EXPECT_EQ(import_subobjects(m, other, 1, s.fn()), 1);
  EXPECT_EQ(names(m), (std::vector<std::string>{"old", "E", "c1", "c2"}));
  EXPECT_EQ(parents(m), (std::vector<int>{-1, -1, 1, 1}));
  ASSERT_EQ(m.turrets.size(), 4u);
  std::vector<std::pair<int, int>> got;
  for (const auto& tu : m.turrets) got.emplace_back(tu.base_subobject, tu.arm_subobject);
  // c1 was imported as 2, so the first arm follows it there. The other three arms end at the
  // copied base, 1: the base itself maps to it, and the two without a copy fall back to it instead
  // of keeping an index of the other model.
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 2}, {1, 1}, {1, 1}, {1, 1}}));
  // A path goes along when its parent text is the subobject's name, with or without a $ in front.
  // gun10 was not imported, so p3 stays behind.
  ASSERT_EQ(m.paths.size(), 2u);
  EXPECT_EQ(m.paths[0].parent, "E");
  EXPECT_EQ(m.paths[1].parent, "$E");
  EXPECT_EQ(parents(other), parents(other_before));
  EXPECT_EQ(other.turrets, other_before.turrets);
  ASSERT_EQ(s.asked.size(), 2u);
  EXPECT_EQ(s.asked[0].first, import_children_question);
  EXPECT_EQ(s.asked[1].first, import_turret_question);
  EXPECT_EQ(s.asked[1].second, "Subobject Import");
}

TEST(Imports, SubsystemPathsNeverMatchAnEmptyName) {
  hfg_file other = model_of({sobj("", -1, "$special=subsystem"), sobj("gun", -1, "$special=subsystem")});
  hfg_path p;
  p.parent = "x";  // one character: the loose rule would match an empty name
  hfg_path q;
  q.parent = "gun10";
  other.paths = {p, q};
  // Choice 1 takes the subobject with the empty name and choice 2 the one called gun. The answer
  // is yes both times, so the missing paths are due to the name match and not to a refusal.
  for (int choice : {1, 2}) {
    hfg_file m;
    script s{std::deque<bool>{true}};
    EXPECT_EQ(import_subobjects(m, other, choice, s.fn()), 0);
    EXPECT_TRUE(m.paths.empty()) << choice;  // "gun10" does not serve "gun"
    ASSERT_EQ(s.asked.size(), 1u);
    EXPECT_EQ(s.asked[0].first, import_subsystem_question);
  }
}

TEST(Imports, TexturesAreMergedAndTranslated) {
  hfg_file m = model_of({sobj("m0", -1)});
  m.textures = {"glass"};
  hfg_file other = model_of({sobj("child", 1), sobj("parent", -1), sobj("lost", 7)});
  other.textures = {"hull", "glass"};
  other.subobjects[0].polygons = {poly(0), poly(1), poly(-1), poly(5)};
  import_geometry(m, other);
  EXPECT_EQ(m.textures, (std::vector<std::string>{"glass", "hull"}));
  ASSERT_EQ(m.get_subobject_count(), 4);
  std::vector<int> tex;
  for (const auto& p : m.subobjects[1].polygons) tex.push_back(p.texture);
  // hull is new to m and is appended as 1, while glass is found at 0, so texture 0 becomes 1 and 1
  // becomes 0. Index 5 lies past the other model's two textures and turns into -1, the value the
  // third polygon had already.
  EXPECT_EQ(tex, (std::vector<int>{1, 0, -1, -1}));
  EXPECT_EQ(parents(m), (std::vector<int>{-1, 2, -1, -1}));

  // The subobject panel's Load translates as well.
  hfg_file n;
  n.textures = {"glass"};
  script none;
  import_subobjects(n, other, 0, none.fn());
  EXPECT_EQ(n.textures, (std::vector<std::string>{"glass", "hull"}));
  EXPECT_EQ(n.subobjects[0].polygons[0].texture, 1);
}

TEST(Imports, GlobalImportReplacesTheTenListsOnly) {
  hfg_file m = make_rich_model();
  hfg_file other = make_rich_model();
  // Both models start from the same fixture, so these changes are what tells a replaced list from
  // a kept one. Textures and info strings are changed as well because they must stay as m had
  // them.
  other.paths.clear();
  other.eyes.resize(1);
  other.turrets.clear();
  other.textures = {"other"};
  other.info_strings = {"other"};
  const hfg_file before = m;
  replace_non_subobject_data(m, other);
  EXPECT_EQ(m.paths, other.paths);
  EXPECT_EQ(m.eyes, other.eyes);
  EXPECT_EQ(m.turrets, other.turrets);
  EXPECT_EQ(m.docks, other.docks);
  EXPECT_EQ(m.weapon_banks, other.weapon_banks);
  EXPECT_EQ(m.textures, before.textures);
  EXPECT_EQ(m.info_strings, before.info_strings);
  EXPECT_EQ(m.subobjects, before.subobjects);
  EXPECT_TRUE(m.header == before.header);
}

// The box is centred on the origin, so x and z are its full widths. The counts grow slowly: 40
// gives 13 and 2000, fifty times as wide, gives 17, while widths from 0 to 10 share the same 12.
TEST(MomentOfInertia, GridCountsFromTheBoundingBox) {
  struct {
    float x, z;
    int nx, nz;
  } rows[] = {{40, 10, 13, 12}, {0, 0, 12, 12}, {100, 3, 14, 12}, {2000, 0.5f, 17, 12}};
  for (auto r : rows) {
    hfg_file m;
    m.set_bbox_min({-r.x / 2, -1, -r.z / 2});
    m.set_bbox_max({r.x / 2, 1, r.z / 2});
    EXPECT_EQ(moi_grid_counts(m), std::make_pair(r.nx, r.nz)) << r.x << " " << r.z;
  }
}

// The split is at the colon after .vp, in either case, and not at the first colon, so c:x.vp stays
// whole in the archive part. Without an archive the full name is the entry. The extension follows
// the last dot of the file name itself, so the dot in /plain.d/noext gives none.
TEST(TextureNames, SplitAtTheArchive) {
  struct {
    const char* name;
    const char* archive;
    const char* entry;
    const char* ext;
  } rows[] = {
      {"/t/data.vp:hull.dds", "/t/data.vp", "hull.dds", "dds"},
      {"/t/DATA.VP:maps/hull.tga", "/t/DATA.VP", "maps/hull.tga", "tga"},
      {"/t/c:x.vp:a.b.pcx", "/t/c:x.vp", "a.b.pcx", "pcx"},
      {"/plain/hull.png", "", "/plain/hull.png", "png"},
      {"/plain.d/noext", "", "/plain.d/noext", ""},
      {"", "", "", ""},
  };
  for (auto r : rows) {
    texture_file_name t = split_vp_name(r.name);
    EXPECT_EQ(t.archive, r.archive) << r.name;
    EXPECT_EQ(t.entry, r.entry) << r.name;
    EXPECT_EQ(t.extension, r.ext) << r.name;
  }
  EXPECT_EQ(entry_file_name("maps\\sub/hull.dds"), "hull.dds");
}
