/*
 * Shows BSP data as wireframe boxes: bsp_debug_walk goes through the bytes and calls a sink, which
 * turns its colours and boxes into immediate-mode OpenGL calls. A GL context must be current.
 */
#include "view/gl_headers.h"
#include "view/bsp_draw.h"

#include "view/logic/bsp_debug.h"

void bsp_draw_box(float x1, float y1, float z1, float x2, float y2, float z2) {
  // Corners 0 to 3 lie at y2 and 4 to 7 at y1; each face lists its corners in order round the rim.
  const float c[8][3] = {{x2, y2, z2}, {x2, y2, z1}, {x1, y2, z1}, {x1, y2, z2},
                         {x2, y1, z2}, {x2, y1, z1}, {x1, y1, z1}, {x1, y1, z2}};
  const int faces[6][4] = {{3, 0, 4, 7}, {0, 1, 5, 4}, {0, 1, 2, 3}, {4, 5, 6, 7}, {1, 2, 6, 5}, {2, 3, 7, 6}};
  for (const auto& f : faces) {
    glBegin(GL_LINE_STRIP);
    for (int k = 0; k < 4; ++k) glVertex3fv(c[f[k]]);
    glVertex3fv(c[f[0]]);
    glEnd();
  }
}

namespace {
class gl_bsp_sink : public bsp_debug_sink {
 public:
  void set_color(float r, float g, float b) override { glColor3f(r, g, b); }
  void box(const vector3d& a, const vector3d& b) override { bsp_draw_box(a.x, a.y, a.z, b.x, b.y, b.z); }
};
}  // namespace

int bsp_debug_render(const std::uint8_t* data, std::size_t size, std::size_t start) {
  gl_bsp_sink sink;
  return bsp_debug_walk(data, size, start, sink);
}
