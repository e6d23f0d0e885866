/*
 * Draws small models through a real OpenGL canvas and checks the captured pixels, the GL state and
 * what the canvas reports to its owner. A test puts a model and settings in place, lets init_gl or
 * reload load textures and buffers from them, sets the camera, and then calls draw, whose captured
 * frame the pixel helpers read. The model, the view and the owner are shared between the harness
 * and the tests, so settings have to be written before the load that reads them. Many tests repeat
 * with vbo 0 and 1 to cover both immediate mode and vertex buffers.
 */
#include "view_harness.h"

#include <wx/filename.h>

#include <functional>
#include <utility>

#include <cmath>

#include "model/io/byte_writer.h"
#include "support/temp_dir.h"
#include "view/files/vp_builder.h"
#include "view/model_render.h"

namespace {

const std::string kImages = std::string(HFG2_TEST_DATA) + "/view";

// Adds a way to open a model, a fixed camera and colour tests to the harness. The colour tests
// passed to count_pixels are static because it takes a plain function pointer.
class Scene : public ViewTest {
 protected:
  // Opens `m` the way the workspace does at the end of an open.
  void open(hfg_file m, long vbo = 0) {
    model = m;
    owner.cfg.vbo = vbo;
    owner.cfg.paths = {kImages};
    // Disabled with no frame drawn is taken to mean that GL was never set up, so init_gl runs.
    // Later opens in the same test only enable the view again and reload it.
    if (view->disabled && view->frames_drawn == 0) {
      view->init_gl();
    } else {
      view->disabled = false;
      view->reload(true);
    }
    // This comes last because reload(true) places the camera itself: InitWaitsForAnOpenInProgress
    // finds z at -15 after it. The pixel checks need the same distance of 20 each time.
    look_straight();
  }
  void look_straight() {
    view->translation = {0, 0, -20};
    view->rotation = {0, 0, 0};
  }
  // Equal channels tell an untextured surface from the red texture, which leaves green and blue at
  // 0. The floor of 40 rules out black.
  bool grey(const std::vector<int>& c) { return c[0] > 40 && c[0] == c[1] && c[1] == c[2]; }
  bool black(const std::vector<int>& c) { return c[0] == 0 && c[1] == 0 && c[2] == 0; }
  // Scans the frame last captured, so a draw has to come first after any change to the scene.
  int count_pixels(bool (*pred)(const std::vector<int>&)) {
    int n = 0;
    for (int y = 0; y < view->captured_height; ++y)
      for (int x = 0; x < view->captured_width; ++x)
        if (pred(pixel(x, y))) ++n;
    return n;
  }
  static bool is_white(const std::vector<int>& c) { return c[0] == 255 && c[1] == 255 && c[2] == 255; }
  static bool is_green(const std::vector<int>& c) { return c[1] > 150 && c[0] < 60 && c[2] < 60; }
  static bool is_lit(const std::vector<int>& c) { return c[0] + c[1] + c[2] > 0; }
};

// The grid is switched on to show that even it adds no lines when the model is empty.
TEST_F(Scene, EmptyModelGivesABlackFrame) {
  open(hfg_file());
  view->grid = true;
  draw();
  save_frame("empty");
  EXPECT_EQ(count_pixels(is_lit), 0);
  EXPECT_GT(view->frames_drawn, 0);
}

// Tries both routes to a frame, a direct render and a size event. ProcessEvent runs the handler
// before it returns, so the counter can be compared at once.
TEST_F(Scene, DisabledViewDrawsNothing) {
  open(one_square_model(-1, 0));
  view->disabled = true;
  const int before = view->frames_drawn;
  view->render();
  wxSizeEvent size(wxSize(100, 100));
  view->GetEventHandler()->ProcessEvent(size);
  EXPECT_EQ(view->frames_drawn, before);
}

// (160, 120) is the centre of the 320 x 240 view. The two black corners show that the square does
// not simply fill the frame.
TEST_F(Scene, SolidSquareAppearsInTheMiddle) {
  open(one_square_model(-1, 0));
  draw();
  save_frame("solid_square");
  EXPECT_TRUE(grey(pixel(160, 120))) << pixel(160, 120)[0];
  EXPECT_TRUE(black(pixel(5, 5)));
  EXPECT_TRUE(black(pixel(315, 235)));
}

// Red light with no green or blue can only come from the texture, since an untextured square is
// grey.
TEST_F(Scene, TexturedSquareIsRed) {
  open(one_square_model(0, 1));
  ASSERT_GE(view->textures.get_id(0, texture_base), 1);
  EXPECT_EQ(view->get_texture_path(0, texture_base), kImages + "/red_2x2.png");
  draw();
  save_frame("textured_square");
  std::vector<int> c = pixel(160, 120);
  EXPECT_GT(c[0], 40);
  EXPECT_EQ(c[1], 0);
  EXPECT_EQ(c[2], 0);
}

// The archive holds VPHULL.PNG while the model asks for "vphull", so the lookup has to ignore
// case. The reported path is the archive, a colon and the entry name in lower case.
TEST_F(Scene, TextureFromAVpArchive) {
  temp_dir d;
  std::vector<std::uint8_t> png = read_bytes(kImages + "/red_2x2.png");
  vp_builder vp;
  vp.folder("data").add("VPHULL.PNG", std::string(png.begin(), png.end()));
  write_bytes(d.file("textures.vp"), vp.build());
  hfg_file m = one_square_model(0, 1);
  m.textures[0] = "vphull";
  // The model and the path are set by hand because open would point the search back at kImages.
  model = m;
  owner.cfg.paths = {d.path().string()};
  view->init_gl();
  look_straight();
  EXPECT_EQ(view->get_texture_path(0, texture_base), d.file("textures.vp") + ":vphull.png");
  draw();
  std::vector<int> c = pixel(160, 120);
  EXPECT_GT(c[0], 40);
  EXPECT_EQ(c[1], 0);
}

// The base image gives no blue, so a blue of 255 must come from the glow image, while red above 40
// shows that the base is still drawn under it.
TEST_F(Scene, GlowTextureAddsOnTheSecondUnit) {
  temp_dir d;
  write_bytes(d.file("red_2x2.png"), read_bytes(kImages + "/red_2x2.png"));
  write_bytes(d.file("red_2x2-glow.png"), read_bytes(kImages + "/blue_glow.png"));
  model = one_square_model(0, 1);
  owner.cfg.paths = {d.path().string()};
  for (long vbo : {0L, 1L}) {
    owner.cfg.vbo = vbo;
    // Makes the same choice between init_gl and reload as open, which cannot be used here because
    // it would replace the search path.
    if (view->frames_drawn == 0 && view->disabled) {
      view->init_gl();
    } else {
      view->disabled = false;
      view->reload(true);
    }
    look_straight();
    ASSERT_GE(view->textures.get_id(0, texture_glow), 1);
    draw();
    std::vector<int> c = pixel(160, 120);
    EXPECT_GT(c[0], 40) << vbo;
    EXPECT_EQ(c[2], 255) << vbo;
  }
}

TEST_F(Scene, UnreadableImagesAreReportedAndDrawUntextured) {
  temp_dir d;
  std::vector<std::uint8_t> png = read_bytes(kImages + "/red_2x2.png");
  // A PNG has an 8-byte signature and a 25-byte header chunk, so 30 bytes end inside the header
  // and no image can be decoded.
  write_bytes(d.file("red_2x2.png"), std::vector<std::uint8_t>(png.begin(), png.begin() + 30));
  model = one_square_model(0, 1);
  owner.cfg.paths = {d.path().string()};
  view->init_gl();
  look_straight();
  EXPECT_EQ(view->textures.get_id(0, texture_base), -1);
  EXPECT_TRUE(owner.load_failed);
  EXPECT_NE(owner.end_message.find("red_2x2.png"), std::string::npos);
  draw();
  // A texture id of -1 makes the square fall back to its untextured grey instead of vanishing.
  EXPECT_TRUE(grey(pixel(160, 120)));
}

TEST_F(Scene, CutAndDamagedImagesNeverCrashTheLoader) {
  open(one_square_model(-1, 0));
  // The loader creates GL textures, which needs a current context. No draw has to have left one
  // current at this point.
  ASSERT_TRUE(view->make_current());
  std::vector<std::uint8_t> png = read_bytes(kImages + "/red_2x2.png");
  // Tries each length from 0 up to one byte short of the whole file.
  for (size_t n = 0; n < png.size(); ++n) {
    std::vector<std::uint8_t> cut(png.begin(), png.begin() + n);
    // Cut inside the header or the pixel data: nothing; cut only after the
    // pixels (a missing end chunk) the decoder may still accept the image.
    int id = load_image_memory(0x042A, cut);
    if (n < 40) {
      EXPECT_EQ(id, -1) << n;
    }
    // A cut that still decodes has created a texture, so it is deleted here to keep the loop from
    // piling them up.
    if (id > 0) {
      GLuint name = static_cast<GLuint>(id);
      glDeleteTextures(1, &name);
    }
  }
  // Headers that claim another format, and empty or tiny files.
  std::vector<std::uint8_t> dds{'D', 'D', 'S', ' ', 0x7C, 0, 0, 0};
  // 128 bytes is the 4-byte mark plus a header of 0x7C = 124 bytes. Filling the rest with 0xFF
  // makes the sizes and flags read as huge values.
  dds.resize(128, 0xFF);
  for (int type : {0x0428, 0x0437, 0x0425, 0x042A, 0x042D, 0x0436, 0x0420}) {
    EXPECT_EQ(load_image_memory(type, {}), -1);
    EXPECT_EQ(load_image_memory(type, {0}), -1);
    // The result is not checked: whichever type the bytes are passed as, the call only has to
    // return.
    load_image_memory(type, dds);
  }
  EXPECT_EQ(load_image_file("/no/such/file.png"), -1);
  EXPECT_EQ(load_image_file(kImages + "/README.md"), -1);
  EXPECT_GE(load_image_file(kImages + "/red_2x2.png"), 1);
}

TEST_F(Scene, TextureLoadReportsProgress) {
  hfg_file m = one_square_model(0, 4);
  open(m);
  // Each texture reports three steps, base, shine and glow, so 4 textures give 4 x 3 = 12.
  EXPECT_EQ(owner.total, 12);
  ASSERT_GE(owner.messages.size(), 3u);
  EXPECT_EQ(owner.messages[0], "Loading Texture \"red_2x2\"");
  EXPECT_EQ(owner.messages[1], "Loading Texture \"red_2x2\"-shine");
  EXPECT_EQ(owner.messages[2], "Loading Texture \"red_2x2\"-glow");
  // Indices below 0 or past the last texture are answered, not asserted on: no id, an empty path,
  // and visible by default.
  EXPECT_EQ(view->textures.get_id(-1, 0), -1);
  EXPECT_EQ(view->textures.get_id(-2, 0), -1);
  EXPECT_EQ(view->textures.get_id(4, 0), -1);
  EXPECT_TRUE(view->textures.is_visible(99));
  EXPECT_TRUE(view->get_texture_path(-5, 0).empty());
}

// The model has one texture, so 5 lies past the end and -7 below the start. Both have to be
// handled when polygons are sorted into buffers as well as in immediate mode.
TEST_F(Scene, OutOfRangeTextureIndexDrawsUntextured) {
  for (long vbo : {0L, 1L}) {
    for (int bad : {5, -7}) {
      open(one_square_model(bad, 1), vbo);
      draw();
      EXPECT_TRUE(grey(pixel(160, 120))) << "vbo " << vbo << " texture " << bad;
    }
  }
}

// Row 120 crosses the left and the right edge of the square, hence at least two white pixels,
// while the centre between them stays black.
TEST_F(Scene, WireframeDrawsWhiteEdgesAndAnEmptyInside) {
  hfg_file m = one_square_model(-1, 0);
  m.wireframe = true;
  for (long vbo : {0L, 1L}) {
    open(m, vbo);
    draw();
    if (vbo == 0) save_frame("wireframe_square");
    EXPECT_TRUE(black(pixel(160, 120))) << vbo;
    int white_in_row = 0;
    for (int x = 0; x < 320; ++x)
      if (is_white(pixel(x, 120))) ++white_in_row;
    EXPECT_GE(white_in_row, 2) << vbo;
  }
}

TEST_F(Scene, VertexBuffersAndImmediateModeGiveTheSameImage) {
  for (int texture : {0, -1}) {
    open(one_square_model(texture, 1), 0);
    std::vector<unsigned char> immediate = draw();
    save_frame(texture < 0 ? "solid_immediate" : "textured_immediate");
    open(one_square_model(texture, 1), 1);
    ASSERT_TRUE(view->use_vbo);
    ASSERT_FALSE(model.subobjects[0].solid_buffers.empty());
    // Buffers are indexed by texture, with untextured polygons in the slot after the last one.
    // With one texture that is slot 0 for texture 0 and slot 1 for -1.
    EXPECT_NE(model.subobjects[0].solid_buffers[texture < 0 ? 1 : 0].id, 0u);
    std::vector<unsigned char> buffered = draw();
    save_frame(texture < 0 ? "solid_buffered" : "textured_buffered");
    ASSERT_EQ(immediate.size(), buffered.size());
    // Not one byte may differ. The largest difference is kept only to make a failure message more
    // useful.
    int differing = 0, worst = 0;
    for (size_t i = 0; i < immediate.size(); ++i)
      if (immediate[i] != buffered[i]) {
        ++differing;
        worst = std::max(worst, std::abs(immediate[i] - buffered[i]));
      }
    EXPECT_EQ(differing, 0) << "texture " << texture << ", largest difference " << worst;
  }
}

// One polygon has two corners and the other none. Neither encloses an area, so nothing may be lit
// in either drawing mode.
TEST_F(Scene, PolygonsWithFewerThanThreeCornersAreSkipped) {
  hfg_file m = one_square_model(-1, 1);
  hfg_polygon two = square(5, 0), none;
  two.verts.resize(2);
  none.texture = 0;
  m.subobjects[0].polygons = {two, none};
  for (long vbo : {0L, 1L}) {
    open(m, vbo);
    draw();
    EXPECT_EQ(count_pixels(is_lit), 0) << vbo;
  }
}

TEST_F(Scene, ParentCyclesAndBadIndicesDrawWithoutRecursion) {
  hfg_file m = one_square_model(-1, 0);
  hfg_sobj child = m.subobjects[0];
  child.offset = {100, 0, 0};  // out of view
  child.parent = 0;
  child.name = "child";
  m.add_subobject(&child);
  m.subobjects[0].parent = 1;  // 0 -> 1 -> 0
  // Only 1 names an existing subobject; 42 and -3 have to be passed over when the debris is drawn.
  m.header.debris = {1, 42, -3};
  for (long vbo : {0L, 1L}) {
    open(m, vbo);
    draw();
    EXPECT_TRUE(grey(pixel(160, 120)));
    // An active subobject outside the list must be tolerated as well. This draw and the next only
    // have to return, as no pixels are checked after them.
    model.active_subobject = 42;
    draw();
    model.active_subobject = 1;  // debris: every valid debris piece
    draw();
  }
}

TEST_F(Scene, OverlayPointsShowInTheirColours) {
  open(one_square_model(-1, 0));
  // Cleared after the open, so the overlay marker is the only thing left that can light a pixel.
  model.subobjects[0].polygons.clear();  // only the markers
  overlay_point_set set;
  overlay_point p;
  p.position = {0, 0, 0};
  p.radius = 2;
  set.lists = {{p}};
  set.flags = overlay_own_radius;
  set.unselected_color = make_color(0, 255, 0);
  set.selected_item_color = make_color(255, 0, 255);
  view->set_overlay_points(set);
  draw();
  save_frame("overlay_point");
  EXPECT_TRUE(is_green(pixel(160, 120))) << pixel(160, 120)[0] << "," << pixel(160, 120)[1];
  // List 0, item 0 is the single point, so the same marker changes from green to magenta.
  view->selected_list = 0;
  view->selected_item = 0;
  draw();
  std::vector<int> c = pixel(160, 120);
  EXPECT_GT(c[0], 150);
  EXPECT_GT(c[2], 150);
  EXPECT_LT(c[1], 60);
  set.flags |= overlay_hidden;
  view->set_overlay_points(set);
  draw();
  EXPECT_EQ(count_pixels(is_lit), 0);
}

TEST_F(Scene, StripsAndNormalsDraw) {
  hfg_file m = one_square_model(-1, 0);
  m.subobjects[0].polygons.clear();
  open(m);
  overlay_point_set set;
  std::vector<overlay_point> list;
  for (int k = 0; k < 4; ++k) {
    overlay_point p;
    p.position = {-6.0f + 4 * k, -3, 0};
    p.normal = {0, 1, 0};
    list.push_back(p);
  }
  // The second list is empty, so closing a strip and drawing its normals must cope with having no
  // points.
  set.lists = {list, {}};
  set.flags = overlay_closed_strip | overlay_normals | overlay_shared_normal;
  set.unselected_color = make_color(0, 60, 0);
  set.selected_item_color = make_color(60, 0, 0);
  view->set_overlay_points(set);
  for (long vbo : {0L, 1L}) {
    owner.cfg.vbo = vbo;
    view->reload(false);
    draw();
    if (vbo) save_frame("strip_overlay");
    // Radii follow the model: mean extent 10 / 3 -> 0.054 each.
    EXPECT_NEAR(view->overlays.lists[0][0].radius, (10.0f / 3) / 61.8f, 1e-5);
    // The strip line (colour x 4) and the markers along y = -3.
    EXPECT_GT(count_pixels(is_lit), 150) << vbo;
    EXPECT_EQ(pixel(160, 20)[1], 0);
  }
}

TEST_F(Scene, GridAndBspBoxesAddLines) {
  hfg_file m = one_square_model(-1, 0);
  m.subobjects[0].polygons.clear();
  m.header.bbox_min = {-100, -100, -100};
  m.header.bbox_max = {100, 100, 100};
  open(m);
  view->rotation = {30, 0, 0};
  view->grid = true;
  draw();
  save_frame("grid");
  EXPECT_GT(count_pixels(is_white), 200);
  view->grid = false;

  // A leaf box around the origin in the BSP cache.
  std::vector<std::uint8_t> bytes;
  // Appends a value as four bytes, lowest first: 5 becomes 05 00 00 00. The cast to unsigned keeps
  // the shifts well defined for negative values.
  auto i32 = [&](std::int32_t v) {
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF));
  };
  auto f32 = [&](float f) {
    std::int32_t v;
    // Copies the bits instead of converting the value, so -4.0f is stored as 00 00 80 C0.
    std::memcpy(&v, &f, 4);
    i32(v);
  };
  i32(5);
  // The record's own length: two 4-byte integers and six 4-byte floats, 8 + 24 = 32. The two zeros
  // written after the corners bring the data to 40 bytes.
  i32(32);
  for (float f : {-4.0f, -4.0f, -4.0f, 4.0f, 4.0f, 4.0f}) f32(f);
  i32(0);
  i32(0);
  model.bsp_cache.resize(1);
  model.bsp_cache[0].size = static_cast<int>(bytes.size());
  model.bsp_cache[0].data = std::make_shared<std::vector<std::uint8_t>>(bytes);
  // The cached data is hand-made, so the valid flag has to be set by hand too, along with the
  // switch that shows the boxes.
  model.bsp_cache_valid = true;
  model.draw_bsp_debug = true;
  draw();
  save_frame("bsp_debug");
  EXPECT_GT(count_pixels(is_green), 50);
  // 7 is less than the 8 bytes of a record's first two integers, so not even those fit, although
  // the buffer behind them is still 40 bytes long.
  model.bsp_cache[0].size = 7;  // a broken entry draws nothing and stays inside
  draw();
  EXPECT_EQ(count_pixels(is_green), 0);
}

TEST_F(Scene, ShieldsAndInsigniaDrawWhenTheirChunksAreEdited) {
  hfg_file m = one_square_model(-1, 0);
  m.subobjects[0].polygons.clear();
  hfg_shield_triangle t;
  t.face_normal = {0, 0, 1};
  t.corners[0] = {-5, 5, 0};
  t.corners[1] = {5, 5, 0};
  t.corners[2] = {0, -5, 0};
  m.add_shield_triangle(&t);
  hfg_insig in;
  hfg_insig_face f;
  f.point[0] = {-3, 3, 1};
  f.point[1] = {3, 3, 1};
  f.point[2] = {0, -3, 1};
  f.u[1] = 1;
  f.v[2] = 1;
  in.faces.push_back(f);
  m.add_insignia(&in);
  open(m);
  draw();
  // With the polygons gone and no matching chunk type chosen, the shield and the insignia stay
  // hidden. This is the baseline for the two draws that follow.
  EXPECT_EQ(count_pixels(is_lit), 0);
  view->chunk_type = wxGL_HBXCanvas::chunk_shld;
  draw();
  EXPECT_GT(count_pixels(is_lit), 20);
  view->chunk_type = wxGL_HBXCanvas::chunk_insg;
  overlay_point_set set;
  // Insignia are shown for the detail level the overlay set names, so the chunk type is paired
  // here with level 0.
  set.detail_level = 0;
  view->set_overlay_points(set);
  ASSERT_NE(view->textures.emblem_id(), 0u);
  draw();
  save_frame("insignia");
  EXPECT_GT(count_pixels(is_lit), 200);
}

TEST_F(Scene, TextureAndSubobjectOutlines) {
  open(one_square_model(0, 1));
  view->chunk_type = wxGL_HBXCanvas::chunk_txtr;
  view->selected_item = 0;
  draw();
  save_frame("texture_outline");
  int outline = 0;
  for (int x = 0; x < 320; ++x) {
    std::vector<int> c = pixel(x, 120);
    if (c[0] == 255 && c[1] == 200 && c[2] == 200) ++outline;
  }
  EXPECT_GE(outline, 2);
  // The outline follows the colour set the settings hold.
  owner.cfg.texture_outline = make_color(0, 128, 255);
  // The settings changed after the open, so a reload is needed before the next frame to pick up
  // the new colour.
  view->reload(false);
  draw();
  outline = 0;
  for (int x = 0; x < 320; ++x) {
    std::vector<int> c = pixel(x, 120);
    if (c[0] == 0 && c[1] == 128 && c[2] == 255) ++outline;
  }
  EXPECT_GE(outline, 2);
}

TEST_F(Scene, OrthographicProjectionNeverCollapses) {
  open(one_square_model(-1, 0));
  view->perspective = 0;
  view->translation = {0, 0, -100};
  draw();
  GLfloat m[16];
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  // Half the view height for distance 100: (4.615 - 100) / 1.25 = -76.31. With a = 1.333 the width
  // term is 203.5, so m[0] is about 0.00983.
  const double s = (std::log(101.0) - 100) / 1.25;
  const double a = 320.0 / 240.0;
  EXPECT_NEAR(m[0], 2 / (s * (-a) - s * a), 1e-5);
  // Matches an orthographic near plane of -500 and a far plane of 50000, giving about -0.980.
  EXPECT_NEAR(m[14], -(50000.0 - 500.0) / (50000.0 + 500.0), 1e-5);
  // Distance 0 used to give an empty view volume and an error on every frame.
  view->translation = {0, 0, 0};
  // At distance 0 the formula gives log(1) - 0 = 0, a view with no width, which OpenGL rejects as
  // an invalid value.
  draw();
  draw();
  EXPECT_TRUE(gl_errors.empty());
}

TEST_F(Scene, EachGlErrorLocationIsReportedOnce) {
  open(one_square_model(-1, 0));
  ASSERT_TRUE(view->make_current());
  for (int i = 0; i < 3; ++i) {
    glEnable(0x7FFF);  // an invalid enum
    gl_check("scene.cpp", 7);
  }
  ASSERT_EQ(gl_errors.size(), 1u);
  EXPECT_EQ(gl_errors[0], "Warning OGL reported \"invalid enumerant\" at scene.cpp (7)\n please report this issue");
  glEnable(0x7FFF);
  gl_check("scene.cpp", 8);
  EXPECT_EQ(gl_errors.size(), 2u);
  // These errors were provoked on purpose, so they are removed before the test ends.
  gl_errors.clear();
}

// While the owner is opening a file, init_gl leaves the view disabled and render draws nothing.
// Nothing pumps events in between, so no paint can add to the exact frame counts.
TEST_F(Scene, InitWaitsForAnOpenInProgress) {
  owner.opening = true;
  model = one_square_model(-1, 0);
  view->init_gl();
  EXPECT_TRUE(view->disabled);
  view->render();
  EXPECT_EQ(view->frames_drawn, 0);
  owner.opening = false;
  view->disabled = false;
  view->reload(true);
  EXPECT_FLOAT_EQ(view->translation.z, -15);
  view->render();
  EXPECT_EQ(view->frames_drawn, 1);
}

TEST_F(Scene, BufferNamesAreOwnedByOneModel) {
  open(one_square_model(-1, 1), 1);
  const unsigned name = model.subobjects[0].solid_buffers[1].id;
  ASSERT_NE(name, 0u);
  {
    hfg_file copy = model;  // a copy takes no names, so destroying it frees none
    EXPECT_TRUE(copy.subobjects[0].solid_buffers.empty());
  }
  // glIsBuffer asks the current context, so the view's own has to be current before the name is
  // looked up.
  ASSERT_TRUE(view->make_current());
  EXPECT_TRUE(glIsBuffer(name));
  // Writing back an edited copy keeps the model's names; the change rebuilds them.
  hfg_sobj edited = model.subobjects[0];
  edited.solid_buffers.clear();
  model.set_subobject(0, edited);
  model.mark_subobject_changed(0);
  // Marking the subobject as changed rebuilds its buffers at once, before any draw.
  EXPECT_NE(model.subobjects[0].solid_buffers[1].id, 0u);
  draw();
  EXPECT_TRUE(grey(pixel(160, 120)));
  // Resetting the model releases its buffers, so the old name is no longer a buffer in this
  // context.
  model.reset();
  ASSERT_TRUE(view->make_current());
  EXPECT_FALSE(glIsBuffer(name));
}

// Each view builds and releases the buffers of its own model in its own
// context: a change to one model never rebuilds it in, or deletes names
// from, the other view's context, and a model whose view is gone reaches
// nobody.
TEST_F(Scene, TwoViewsKeepToTheirOwnModelsBuffers) {
  open(one_square_model(-1, 1), 1);
  ASSERT_NE(model.subobjects[0].solid_buffers[1].id, 0u);

  // Declared before the canvas that is given its address, and alive until the end of the test, so
  // it can be used after that canvas is gone.
  hfg_file other;
  wxFrame* other_frame = new wxFrame(nullptr, wxID_ANY, "second view", wxPoint(330, 0), wxSize(320, 240));
  const int attributes[] = {WX_GL_RGBA, WX_GL_DOUBLEBUFFER, WX_GL_DEPTH_SIZE, 24, WX_GL_LEVEL, 0, 0};
  wxGL_HBXCanvas* other_view =
      new wxGL_HBXCanvas(other_frame, &owner, 6058, wxPoint(0, 0), wxSize(320, 240), &other, attributes);
  other_frame->SetClientSize(320, 240);
  other_frame->Show();
  // A canvas can be made current only once its window is really on screen. The wait is bounded, so
  // a window that never appears fails the test instead of hanging it.
  for (int i = 0; i < 200 && !other_view->IsShownOnScreen(); ++i) pump(10);
  ASSERT_TRUE(other_view->IsShownOnScreen());
  other = one_square_model(-1, 1);
  other_view->init_gl();
  ASSERT_NE(other.subobjects[0].solid_buffers[1].id, 0u);
  ASSERT_NE(other.get_buffer_observer(), nullptr);
  EXPECT_NE(other.get_buffer_observer(), model.get_buffer_observer());

  // Draws `v` from the straight-ahead camera; true when the square shows.
  auto square_shows = [this](wxGL_HBXCanvas* v) {
    // look_straight, draw and pixel all work on the fixture's `view`, so the canvas under test
    // takes its place for one frame and is then swapped back.
    std::swap(view, v);
    look_straight();
    draw();
    const bool shown = grey(pixel(160, 120));
    std::swap(view, v);
    return shown;
  };
  // The marks alternate between the models, so each rebuild follows one made in the other context
  // and has to switch back to its own.
  model.mark_subobject_changed(0);
  other.mark_subobject_changed(0);
  model.mark_subobject_changed(0);
  EXPECT_TRUE(square_shows(view));
  EXPECT_TRUE(square_shows(other_view));

  other_view->Destroy();
  other_frame->Destroy();
  // Destroying a frame is deferred to the event loop, so events must run before the observer can
  // be expected to be gone.
  pump(20);
  EXPECT_EQ(other.get_buffer_observer(), nullptr);
  other.mark_subobject_changed(0);
  other.reset();
  EXPECT_TRUE(square_shows(view));
}

}  // namespace

#include <thread>
#include <wx/clipbrd.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

namespace {

// The same fixture under a second suite name, for tests that go through events, threads, dialogs
// and the clipboard.
class Shell : public Scene {};

TEST_F(Shell, PaintDrawsAFrameOnlyWhenEnabled) {
  open(one_square_model(-1, 0));
  int before = view->frames_drawn;
  // Refresh only queues a paint; the frame is drawn when pump lets the event through.
  view->Refresh();
  pump(100);
  EXPECT_GT(view->frames_drawn, before);
  view->disabled = true;
  before = view->frames_drawn;
  view->Refresh();
  pump(100);
  EXPECT_EQ(view->frames_drawn, before);
}

TEST_F(Shell, BufferRebuildsOffTheGuiThreadAreSkipped) {
  open(one_square_model(-1, 1), 1);
  const unsigned name = model.subobjects[0].solid_buffers[1].id;
  ASSERT_NE(name, 0u);
  // A loader on a worker thread marking a subobject changed: no GL calls
  // there (it has no context), the GUI thread's buffers stay as they were.
  std::thread worker([this] { model.mark_subobject_changed(0); });
  // Joining first means the main thread reads the buffers only after the worker has finished with
  // the model.
  worker.join();
  EXPECT_EQ(model.subobjects[0].solid_buffers[1].id, name);
  draw();
  EXPECT_TRUE(grey(pixel(160, 120)));
}

TEST_F(Shell, OpenGlInfoGoesToTheClipboard) {
  open(one_square_model(-1, 0));
  // The dialog is modal and would wait for a user, so the macro expects it and answers OK.
  wxTEST_DIALOG(view->show_opengl_info(), wxExpectModal<wxMessageDialog>(wxID_OK));
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTextDataObject text;
  const bool got = wxTheClipboard->GetData(text);
  // Closed before the assertion, which would otherwise leave the test with the clipboard still
  // open.
  wxTheClipboard->Close();
  ASSERT_TRUE(got);
  const wxString expected = "OpenGL Version is \"" + view->gl_version + "\"\nVendor is \"" + view->gl_vendor +
                            "\"\nRenderer is \"" + view->gl_renderer + "\"";
  EXPECT_EQ(std::string(text.GetText().utf8_str()), std::string(expected.utf8_str()));
}

}  // namespace

namespace {

// A channel whose updates run code the way a yielding event loop could.
class meddling_channel : public basic_progress {
 public:
  explicit meddling_channel(std::function<void()> f) : f_(std::move(f)) {}

 protected:
  void on_notify() override {
    // An empty function is allowed, which lets a test switch the meddling off by setting on_update
    // to nullptr.
    if (f_) f_();
  }

 private:
  std::function<void()> f_;
};

class meddling_owner : public fake_owner {
 public:
  // The channel gets a copy of on_update as it is now. A later change reaches only channels made
  // after it.
  AsyncProgress* make_texture_progress() override { return new meddling_channel(on_update); }
  std::function<void()> on_update;
};

TEST_F(Scene, ActiveSubobjectOutlineInBothPaths) {
  for (long vbo : {0L, 1L}) {
    open(one_square_model(-1, 1), vbo);
    view->chunk_type = wxGL_HBXCanvas::chunk_sobj;
    draw();
    int outline = 0;
    for (int x = 0; x < 320; ++x)
      if (is_white(pixel(x, 120))) ++outline;
    EXPECT_GE(outline, 2) << vbo;
  }
  view->perspective = 1;
  draw();
  GLfloat m[16];
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  // cot(37.5°), about 1.303, is the vertical scale of a perspective view 75 degrees high.
  EXPECT_NEAR(m[5], 1.0 / std::tan(37.5 * M_PI / 180), 1e-4);
}

TEST_F(Scene, NestedLoadsAndClearsDuringATextureLoadAreSafe) {
  meddling_owner meddler;
  meddler.cfg.paths = {kImages};
  int calls = 0;
  meddler.on_update = [&] {
    // Counted before the nested calls, so an update that arrives from inside one of them would not
    // run the same step again.
    ++calls;
    if (calls == 1) view->load_textures();    // "Reload Textures" pressed again: refused
    if (calls == 2) view->textures.clear();  // the model went away: the load stops
  };
  // Has to happen before init_gl, because the texture load asks the panel for its progress
  // channel.
  view->panel = &meddler;
  model = one_square_model(0, 3);
  view->init_gl();
  EXPECT_GE(calls, 2);
  EXPECT_LE(view->textures.slots.size(), 3u);
  EXPECT_FALSE(view->textures.loading());
  // The second load runs undisturbed and has to fetch the textures again, which shows that the
  // broken-off load left nothing blocking it.
  meddler.on_update = nullptr;
  view->load_textures();
  EXPECT_GE(view->textures.get_id(0, texture_base), 1);
  // The meddling owner is local to this test, so the view must stop pointing at it before it is
  // destroyed.
  view->panel = &owner;
}

}  // namespace
