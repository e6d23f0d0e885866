/*
 * Sends made-up wx mouse events to a real view and checks the effect on its camera and overlay
 * points, on the host and on the parent frame. The fixture builds a one-square model, prepares GL,
 * gives view and host the same overlay set and draws a frame, because project reads the GL
 * matrices left by the last one. Cases that aim at a point first ask project for its window
 * position and then send the click or drag there.
 */
#include "view_harness.h"

#include <cmath>

namespace {

class Mouse : public ViewTest {
 protected:
  void SetUp() override {
    // The base class has to go first: view, frame and host are used right after it.
    ViewTest::SetUp();
    model = one_square_model(-1, 0);
    model.subobjects[0].radius = 200;
    view->init_gl();
    view->translation = {0, 0, -20};
    view->rotation = {0, 0, 0};
    overlay_point p;
    p.position = {0, 0, 0};
    p.radius = 1;
    set.lists = {{p}};
    set.flags = overlay_own_radius;
    set.unselected_color = make_color(0, 255, 0);
    view->set_overlay_points(set);
    // The host keeps its own copy of the set. Both start out equal, so a case can compare them
    // after an edit.
    host.stored = set;
    // Command events climb from a window to its parents, so binding on the frame shows that the
    // view's event gets that far.
    frame->Bind(POINT_PICKED, [this](wxCommandEvent& e) {
      picked_ids.push_back(e.GetId());
    });
    view->render();
  }
  void send(wxEventType type, int x, int y, bool left = false, bool right = false, bool ctrl = false,
            bool shift = false, bool alt = false, int rotation = 0) {
    wxMouseEvent e(type);
    e.SetEventObject(view);
    e.SetId(view->GetId());
    e.m_x = x;
    e.m_y = y;
    e.m_leftDown = left;
    e.m_rightDown = right;
    e.m_controlDown = ctrl;
    e.m_shiftDown = shift;
    e.m_altDown = alt;
    e.m_wheelRotation = rotation;
    // A delta of 120 makes a rotation of 120 one whole notch.
    e.m_wheelDelta = 120;
    // Handlers run inside this call, so a case can check the result as soon as send returns.
    view->GetEventHandler()->ProcessEvent(e);
  }
  // Window position of a point in the overlay frame of the last frame.
  wxPoint project(const vector3d& p) {
    // The glGet calls below read from the current context, so it has to be this view's.
    EXPECT_TRUE(view->make_current());
    GLdouble mv[16], pr[16], wx, wy, wz;
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    gluProject(p.x, p.y, p.z, mv, pr, vp, &wx, &wy, &wz);
    // gluProject counts y from the bottom and wx from the top: in a window 600 high, 150 becomes
    // 450. Rounding to whole pixels loses up to half a pixel, which is why cases compare dragged
    // positions with a tolerance.
    return wxPoint(static_cast<int>(std::lround(wx)), view->GetClientSize().GetHeight() - static_cast<int>(std::lround(wy)));
  }
  overlay_point_set set;
  std::vector<int> picked_ids;
};

TEST_F(Mouse, DragsTurnAndPanTheCamera) {
  send(wxEVT_LEFT_DOWN, 100, 100, true);
  send(wxEVT_MOTION, 110, 105, true);
  EXPECT_FLOAT_EQ(view->rotation.y, 10);
  EXPECT_FLOAT_EQ(view->rotation.x, 5);
  send(wxEVT_LEFT_UP, 110, 105);
  EXPECT_EQ(host.undo_pushes, 1);
  // The new press sets the starting point again, so the pan is measured from (0, 0) and not from
  // (110, 105): 50 pixels * 200 / 100 = 100.
  send(wxEVT_LEFT_DOWN, 0, 0, true);
  send(wxEVT_MOTION, 50, 0, true, false, false, true);
  EXPECT_FLOAT_EQ(view->translation.x, 100);
  send(wxEVT_LEAVE_WINDOW, 50, 0);
  EXPECT_EQ(host.undo_pushes, 2);
}

TEST_F(Mouse, WheelZoomsAndIgnoresSubNotchScaling) {
  view->translation.z = -100;
  send(wxEVT_MOUSEWHEEL, 10, 10, false, false, false, false, false, 120);
  EXPECT_FLOAT_EQ(view->translation.z, -98);
  send(wxEVT_MOUSEWHEEL, 10, 10, false, false, false, false, false, -120);
  // Zooming out multiplies by 1.02, which is not the inverse of 0.98: one notch in and one out end
  // at -99.96, not at -100.
  EXPECT_NEAR(view->translation.z, -98 * 1.02f, 1e-4);
  const float z = view->translation.z;
  send(wxEVT_MOUSEWHEEL, 10, 10, false, false, false, false, false, 40);
  EXPECT_FLOAT_EQ(view->translation.z, z);
  send(wxEVT_MOUSEWHEEL, 10, 10, false, false, false, false, true, 40);   // Alt, sub-notch
  send(wxEVT_MOUSEWHEEL, 10, 10, false, false, false, false, true, -40);
  EXPECT_TRUE(host.matrices.empty());
  send(wxEVT_MOUSEWHEEL, 10, 10, false, false, false, false, true, 120);
  ASSERT_EQ(host.matrices.size(), 1u);
  EXPECT_FLOAT_EQ(host.matrices[0].at(0, 0), 1.15f);
}

TEST_F(Mouse, CtrlDragMovesTheSelectedPointInThePlane) {
  view->selected_list = 0;
  view->selected_item = 0;
  view->movement_plane = 1;  // XY, facing the camera
  view->allow_y = false;
  const wxPoint at = project({0, 0, 0});
  const wxPoint to = project({2, 1, 0});
  send(wxEVT_LEFT_DOWN, at.x, at.y, true);
  // The target has y = 1, but y is locked, so only the 2 units in x may arrive.
  send(wxEVT_MOTION, to.x, to.y, true, false, true);
  ASSERT_EQ(host.sets, 1);
  const vector3d moved = view->overlays.lists[0][0].position;
  EXPECT_NEAR(moved.x, 2, 0.15);
  EXPECT_FLOAT_EQ(moved.y, 0);
  EXPECT_NEAR(moved.z, 0, 1e-4);
  EXPECT_NEAR(host.stored.lists[0][0].position.x, moved.x, 1e-6);
}

TEST_F(Mouse, DoubleClickPicksAndTellsTheParent) {
  overlay_point q;
  q.position = {4, 0, 0};
  q.radius = 1;
  // The new point goes into a second list, so a correct pick reports list 1, item 0. The first
  // point, at the origin with radius 1, is 4 units away and cannot win.
  set.lists.push_back({q});
  view->set_overlay_points(set);
  view->render();
  const wxPoint at = project({4, 0, 0});
  send(wxEVT_LEFT_DCLICK, at.x, at.y, true);
  EXPECT_EQ(view->selected_list, 1);
  EXPECT_EQ(view->selected_item, 0);
  ASSERT_EQ(picked_ids.size(), 1u);
  EXPECT_EQ(picked_ids[0], view->GetId());
  // Far from every point: nothing changes, nothing is sent.
  send(wxEVT_LEFT_DCLICK, 5, 5, true);
  EXPECT_EQ(picked_ids.size(), 1u);
  EXPECT_EQ(view->selected_list, 1);
}

TEST_F(Mouse, MissingHostIsTolerated) {
  owner.host = nullptr;
  // A point is selected so that the Ctrl drag below has something it could move.
  view->selected_list = 0;
  view->selected_item = 0;
  send(wxEVT_LEFT_DOWN, 10, 10, true);
  send(wxEVT_MOTION, 30, 10, true, false, true);
  send(wxEVT_MOUSEWHEEL, 10, 10, false, false, false, false, true, 120);
  send(wxEVT_LEFT_UP, 30, 10);
  EXPECT_FLOAT_EQ(view->overlays.lists[0][0].position.x, 0);
}

TEST_F(Mouse, DisabledViewNeitherReadsNorMovesAnything) {
  // An open fills the model on its worker while the view is disabled: here
  // the model is swapped for one whose every value would show if read.
  view->selected_list = 0;
  view->selected_item = 0;
  view->movement_plane = 1;
  hfg_file filling = one_square_model(-1, 0);
  filling.subobjects[0].radius = 1e6f;
  filling.autocentre = {50, 50, 50};
  view->model = &filling;
  view->disabled = true;
  const vector3d translation = view->translation, rotation = view->rotation;
  const wxPoint at = project({0, 0, 0});
  // Taken after the setup, so that any redraw caused by the events would show in the count.
  const int frames = view->frames_drawn;
  send(wxEVT_LEFT_DOWN, at.x, at.y, true);
  send(wxEVT_MOTION, at.x + 40, at.y + 20, true);                          // turn
  send(wxEVT_MOTION, at.x + 60, at.y + 30, true, false, false, true);      // pan (reads the radius)
  send(wxEVT_MOTION, at.x + 70, at.y + 40, true, false, true);             // drag the point
  send(wxEVT_MOTION, at.x + 80, at.y + 50, true, false, false, false, true);  // move the chunk
  send(wxEVT_MOUSEWHEEL, 10, 10, false, false, false, false, false, 120);  // zoom
  send(wxEVT_MOUSEWHEEL, 10, 10, false, false, true, false, false, 120);   // point radius
  send(wxEVT_MOUSEWHEEL, 10, 10, false, false, false, false, true, 120);   // scale the chunk
  send(wxEVT_LEFT_UP, at.x, at.y);
  send(wxEVT_LEAVE_WINDOW, at.x, at.y);
  send(wxEVT_LEFT_DCLICK, at.x, at.y, true);
  EXPECT_EQ(view->translation, translation);
  EXPECT_EQ(view->rotation, rotation);
  // Not even the press is recorded; otherwise the first drag after enabling could start from a
  // stale position.
  EXPECT_EQ(view->last_mouse_x, 0);
  EXPECT_EQ(view->last_mouse_y, 0);
  EXPECT_EQ(view->overlays.lists[0][0].position, (vector3d{0, 0, 0}));
  EXPECT_FLOAT_EQ(view->overlays.lists[0][0].radius, 1);
  EXPECT_EQ(host.undo_pushes, 0);
  EXPECT_EQ(host.sets, 0);
  EXPECT_TRUE(host.matrices.empty());
  EXPECT_TRUE(picked_ids.empty());
  EXPECT_EQ(view->frames_drawn, frames);

  // Enabled again, the same input works on the model it now shows.
  view->disabled = false;
  send(wxEVT_LEFT_DOWN, 0, 0, true);
  send(wxEVT_MOTION, 1, 0, true, false, false, true);
  // One pixel times the radius 1e6 over 100 gives 1e4, which shows that the swapped model is now
  // being read.
  EXPECT_FLOAT_EQ(view->translation.x, translation.x + 1e4f);
  // The view holds a plain pointer and filling dies with this scope, so the fixture's model must
  // be put back before teardown.
  view->model = &model;
}

TEST_F(Mouse, InitReadsTheDriverStrings) {
  // The strings were filled during the fixture's set-up, which calls init_gl.
  EXPECT_FALSE(view->gl_version.empty());
  EXPECT_FALSE(view->gl_renderer.empty());
}

}  // namespace
