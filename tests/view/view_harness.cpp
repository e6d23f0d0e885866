/*
 * Sets up a real view in a shown frame, drives it one captured frame at a time, and builds the
 * small models it draws. SetUp hooks the GL error reporter before creating the view, and TearDown
 * fails the test if an error was collected. draw leaves pixels and their size in the view; pixel
 * and save_frame read them there, so they need a draw first.
 */
#include "view_harness.h"

#include "support/gui/gui_harness.h"

void ViewTest::pump(int ms) { gui_test::pump(ms); }

void ViewTest::SetUp() {
  // The reporter captures this fixture, so TearDown has to put the old one back before the fixture
  // goes away.
  old_reporter = set_gl_error_reporter([this](const std::string&, const std::string& text) { gl_errors.push_back(text); });
  reset_gl_error_locations();
  owner.host = &host;
  frame = new wxFrame(nullptr, wxID_ANY, "view test", wxDefaultPosition, wxSize(320, 240));
  const int attributes[] = {WX_GL_RGBA, WX_GL_DOUBLEBUFFER, WX_GL_DEPTH_SIZE, 24, WX_GL_LEVEL, 0, 0};
  view = new wxGL_HBXCanvas(frame, &owner, 6057, wxPoint(0, 0), wxSize(10, 10), &model, attributes);
  frame->SetClientSize(320, 240);
  view->SetSize(0, 0, 320, 240);
  frame->Show();
  for (int i = 0; i < 200 && !view->IsShownOnScreen(); ++i) pump(10);
  pump(50);
  ASSERT_TRUE(view->IsShownOnScreen());
}

void ViewTest::TearDown() {
  // Either pointer is still null if SetUp stopped early. The view goes before the frame that is
  // its parent.
  if (view) view->Destroy();
  if (frame) frame->Destroy();
  pump(20);
  set_gl_error_reporter(old_reporter);
  EXPECT_TRUE(gl_errors.empty()) << (gl_errors.empty() ? "" : gl_errors[0]);
}

const std::vector<unsigned char>& ViewTest::draw() {
  view->capture_frame = true;
  view->render();
  return view->captured_pixels;
}

std::vector<int> ViewTest::pixel(int x, int y) const {
  const int w = view->captured_width, h = view->captured_height;
  if (x < 0 || y < 0 || x >= w || y >= h) return {-1, -1, -1, -1};
  // Rows are stored bottom first, so y is flipped: in a 320 x 240 capture, (2, 0) is in row 239,
  // at byte (239 * 320 + 2) * 4 = 305928.
  const size_t i = (static_cast<size_t>(h - 1 - y) * w + x) * 4;
  const auto& p = view->captured_pixels;
  return {p[i], p[i + 1], p[i + 2], p[i + 3]};
}

void ViewTest::save_frame(const std::string& name) const {
  const int w = view->captured_width, h = view->captured_height;
  if (w <= 0 || h <= 0) return;
  wxImage img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::vector<int> c = pixel(x, y);
      img.SetRGB(x, y, static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1]),
                 static_cast<unsigned char>(c[2]));
    }
  std::filesystem::create_directories(HFG2_SCREENSHOTS);
  img.SaveFile(wxString::FromUTF8((std::string(HFG2_SCREENSHOTS) + "/" + name + ".png").c_str()), wxBITMAP_TYPE_PNG);
}

hfg_polygon square(float half, int texture) {
  hfg_polygon p;
  p.texture = texture;
  p.normal = {0, 0, 1};
  // Clockwise as seen from +z: top-left, top-right, bottom-right, bottom-left.
  const float xs[4] = {-half, half, half, -half}, ys[4] = {half, half, -half, -half};
  const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
  for (int k = 0; k < 4; ++k) {
    hfg_polygon_vertex v;
    v.point = {xs[k], ys[k], 0};
    v.normal = {0, 0, 1};
    v.u = us[k];
    v.v = vs[k];
    p.verts.push_back(v);
  }
  return p;
}

hfg_file one_square_model(int texture, int texture_count) {
  hfg_file m;
  hfg_sobj s;
  s.name = "detail0";
  s.radius = 10;
  s.bbox_min = {-5, -5, 0};
  s.bbox_max = {5, 5, 0};
  s.polygons.push_back(square(5, texture));
  m.add_subobject(&s);
  m.header.detail_levels = {0};
  m.header.max_radius = 10;
  m.header.bbox_min = {-5, -5, 0};
  m.header.bbox_max = {5, 5, 0};
  // A count of 3 gives red_2x2, tex1 and tex2.
  for (int i = 0; i < texture_count; ++i) m.add_texture(i == 0 ? "red_2x2" : "tex" + std::to_string(i));
  return m;
}
