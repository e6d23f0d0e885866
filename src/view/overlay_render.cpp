/*
 * Draws the editing overlays with fixed-function OpenGL: marker spheres at the overlay points,
 * strips joining them, normal lines, and the grid. The sphere mesh comes from a buffer filled by
 * geo_sphere_make_vertex_buffer or, when none was uploaded, corner by corner from geo_sphere_draw.
 * draw_point_overlays works in passes, markers first, then strips, then normals, and the marker
 * pass may store radii that the normals pass reads back. GL state is set to fixed values at the
 * end, not to what the caller had, so a caller cannot count on its own blend or line width
 * settings surviving.
 */
#include "view/gl_headers.h"
#include "view/overlay_render.h"

#include <cstddef>

#include "model/hfg_file.h"
#include "view/gl_check.h"
#include "view/model_render.h"

namespace {
void set_color(packed_color c) {
  glColor4ub(static_cast<GLubyte>(color_r(c)), static_cast<GLubyte>(color_g(c)), static_cast<GLubyte>(color_b(c)),
             static_cast<GLubyte>(color_a(c)));
}
// Sets the ambient part of light 0 to a grey; draw_point_overlays lowers it to 0.25 for the
// markers and leaves it at 1.
void light_ambient(float v) {
  const GLfloat a[4] = {v, v, v, 1};
  glLightfv(GL_LIGHT0, GL_AMBIENT, a);
}
}  // namespace

void geo_sphere_draw(geo_sphere& sphere, const vector3d& position, float radius, int level, packed_color color) {
  if (level < 0) level = 0;
  // Levels count from 0, so drawing level 2 needs a level_count of at least 3.
  if (level + 1 > sphere.level_count()) sphere.build(level);
  glPushMatrix();
  glTranslatef(position.x, position.y, position.z);
  glScalef(radius, radius, radius);
  glBegin(GL_TRIANGLES);
  set_color(color);
  const int first = sphere.level_first(level), count = sphere.level_triangle_count(level);
  for (int t = first; t < first + count; ++t)
    for (int k = 2; k >= 0; --k) {
      const vector3d& v = sphere.vertices[sphere.triangles[t].v[k]];
      // The sphere is centred on the origin before the transform, so a corner's position also
      // points along its normal.
      glNormal3f(v.x, v.y, v.z);
      glVertex3f(v.x, v.y, v.z);
    }
  // The current colour outlives glEnd, so white is put back to keep the marker colour off whatever
  // is drawn next.
  glColor4ub(255, 255, 255, 255);
  glEnd();
  glPopMatrix();
}

// Writes the corners out triangle by triangle, without an index buffer, so shared vertices are
// repeated: 20 triangles give a count of 60 and 60 * 12 = 720 bytes. The count is filled in even
// when nothing is uploaded, so test the id, not the count, before drawing.
vertex_buffer geo_sphere_make_vertex_buffer(const geo_sphere& sphere, int level) {
  vertex_buffer b;
  const int first = sphere.level_first(level), count = sphere.level_triangle_count(level);
  std::vector<vector3d> pos;
  pos.reserve(3 * static_cast<std::size_t>(count));
  for (int t = first; t < first + count; ++t)
    for (int k = 0; k < 3; ++k) pos.push_back(sphere.vertices[sphere.triangles[t].v[k]]);
  b.count = static_cast<int>(pos.size());
  b.stride = 12;
  b.format = 0x2A21;
  if (pos.empty() || !gl_have_vertex_buffers()) return b;
  glGenBuffers(1, &b.id);
  HFG2_GL_CHECK();
  glBindBuffer(GL_ARRAY_BUFFER, b.id);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pos.size() * sizeof(vector3d)), pos.data(), GL_STATIC_DRAW);
  HFG2_GL_CHECK();
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return b;
}

void delete_vertex_buffer(vertex_buffer& b) {
  if (b.id != 0 && gl_have_vertex_buffers()) glDeleteBuffers(1, &b.id);
  // Zeroing the name makes a second call harmless and sends draw_point_overlays to its
  // immediate-mode path.
  b.id = 0;
}

void draw_point_overlays(const hfg_file& model, overlay_point_set& set, int selected_list, int selected_item,
                         geo_sphere& sphere, const vertex_buffer& sphere_buffer) {
  // This comes before the hidden test, so an empty sphere gets built even when the set is not
  // shown.
  if (sphere.level_count() == 0) sphere.build(3);
  if (set.flags & overlay_hidden) return;
  const float mean = model_mean_extent(model);
  const bool strip = (set.flags & (overlay_strip | overlay_closed_strip)) != 0;
  glEnable(GL_BLEND);
  // Colours are added to what is already there, so overlapping markers brighten each other and
  // their drawing order does not matter. With depth writes off below, one marker cannot hide
  // another either.
  glBlendFunc(GL_ONE, GL_ONE);
  glDisable(GL_CULL_FACE);
  light_ambient(0.25f);
  glDepthMask(GL_FALSE);
  // The markers are lit; without colour material the lit spheres would all
  // take the last material and the selection colours would never show.
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);

  // Only a sphere that was actually uploaded may be drawn from a buffer.
  const bool buffers = sphere_buffer.id != 0 && gl_have_vertex_buffers();
  if (buffers) {
    glBindBuffer(GL_ARRAY_BUFFER, sphere_buffer.id);
    if (GLEW_EXT_compiled_vertex_array) glLockArraysEXT(0, sphere_buffer.count);
    HFG2_GL_CHECK();
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    // With a buffer bound, the null pointer means offset 0. Positions and normals read the same
    // three floats, which is why a position-only buffer is enough for lit spheres.
    glVertexPointer(3, GL_FLOAT, sphere_buffer.stride, nullptr);
    glNormalPointer(GL_FLOAT, sphere_buffer.stride, nullptr);
  }
  for (std::size_t i = 0; i < set.lists.size(); ++i) {
    for (std::size_t j = 0; j < set.lists[i].size(); ++j) {
      overlay_point& p = set.lists[i][j];
      const packed_color color =
          overlay_point_color(set, static_cast<int>(i), static_cast<int>(j), selected_list, selected_item);
      // Writes into the caller's set, and the normals pass below uses the stored value. A mean
      // extent of 618 gives a radius of 10, against 20.6 for the larger strip sphere at mean / 30.
      if (!(set.flags & overlay_own_radius)) p.radius = mean / 61.8f;
      const vector3d w = overlay_world_position(model, p);
      if (buffers) {
        glPushMatrix();
        glTranslatef(w.x, w.y, w.z);
        if (strip) {
          const float s = mean / 30.0f;
          // The inner push keeps the strip scale from multiplying into the marker's own scale,
          // while both spheres share the translation.
          glPushMatrix();
          glScalef(s, s, s);
          set_color(scale_color(color, 10));
          glDrawArrays(GL_TRIANGLES, 0, sphere_buffer.count);
          glPopMatrix();
        }
        set_color(color);
        glScalef(p.radius, p.radius, p.radius);
        glDrawArrays(GL_TRIANGLES, 0, sphere_buffer.count);
        glPopMatrix();
      } else {
        geo_sphere_draw(sphere, w, p.radius, 2, color);
        if (strip) geo_sphere_draw(sphere, w, mean / 30.0f, 2, scale_color(color, 10));
      }
    }
  }
  if (buffers) {
    glColor4ub(255, 255, 255, 255);
    if (GLEW_EXT_compiled_vertex_array) glUnlockArraysEXT();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    HFG2_GL_CHECK();
  }
  glDisable(GL_COLOR_MATERIAL);
  const GLfloat default_ambient[4] = {0.2f, 0.2f, 0.2f, 1};  // what colour material overwrote
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, default_ambient);
  light_ambient(1.0f);
  glLineWidth(2.5f);
  if (strip) {
    for (std::size_t i = 0; i < set.lists.size(); ++i) {
      const auto& list = set.lists[i];
      if (list.empty()) continue;
      // A strip has one colour for the whole list, chosen by the selected list alone; the selected
      // item plays no part.
      const packed_color c = scale_color(
          static_cast<int>(i) == selected_list ? set.selected_item_color : set.unselected_color, 4);
      glBegin(GL_LINE_STRIP);
      for (const overlay_point& p : list) {
        set_color(c);
        const vector3d w = overlay_world_position(model, p);
        glVertex3f(w.x, w.y, w.z);
      }
      // Repeating the first point closes the loop: three points are sent as 0, 1, 2, 0.
      if (set.flags & overlay_closed_strip) {
        set_color(c);
        const vector3d w = overlay_world_position(model, list[0]);
        glVertex3f(w.x, w.y, w.z);
      }
      glEnd();
    }
  }
  glDisable(GL_BLEND);
  if (set.flags & overlay_normals) {
    glBegin(GL_LINES);
    for (std::size_t i = 0; i < set.lists.size(); ++i) {
      const auto& list = set.lists[i];
      if (list.empty()) continue;
      const float r0 = list[0].radius;
      for (std::size_t j = 0; j < list.size(); ++j) {
        set_color(overlay_point_color(set, static_cast<int>(i), static_cast<int>(j), selected_list, selected_item));
        const vector3d n = (set.flags & overlay_shared_normal) ? list[0].normal : list[j].normal;
        const vector3d w = overlay_world_position(model, list[j]);
        const vector3d e = w + n * (r0 * 2.5f);
        glVertex3f(w.x, w.y, w.z);
        glVertex3f(e.x, e.y, e.z);
      }
    }
    glEnd();
  }
  glColor4ub(255, 255, 255, 255);
  // Depth writes must be back on before the next frame, because glClear leaves the depth buffer
  // untouched while the mask is off.
  glDepthMask(GL_TRUE);
  glLineWidth(1.05f);
}

void draw_grid_segments(const std::vector<grid_segment>& lines) {
  HFG2_GL_CHECK();
  glColor4ub(255, 255, 255, 255);
  std::size_t k = 0;
  while (k < lines.size()) {
    const float width = lines[k].width;
    glLineWidth(width);
    glBegin(GL_LINES);
    // Line width cannot change between glBegin and glEnd, so each run of neighbouring segments
    // with equal width becomes one batch. Widths 1, 1, 2, 1 make three batches; sorting by width
    // beforehand keeps the number low.
    for (; k < lines.size() && lines[k].width == width; ++k) {
      glVertex3f(lines[k].a.x, lines[k].a.y, lines[k].a.z);
      glVertex3f(lines[k].b.x, lines[k].b.y, lines[k].b.z);
    }
    glEnd();
    HFG2_GL_CHECK();
  }
  glLineWidth(1.0f);
  HFG2_GL_CHECK();
}
