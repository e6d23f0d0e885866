/*
 * Renders a textured cube after a round trip through each model format and judges the picture by
 * counting coloured pixels. Each test saves the cube to a temporary file, loads it into the
 * fixture's model, points the texture paths at the test data and only then shows and draws it.
 * Thresholds are used instead of exact images.
 */
#include "view_harness.h"

#include "support/temp_dir.h"

namespace {

class Loaded : public ViewTest {
 protected:
  // Shows the model as the workspace does at the end of an open, from the
  // camera's reset position.
  void show() {
    // A view that is still disabled and has drawn nothing needs its GL setup first; later calls,
    // such as the second pass of a loop, only reload.
    if (view->frames_drawn == 0 && view->disabled) {
      view->init_gl();
    } else {
      view->disabled = false;
      view->reload(true);
    }
  }
  int lit_pixels() {
    int n = 0;
    for (int y = 0; y < view->captured_height; ++y)
      for (int x = 0; x < view->captured_width; ++x) {
        std::vector<int> c = pixel(x, y);
        if (c[0] + c[1] + c[2] > 0) ++n;
      }
    return n;
  }
  int pixels_where(bool (*pred)(const std::vector<int>&)) {
    int n = 0;
    for (int y = 0; y < view->captured_height; ++y)
      for (int x = 0; x < view->captured_width; ++x)
        if (pred(pixel(x, y))) ++n;
    return n;
  }
};

// A textured cube of half size 5 (texture "red_2x2"), faces wound clockwise
// as seen from outside.
hfg_file cube_model() {
  hfg_file m = one_square_model(0, 1);
  hfg_sobj& s = m.subobjects[0];
  s.polygons.clear();
  struct basis { vector3d u, v, n; };
  // In each row u x v = n, so every face is a pure rotation of the square and keeps its winding. A
  // mirrored basis would turn that face inside out.
  const basis faces[6] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
                          {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
                          {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}};
  for (const basis& f : faces) {
    hfg_polygon p = square(5, 0);
    p.normal = f.n;
    for (hfg_polygon_vertex& v : p.verts) {
      // Maps the flat square onto the face and pushes it out by 5. On the third face, x = 5 and y
      // = 5 become (5, 5, -5).
      v.point = f.u * v.point.x + f.v * v.point.y + f.n * 5.0f;
      v.normal = f.n;
    }
    s.polygons.push_back(p);
  }
  s.bbox_min = {-5, -5, -5};
  s.bbox_max = {5, 5, 5};
  // Just above the distance to a corner, 5 * sqrt(3) = 8.66.
  s.radius = 8.7f;
  m.header.bbox_min = {-5, -5, -5};
  m.header.bbox_max = {5, 5, 5};
  m.header.max_radius = 8.7f;
  return m;
}

// Any red without green or blue counts, so shading may darken the texture.
bool reddish(const std::vector<int>& c) { return c[0] > 30 && c[1] == 0 && c[2] == 0; }
bool green(const std::vector<int>& c) { return c[1] > 200 && c[0] < 40 && c[2] < 40; }

TEST_F(Loaded, HbxModelDrawsWithItsTexture) {
  temp_dir d;
  hfg_file cube = cube_model();
  basic_progress save, load;
  ASSERT_EQ(cube.save_hbx(d.file("cube.hbx"), &save), 0);
  ASSERT_EQ(model.load_hbx(d.file("cube.hbx"), &load), 0);
  owner.cfg.paths = {std::string(HFG2_TEST_DATA) + "/view"};
  // The texture has to appear with either value of the vbo setting.
  for (long vbo : {0L, 1L}) {
    owner.cfg.vbo = vbo;
    show();
    draw();
    EXPECT_GT(pixels_where(reddish), 2000) << vbo;
  }
  save_frame("hbx_cube");
}

TEST_F(Loaded, PofModelDrawsWithItsBspBoxes) {
  temp_dir d;
  hfg_file cube = cube_model();
  basic_progress save, load;
  ASSERT_EQ(cube.HBXSaveToPOF(d.file("cube.pof"), &save), 0);
  ASSERT_EQ(model.load_pof(d.file("cube.pof"), &load), 0);
  ASSERT_TRUE(model.bsp_cache_valid);
  owner.cfg.paths = {std::string(HFG2_TEST_DATA) + "/view"};
  show();
  draw();
  save_frame("pof_cube");
  EXPECT_GT(pixels_where(reddish), 2000);
  // Rules out green before the debug boxes are switched on, so that the green counted afterwards
  // comes from them.
  EXPECT_EQ(pixels_where(green), 0);
  model.draw_bsp_debug = true;
  model.wireframe = true;
  draw();
  save_frame("pof_cube_bsp_boxes");
  EXPECT_GT(pixels_where(green), 100);
}

}  // namespace
