/*
 * Drives the mouse handler and the point picking without a window. The fixture holds a model, an
 * overlay set, the camera state and a recording host; its cases pass press, motion, wheel and
 * release inputs to handle_mouse and look at the camera, the selected point and the calls that
 * reached the host. Movement is measured from the last recorded position, so a case that checks a
 * distance presses first. Picking is tested apart from that, with a table of points around an eye
 * at the origin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/hfg_file.h"
#include "view/logic/navigation.h"

namespace {

// Records what the view asks of the chunk host.
class fake_host : public view_chunk_host {
 public:
  overlay_point_set get_overlay_points() override {
    ++gets;
    return stored;
  }
  void set_overlay_points(const overlay_point_set& p) override {
    ++sets;
    stored = p;
  }
  void push_undo_state() override { ++undo_pushes; }
  // Only records the call; no model is changed. Matrix and offset are stored together, so both
  // lists grow by one with each transform.
  void transform(const tolvar::matrix& M, const vector3d& offset) override {
    matrices.push_back(M);
    offsets.push_back(offset);
  }
  overlay_point_set stored;
  int gets = 0, sets = 0, undo_pushes = 0;
  std::vector<tolvar::matrix> matrices;
  std::vector<vector3d> offsets;
};

// An orthographic camera looking down -z: window (x, y) is the ray from (x, -y, 100).
bool ortho_ray(int x, int y, vector3d* o, vector3d* d) {
  *o = {static_cast<float>(x), static_cast<float>(-y), 100};
  *d = {0, 0, -1};
  return true;
}

class Navigation : public ::testing::Test {
 protected:
  // The radius 200 sets the pan speed and the box gives a mean extent of 20 for the default marker
  // radius. The state points at the fixture's own set, so what the handler does to a point can be
  // read from set directly.
  void SetUp() override {
    hfg_sobj s;
    s.radius = 200;
    model.add_subobject(&s);
    model.header.bbox_min = {-10, -20, -30};
    model.header.bbox_max = {10, 20, 30};
    overlay_point p;
    p.position = {1, 2, 3};
    p.radius = 1;
    set.lists = {{p}};
    set.flags = 0;
    st.overlays = &set;
    st.selected_list = 0;
    st.selected_item = 0;
  }
  mouse_result send(mouse_input in, view_chunk_host* h) { return handle_mouse(in, st, model, h, ortho_ray); }
  mouse_result press(int x, int y, int button = 0) {
    mouse_input in;
    in.kind = mouse_input::button_down;
    in.button = button;
    in.x = x;
    in.y = y;
    // The press also reports its button as held. The middle button, 1, leaves both flags false.
    in.left = button == 0;
    in.right = button == 2;
    return send(in, &host);
  }
  mouse_result drag(int x, int y, bool left, bool right, bool ctrl = false, bool shift = false, bool alt = false) {
    mouse_input in;
    in.kind = mouse_input::motion;
    in.x = x;
    in.y = y;
    in.left = left;
    in.right = right;
    in.ctrl = ctrl;
    in.shift = shift;
    in.alt = alt;
    return send(in, &host);
  }
  mouse_result wheel(int rotation, bool ctrl = false, bool alt = false, view_chunk_host* h = nullptr) {
    mouse_input in;
    in.kind = mouse_input::wheel;
    in.wheel_rotation = rotation;
    in.wheel_delta = 120;
    in.ctrl = ctrl;
    in.alt = alt;
    // A null h means the fixture's host, so a case that wants no host at all has to call
    // handle_mouse itself.
    return send(in, h ? h : &host);
  }

  hfg_file model;
  overlay_point_set set;
  navigation_state st;
  fake_host host;
};

TEST_F(Navigation, PlainDragTurnsOneDegreePerPixel) {
  press(100, 100);
  mouse_result r = drag(110, 105, true, false);
  EXPECT_TRUE(r.render);
  EXPECT_TRUE(r.skip);
  EXPECT_FLOAT_EQ(st.rotation.y, 10);
  EXPECT_FLOAT_EQ(st.rotation.x, 5);
  press(0, 0, 2);
  drag(0, 7, false, true);
  EXPECT_FLOAT_EQ(st.rotation.z, 7);
}

TEST_F(Navigation, ShiftDragPansByRadiusOfSubobjectZero) {
  press(0, 0);
  drag(50, 0, true, false, false, true);
  // A pixel pans by a hundredth of the radius: 50 * 200 / 100 = 100.
  EXPECT_FLOAT_EQ(st.translation.x, 100);
  press(0, 0, 2);
  drag(0, 10, false, true, false, true);
  EXPECT_FLOAT_EQ(st.translation.z, 20);
}

TEST_F(Navigation, MiddlePressDoesNotRecordThePosition) {
  press(30, 30);
  mouse_input in;
  in.kind = mouse_input::button_down;
  in.button = 1;
  in.x = 90;
  in.y = 90;
  send(in, &host);
  EXPECT_EQ(st.last_mouse_x, 30);
}

TEST_F(Navigation, WheelZoomsAndAltWheelScalesTheChunk) {
  st.translation.z = -100;
  mouse_result r = wheel(120);
  EXPECT_FALSE(r.skip);
  // One notch forward takes 2 percent off the distance: -100 * 0.98 = -98.
  EXPECT_FLOAT_EQ(st.translation.z, -98);
  wheel(60);  // less than a notch leaves the distance alone
  EXPECT_FLOAT_EQ(st.translation.z, -98);

  wheel(120, false, true);
  wheel(-120, false, true);
  wheel(240, false, true);
  ASSERT_EQ(host.matrices.size(), 3u);
  EXPECT_FLOAT_EQ(host.matrices[0].at(0, 0), 1.15f);
  EXPECT_FLOAT_EQ(host.matrices[1].at(1, 1), 1 / 1.15f);
  // Two notches scale by 2 * 1.15 = 2.3, not by 1.15 squared; a backward notch uses the
  // reciprocal.
  EXPECT_FLOAT_EQ(host.matrices[2].at(2, 2), 2.3f);
}

TEST_F(Navigation, SubNotchWheelNeverScalesByZeroOrInfinity) {
  set.flags = overlay_own_radius;
  // 30 of 120 is zero whole notches. Used as a factor it would flatten the chunk, and its
  // reciprocal would be infinite, so neither the chunk nor the point radius may change.
  wheel(30, false, true);
  wheel(-30, false, true);
  EXPECT_TRUE(host.matrices.empty());
  wheel(30, true);
  wheel(-30, true);
  EXPECT_FLOAT_EQ(set.lists[0][0].radius, 1);
  EXPECT_EQ(host.sets, 0);
}

TEST_F(Navigation, CtrlWheelResizesOwnRadiusPointsOnly) {
  set.flags = 0;
  wheel(120, true);
  EXPECT_EQ(host.sets, 0);
  set.flags = overlay_own_radius;
  // A point with radius 0 starts from the default marker radius, 20 / 61.8 = 0.324, and one notch
  // makes it 0.372. Scaling the zero itself would leave it at zero.
  set.lists[0][0].radius = 0;
  host.stored = set;
  // The host hands back what it stored, so the view keeps the new radius.
  wheel(120, true);
  EXPECT_EQ(host.sets, 1);
  EXPECT_EQ(host.gets, 1);
  EXPECT_NEAR(set.lists[0][0].radius, 20 / 61.8f * 1.15f, 1e-5);
  EXPECT_NEAR(host.stored.lists[0][0].radius, 20 / 61.8f * 1.15f, 1e-5);
}

TEST_F(Navigation, CtrlLeftDragMovesInPlaneWithAxisLocks) {
  st.movement_plane = 1;  // XY
  st.allow_y = false;
  press(10, 10);
  // Window y grows downward, so the ray moves by (10, -5) in the world. The lock on y drops the
  // -5, and the point goes from (1, 2, 3) to (11, 2, 3).
  drag(20, 15, true, false, true);
  EXPECT_FLOAT_EQ(set.lists[0][0].position.x, 11);
  EXPECT_FLOAT_EQ(set.lists[0][0].position.y, 2);
  EXPECT_FLOAT_EQ(set.lists[0][0].position.z, 3);
  EXPECT_EQ(host.sets, 1);
}

TEST_F(Navigation, CtrlLeftDragParallelToPlaneMovesNothing) {
  st.movement_plane = 0;  // XZ: the rays run inside the plane's direction
  // Rays along -z never cross a plane with normal y unless they lie in it.
  press(10, 10);
  drag(20, 15, true, false, true);
  EXPECT_FLOAT_EQ(set.lists[0][0].position.x, 1);
  // A drag that yields no movement is not reported to the host either.
  EXPECT_EQ(host.sets, 0);
}

TEST_F(Navigation, CtrlRightDragMovesAlongTheNormalAndNeverJumps) {
  st.movement_plane = 0;  // normal y; the rays along -z meet that line
  press(10, 10, 2);
  // Five pixels down lower the ray by 5 units, and the point follows it along y only. The 10 in x
  // has no effect, since the line of movement runs along the normal.
  drag(10, 15, false, true, true);
  EXPECT_FLOAT_EQ(set.lists[0][0].position.y, 2 - 5);
  EXPECT_FLOAT_EQ(set.lists[0][0].position.x, 1);
  // Normal z is parallel to the rays: no closest point, so no move (a zero
  // stand-in would make the point jump by its whole position).
  st.movement_plane = 1;
  drag(10, 30, false, true, true);
  EXPECT_FLOAT_EQ(set.lists[0][0].position.y, -3);
  EXPECT_FLOAT_EQ(set.lists[0][0].position.z, 3);
}

TEST_F(Navigation, AltDragsTransformTheChunk) {
  st.movement_plane = 1;
  press(0, 0);
  drag(4, 0, true, false, false, false, true);
  ASSERT_EQ(host.offsets.size(), 1u);
  EXPECT_FLOAT_EQ(host.offsets[0].x, 4);
  press(0, 0, 2);
  drag(0, -90, false, true, false, false, true);  // 90 degrees about the plane normal z
  // The move above was recorded with a matrix as well, so the turn is the second entry.
  ASSERT_EQ(host.matrices.size(), 2u);
  vector3d r = host.matrices[1] * vector3d{1, 0, 0};
  // A quarter turn about z puts the x axis on the y axis; the absolute value leaves the direction
  // of the turn open.
  EXPECT_NEAR(std::fabs(r.y), 1, 1e-5);
  EXPECT_NEAR(r.z, 0, 1e-5);
}

TEST_F(Navigation, EveryReleaseAndLeavePushesOneUndoState) {
  mouse_input up;
  up.kind = mouse_input::button_up;
  send(up, &host);
  mouse_input leave;
  leave.kind = mouse_input::leave;
  send(leave, &host);
  EXPECT_EQ(host.undo_pushes, 2);
  drag(5, 5, true, false);
  // Motion alone adds no undo state, so a whole drag costs one, at its release.
  EXPECT_EQ(host.undo_pushes, 2);
}

TEST_F(Navigation, EmptyModelOnlyPushesUndo) {
  hfg_file empty;
  mouse_input up;
  up.kind = mouse_input::button_up;
  mouse_result r = handle_mouse(up, st, empty, &host, ortho_ray);
  // The release is still recorded although the model has no subobjects, but no redraw is asked
  // for.
  EXPECT_EQ(host.undo_pushes, 1);
  EXPECT_FALSE(r.render);
  EXPECT_TRUE(r.skip);
}

TEST_F(Navigation, MissingHostDuringPanelSwitchIsTolerated) {
  press(0, 0);
  mouse_input in;
  in.kind = mouse_input::motion;
  in.x = 10;
  in.left = true;
  in.ctrl = true;
  EXPECT_NO_FATAL_FAILURE(handle_mouse(in, st, model, nullptr, ortho_ray));
  in.ctrl = false;
  in.x = 20;
  handle_mouse(in, st, model, nullptr, ortho_ray);
  // The motion without a host still recorded x = 10, so this one turns by 20 - 10 = 10 degrees and
  // not by 20.
  EXPECT_FLOAT_EQ(st.rotation.y, 10);
  mouse_input up;
  up.kind = mouse_input::button_up;
  handle_mouse(up, st, model, nullptr, ortho_ray);
  SUCCEED();
}

// Picking --------------------------------------------------------------------

struct pick_case {
  const char* name;
  std::vector<vector3d> points;
  // One radius per point, read with the same index, so both lists need the same length.
  std::vector<float> radii;
  int flags;
  int list, item;  // expected; -1 none
};

class Picking : public ::testing::TestWithParam<pick_case> {};

TEST_P(Picking, SelectsNearestQualifyingPointInFront) {
  const pick_case& c = GetParam();
  hfg_file model;
  overlay_point_set set;
  set.flags = c.flags;
  set.lists.resize(1);
  for (size_t i = 0; i < c.points.size(); ++i) {
    overlay_point p;
    p.position = c.points[i];
    p.radius = c.radii[i];
    set.lists[0].push_back(p);
  }
  int list = -1, item = -1;
  // The ray runs from the origin along -z. All points in the table have y = 0, so a point's
  // distance from the ray is simply the size of its x.
  bool hit = pick_overlay_point(set, model, {0, 0, 0}, {0, 0, -1}, &list, &item);
  EXPECT_EQ(hit, c.list >= 0);
  if (c.list >= 0) {
    EXPECT_EQ(list, c.list);
    EXPECT_EQ(item, c.item);
  }
}

// Nearest means nearest to the ray, not to the eye: 0.2 beats 0.5 at the same depth, and 0.3 on
// either side is a tie that the earlier point wins. In the last row ln(0.5) + 1 = 0.31 is less
// than the distance 0.5, so nothing is picked.
INSTANTIATE_TEST_SUITE_P(
    Table, Picking,
    ::testing::Values(
        pick_case{"nearer_wins", {{0.5f, 0, -10}, {0.2f, 0, -10}}, {1, 1}, 0, 0, 1},
        pick_case{"tie_goes_to_first", {{0.3f, 0, -10}, {-0.3f, 0, -20}}, {1, 1}, 0, 0, 0},
        pick_case{"radius_must_exceed_distance", {{2, 0, -10}}, {1}, 0, -1, -1},
        // A point behind the eye is not on screen: it never wins, even over a
        // farther point in front.
        pick_case{"behind_the_eye_ignored", {{0, 0, 10}, {0.5f, 0, -10}}, {5, 1}, 0, 0, 1},
        pick_case{"behind_on_the_axis_ignored", {{0, 0, 10}}, {5}, 0, -1, -1},
        // Strip sets pick with ln(radius) + 1: radius 1 gives 1, enough for 0.5.
        pick_case{"strip_radius", {{0.5f, 0, -10}}, {1}, overlay_strip, 0, 0},
        pick_case{"strip_small_radius", {{0.5f, 0, -10}}, {0.5f}, overlay_closed_strip, -1, -1}),
    [](const ::testing::TestParamInfo<pick_case>& i) { return std::string(i.param.name); });

}  // namespace
