/*
 * Pins down what a new model record holds and when two records count as equal. Most tests change
 * one field of a default record and compare, so a failure points at that field. Vectors match
 * within a small tolerance, other floats exactly, and a few fields do not take part.
 */
#include "model/records.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordDefaults, NewElementsTakeTheirKindsDefaults) {
  EXPECT_EQ(hfg_special().properties, "$special=subsystem");
  EXPECT_TRUE(hfg_thrust_glow().normal == make_vector(0, 0, -1));
  EXPECT_TRUE(hfg_hardpoint().normal == make_vector(0, 0, 1));
  EXPECT_TRUE(hfg_eye_pos().normal == make_vector(0, 0, 1));
  EXPECT_EQ(hfg_eye_pos().parent_subobject, -1);
  EXPECT_EQ(hfg_polygon().texture, -1);
  EXPECT_EQ(hfg_turret().base_subobject, -1);
  EXPECT_EQ(hfg_turret().arm_subobject, -1);
  // List growth must give the same defaults as a constructed element.
  std::vector<hfg_polygon_vertex> corners(3);
  EXPECT_EQ(corners[2].smoothing, -1.0f);
  hfg_insig_generator g;
  EXPECT_TRUE(g.projection == make_vector(-1, 0, 0));
  EXPECT_TRUE(g.up == make_vector(0, 1, 0));
  EXPECT_EQ(g.length, 3.0f);
  EXPECT_EQ(g.back_off, 0.005f);
  EXPECT_EQ(g.subdivision, 128);
  EXPECT_EQ(g.merge_threshold, 0.9999f);
  header_data h;
  EXPECT_EQ(h.moment_of_inertia.m[0], 1.0f);
  EXPECT_EQ(h.moment_of_inertia.m[1], 0.0f);
}

TEST(RecordEquality, VectorsAreApproximateOtherFloatsExact) {
  hfg_hardpoint a, b;
  // The same 0.00005 is within the tolerance for a vector but makes the radius below differ.
  b.point.x += 0.00005f;
  EXPECT_TRUE(a == b);
  hfg_thrust_glow g, h;
  h.radius += 0.00005f;
  EXPECT_FALSE(g == h);
  hfg_pvert p, q;
  q.radius = 1e-7f;
  EXPECT_FALSE(p == q);
}

TEST(RecordEquality, MomentOfInertiaComparesBitForBit) {
  header_data a, b;
  // 0.0f == -0.0f is true in C++, so only a comparison of the bits can tell these two apart.
  a.moment_of_inertia.m[1] = 0.0f;
  b.moment_of_inertia.m[1] = -0.0f;
  EXPECT_FALSE(a == b);
  b.moment_of_inertia.m[1] = 0.0f;
  EXPECT_TRUE(a == b);
}

TEST(RecordEquality, FieldsLeftOutOfTheComparison) {
  // A special's rename is an edit (an undo step).
  hfg_special s, t;
  t.name = "$engine";
  EXPECT_FALSE(s == t);
  // The generator's back-off and subdivision are settings, not edits.
  hfg_insig i, j;
  j.generator.back_off = 1;
  j.generator.subdivision = 3;
  EXPECT_TRUE(i == j);
  j.generator.length = 4;
  EXPECT_FALSE(i == j);
  // Drawing buffers never count.
  hfg_sobj a, b;
  b.solid_buffers.push_back(vertex_buffer{3, 32, 0x2A2B, 7});
  EXPECT_TRUE(a == b);
  // Shows that the two still compare unequal for a real field, so the match above is due to the
  // buffers being left out.
  b.movement_axis = 2;
  EXPECT_FALSE(a == b);
}

TEST(RecordEquality, ListsCompareInOrder) {
  hfg_slot a, b;
  a.points = {hfg_hardpoint{{1, 0, 0}, {0, 0, 1}}, hfg_hardpoint{}};
  // The same two points in swapped order: the lengths agree, so only the order can make the slots
  // differ.
  b.points = {hfg_hardpoint{}, hfg_hardpoint{{1, 0, 0}, {0, 0, 1}}};
  EXPECT_FALSE(a == b);
  b.points = a.points;
  EXPECT_TRUE(a == b);
  b.points.pop_back();
  EXPECT_FALSE(a == b);
  hfg_insig_face f, g;
  g.u[2] = 0.5f;
  EXPECT_FALSE(f == g);
  hfg_shield_triangle s, t;
  t.corners[2].z = 0.001f;
  EXPECT_FALSE(s == t);
}

TEST(BspCache, CopiesShareBytes) {
  hfg_bsp_cache a;
  a.size = 4;
  a.data = std::make_shared<std::vector<std::uint8_t>>(4, 7);
  hfg_bsp_cache b = a;
  EXPECT_EQ(a.data.get(), b.data.get());
  // Drops only b's share; a still owns the bytes.
  b.data.reset();
  ASSERT_TRUE(a.data);
  EXPECT_EQ((*a.data)[3], 7);
}

}  // namespace
