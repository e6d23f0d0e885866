/*
 * Draws a model with fixed-function OpenGL, each subobject either polygon by polygon or from
 * vertex buffers built beforehand, and also its shields and insignia. A solid draw lays down the
 * lit base texture with the glow added on unit 1, then blends a shine pass over it, then draws
 * outlines. The functions share GL state: the texture helpers leave unit 0 active, and both
 * subobject paths end with lighting, texturing, blending and the alpha test off. Buffers must be
 * rebuilt before the buffer path has anything to show, and a subobject's old ones are deleted
 * before new ones are made.
 */
#include "view/gl_headers.h"
#include "view/model_render.h"

#include <wx/thread.h>

#include <algorithm>
#include <cstddef>

#include "model/hfg_file.h"
#include "view/bsp_draw.h"
#include "view/gl_check.h"
#include "view/logic/draw_order.h"
#include "view/logic/mesh.h"
#include "view/texture_list.h"

namespace {

// Shared by all drawing here and read at draw time, so a change shows at the next redraw.
overlay_colors g_colors;

// While a buffer is bound, GL reads the pointer argument of the array calls as a byte offset into
// it.
#define BUFFER_OFFSET(n) (reinterpret_cast<const void*>(static_cast<std::size_t>(n)))

void set_color(packed_color c) {
  glColor4ub(static_cast<GLubyte>(color_r(c)), static_cast<GLubyte>(color_g(c)), static_cast<GLubyte>(color_b(c)),
             static_cast<GLubyte>(color_a(c)));
}

// White diffuse and no specular, so the base pass carries diffuse light only and leaves highlights
// to the shine pass.
void plain_material() {
  const GLfloat diffuse[4] = {1, 1, 1, 1}, specular[4] = {0, 0, 0, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
}

// The reverse of plain_material: black diffuse and white specular, so that an additive pass does
// not add the diffuse light a second time.
void shine_material() {
  const GLfloat diffuse[4] = {0, 0, 0, 1}, specular[4] = {1, 1, 1, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 65);
}

// Lets the driver reuse transformed vertices where the extension exists. Each lock needs its
// unlock_arrays before the next one, as locks do not nest.
void lock_arrays(int count) {
  if (GLEW_EXT_compiled_vertex_array) glLockArraysEXT(0, count);
}
void unlock_arrays() {
  if (GLEW_EXT_compiled_vertex_array) glUnlockArraysEXT();
}

// Texture unit 1 back to a pass-through, texturing off.
void reset_unit1() {
  // Without multitexture there is no unit 1 to reset, and glActiveTexture must not be called.
  if (!gl_have_multitexture()) return;
  glActiveTexture(GL_TEXTURE1);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  // Enabling is per unit, so this has to happen before unit 0 becomes active again.
  glDisable(GL_TEXTURE_2D);
  glActiveTexture(GL_TEXTURE0);
}

// The result is texel times primary colour: a texel of 0.5 under light of 0.8 gives 0.4.
void setup_base_unit(int base) {
  if (gl_have_multitexture()) glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(base));
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  // Set explicitly, so that a larger scale such as the 4 of the shine pass cannot brighten the
  // base texture.
  glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
}

// Unit 1 takes the result of unit 0 and adds the glow texel without lighting it: 0.3 from the base
// and 0.5 of glow give 0.8, and sums above 1 are clamped. The caller must have checked for
// multitexture.
void setup_glow_unit(int glow) {
  glActiveTexture(GL_TEXTURE1);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(glow));
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_ADD);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
  glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
  glActiveTexture(GL_TEXTURE0);
}

// Unit 0 (and 1) for one polygon or buffer: base texture modulated by the
// lit colour, glow added on unit 1. Returns whether unit 0 is textured.
bool setup_textures(const hfg_file& model, int base, int glow) {
  // A solid view takes the same route as a missing base texture: only the lit colour is drawn.
  if (base == -1 || model.solid) {
    if (gl_have_multitexture()) glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
    // Otherwise the glow of the polygon or buffer drawn before would still be added to this one.
    reset_unit1();
    return false;
  }
  setup_base_unit(base);
  if (glow >= 0 && gl_have_multitexture())
    setup_glow_unit(glow);
  else
    reset_unit1();
  return true;
}

// Draws the highlights over faces already drawn, by adding to the picture. The output is specular
// light times shine texel times 4, so light of 0.2 on a texel of 0.5 adds 0.4.
void setup_shine_pass(int shine) {
  glDisable(GL_ALPHA_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  // The faces have stored their depth already, so this second drawing only adds colour.
  glDepthMask(GL_FALSE);
  if (gl_have_multitexture()) glActiveTexture(GL_TEXTURE0);
  shine_material();
  glEnable(GL_TEXTURE_2D);
  if (shine >= 0) glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(shine));
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 4.0f);
}

// Turns blending off rather than back to alpha blending, and leaves the alpha test off. A caller
// with more base drawing to do must set both again.
void end_shine_pass() {
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
}

// A null list gives -1 for every kind, so everything is drawn untextured.
int texture_id(const texture_list* t, int index, int kind) { return t ? t->get_id(index, kind) : -1; }

// The polygon must have at least one vertex, because the strip is closed by repeating the first.
// The callers pass only polygons of three or more.
void closed_outline(const hfg_polygon& p) {
  glBegin(GL_LINE_STRIP);
  for (const hfg_polygon_vertex& v : p.verts) glVertex3f(v.point.x, v.point.y, v.point.z);
  glVertex3f(p.verts[0].point.x, p.verts[0].point.y, p.verts[0].point.z);
  glEnd();
}

void draw_bsp_boxes(const hfg_file& model, int index) {
  if (!model.draw_bsp_debug || !model.bsp_cache_valid) return;
  if (index < 0 || index >= static_cast<int>(model.bsp_cache.size())) return;
  const hfg_bsp_cache& c = model.bsp_cache[index];
  if (c.size <= 0 || !c.data) return;
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  // The smaller of the recorded size and the real length, so the renderer is not told of bytes
  // beyond the block.
  const std::size_t n = std::min(static_cast<std::size_t>(c.size), c.data->size());
  bsp_debug_render(c.data->data(), n, 0);
}

void draw_line_buffer(const vertex_buffer& b) {
  // Bound before the pointer is set, since the offset refers to the buffer bound at that moment.
  glBindBuffer(GL_ARRAY_BUFFER, b.id);
  lock_arrays(b.count);
  // The unit for texture state and the unit for coordinate arrays are separate settings, so both
  // are moved to unit 0.
  if (gl_have_multitexture()) {
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
  }
  // A line record is a bare position of 12 bytes. Normal and coordinate arrays left on from a
  // solid buffer would still be read, from that other buffer.
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, b.stride, BUFFER_OFFSET(0));
  plain_material();
  glDisable(GL_TEXTURE_2D);
  reset_unit1();
  HFG2_GL_CHECK();
  glDrawArrays(GL_LINES, 0, b.count);
  unlock_arrays();
}

}  // namespace

void set_overlay_colors(const overlay_colors& c) { g_colors = c; }
overlay_colors get_overlay_colors() { return g_colors; }

// GLEW fills its flags in glewInit, so before that has run both of these answer false.
bool gl_have_vertex_buffers() { return GLEW_VERSION_1_5 || GLEW_ARB_vertex_buffer_object; }
bool gl_have_multitexture() { return GLEW_VERSION_1_3 != 0; }

void render_model(hfg_file& model, const texture_list* textures, bool use_vbo, bool highlight) {
  if (model.get_detail_level_count() == 0) return;
  const std::vector<int> roots = detail_roots(model);
  if (roots.empty()) return;
  const vector3d c = model.autocentre;
  // The shift stays on the caller's matrix after return, so whatever is drawn next is centred too
  // unless the caller restores the matrix.
  glTranslatef(-c.x, -c.y, -c.z);
  // The subobject functions take no highlight argument and read it from the model.
  model.highlight_active = highlight;
  // A request for buffers falls back to polygons where the driver has none.
  const bool vbo = use_vbo && gl_have_vertex_buffers();
  for (int root : roots) {
    for (const draw_item& item : subobject_draw_order(model, root)) {
      HFG2_GL_CHECK();
      // Each frame is applied on its own and not on top of the previous item's, hence the push and
      // pop around every subobject.
      glPushMatrix();
      glTranslatef(item.frame.x, item.frame.y, item.frame.z);
      if (vbo)
        render_subobject_vbo(model, item.subobject, textures);
      else
        render_subobject_polygons(model, item.subobject, textures);
      draw_bsp_boxes(model, item.subobject);
      glPopMatrix();
      if (gl_have_multitexture()) glActiveTexture(GL_TEXTURE0);
    }
  }
}

void render_subobject_polygons(hfg_file& model, int index, const texture_list* textures) {
  if (!model.valid_subobject(index)) return;
  const hfg_sobj& s = model.subobjects[index];
  plain_material();
  glColor4f(1, 1, 1, 1);
  if (model.wireframe) {
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    // Almost transparent texels are dropped entirely, so they do not write depth and hide what
    // lies behind them.
    glAlphaFunc(GL_GREATER, 0.01f);
  }
  HFG2_GL_CHECK();

  // Unit 1 is set up anew for each polygon, so only the glow of the last one can still be active
  // after the loop.
  int last_glow = -1;
  for (const hfg_polygon& p : s.polygons) {
    if (p.verts.size() < 3) continue;  // no area to draw
    bool textured = false;
    GLenum primitive = GL_LINE_STRIP;
    if (!model.wireframe) {
      const int base = texture_id(textures, p.texture, texture_base);
      const int glow = texture_id(textures, p.texture, texture_glow);
      textured = setup_textures(model, base, glow);
      last_glow = textured ? glow : -1;
      primitive = GL_POLYGON;
    }
    glBegin(primitive);
    glNormal3f(p.normal.x, p.normal.y, p.normal.z);
    for (const hfg_polygon_vertex& v : p.verts) {
      if (textured) {
        if (gl_have_multitexture()) {
          glMultiTexCoord2f(GL_TEXTURE0, v.u, v.v);
          // Base and glow share one set of coordinates; unit 1 ignores them while its texturing is
          // off.
          glMultiTexCoord2f(GL_TEXTURE1, v.u, v.v);
        } else {
          glTexCoord2f(v.u, v.v);
        }
      }
      glNormal3f(v.normal.x, v.normal.y, v.normal.z);
      glVertex3f(v.point.x, v.point.y, v.point.z);
    }
    // A line strip does not close itself, so wireframe repeats the first vertex. GL_POLYGON needs
    // no such step.
    if (model.wireframe) glVertex3f(p.verts[0].point.x, p.verts[0].point.y, p.verts[0].point.z);
    glEnd();
  }
  if (last_glow >= 0) reset_unit1();
  HFG2_GL_CHECK();

  // A second loop, so that the shine is added only after every base polygon of the subobject is in
  // place.
  if (!model.wireframe && !model.solid) {
    bool started = false;
    for (const hfg_polygon& p : s.polygons) {
      if (p.verts.size() < 3) continue;
      const int shine = texture_id(textures, p.texture, texture_shine);
      if (shine < 0) continue;
      // The pass state is set once, at the first polygon with a shine texture; the later ones only
      // change the texture.
      if (!started) {
        setup_shine_pass(shine);
        started = true;
      } else {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(shine));
      }
      const bool base_loaded = texture_id(textures, p.texture, texture_base) != -1;
      glBegin(GL_POLYGON);
      glNormal3f(p.normal.x, p.normal.y, p.normal.z);
      for (const hfg_polygon_vertex& v : p.verts) {
        if (base_loaded) glTexCoord2f(v.u, v.v);
        glNormal3f(v.normal.x, v.normal.y, v.normal.z);
        glVertex3f(v.point.x, v.point.y, v.point.z);
      }
      glEnd();
    }
    if (started) end_shine_pass();
  }

  HFG2_GL_CHECK();
  // With lighting off the outline colours are used as they are, without regard to material or
  // normals.
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  set_color(g_colors.subobjects);
  if (model.highlight_active && index == model.active_subobject) {
    bsp_draw_box(s.bbox_min.x, s.bbox_min.y, s.bbox_min.z, s.bbox_max.x, s.bbox_max.y, s.bbox_max.z);
    for (const hfg_polygon& p : s.polygons)
      if (p.verts.size() >= 3) closed_outline(p);
  }
  set_color(g_colors.textures);
  // A negative index means that no texture is highlighted.
  if (model.highlighted_texture >= 0)
    for (const hfg_polygon& p : s.polygons)
      if (p.texture == model.highlighted_texture && p.verts.size() >= 3) closed_outline(p);
  // Both drawing paths leave blending and the alpha test off, so that what
  // follows (markers of any colour, shields) looks the same after either.
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
}

void render_subobject_vbo(hfg_file& model, int index, const texture_list* textures) {
  if (!model.valid_subobject(index)) return;
  const hfg_sobj& s = model.subobjects[index];
  glColor4f(1, 1, 1, 1);
  glEnable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.01f);
  HFG2_GL_CHECK();

  if (!model.wireframe) {
    // The slot number doubles as the texture index. In wireframe this whole loop is skipped and
    // the line buffers below make up the picture.
    for (std::size_t i = 0; i < s.solid_buffers.size(); ++i) {
      const vertex_buffer& b = s.solid_buffers[i];
      const int ti = static_cast<int>(i);
      const int base = texture_id(textures, ti, texture_base);
      // A slot can have a count but no GL buffer, so the id is tested as well.
      if (b.count == 0 || b.id == 0) continue;
      // A texture without a base image is skipped when the list reports it as not visible. With no
      // list at all, every slot is drawn untextured.
      if (base == -1 && textures && !textures->is_visible(ti)) continue;
      const int glow = texture_id(textures, ti, texture_glow);
      const int shine = texture_id(textures, ti, texture_shine);
      glBindBuffer(GL_ARRAY_BUFFER, b.id);
      lock_arrays(b.count);
      HFG2_GL_CHECK();
      if (gl_have_multitexture()) glClientActiveTexture(GL_TEXTURE0);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glEnableClientState(GL_NORMAL_ARRAY);
      glEnableClientState(GL_VERTEX_ARRAY);
      // One vertex is 32 bytes: position at 0, normal at 12 and texture coordinates at 24, which
      // is 3 + 3 + 2 floats of 4 bytes.
      glVertexPointer(3, GL_FLOAT, b.stride, BUFFER_OFFSET(0));
      glNormalPointer(GL_FLOAT, b.stride, BUFFER_OFFSET(12));
      glTexCoordPointer(2, GL_FLOAT, b.stride, BUFFER_OFFSET(24));
      plain_material();
      const bool textured = setup_textures(model, base, glow);
      // Has to agree with the test in setup_textures, so that unit 1 gets coordinates exactly when
      // its glow is on.
      const bool glow_on = textured && glow >= 0 && gl_have_multitexture();
      if (glow_on) {
        // Coordinate arrays are enabled per unit, so unit 1 needs its own, pointed at the same
        // bytes as that of unit 0.
        glClientActiveTexture(GL_TEXTURE1);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, b.stride, BUFFER_OFFSET(24));
        glClientActiveTexture(GL_TEXTURE0);
      }
      HFG2_GL_CHECK();
      glDrawArrays(GL_TRIANGLES, 0, b.count);
      if (glow_on) {
        reset_unit1();
        glClientActiveTexture(GL_TEXTURE1);
        // Left on, this array would keep pointing into the current buffer, and a later draw with
        // more vertices would read past its end.
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glClientActiveTexture(GL_TEXTURE0);
      }
      if (textured && !model.solid && shine >= 0) {
        setup_shine_pass(shine);
        HFG2_GL_CHECK();
        // The arrays are still set up from the base pass, so the shine repeats the same triangles.
        glDrawArrays(GL_TRIANGLES, 0, b.count);
        end_shine_pass();
        glDisable(GL_TEXTURE_2D);
        // The next buffer's blending state as at the start.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_ALPHA_TEST);
      }
      unlock_arrays();
    }
  }
  HFG2_GL_CHECK();
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  HFG2_GL_CHECK();

  const bool outline_active = model.highlight_active && index == model.active_subobject;
  // Wireframe draws the lines of every subobject in white, but the active one keeps its highlight
  // colour. Outside wireframe only the active one gets lines.
  if (outline_active || model.wireframe) {
    if (outline_active)
      set_color(g_colors.subobjects);
    else
      glColor4ub(255, 255, 255, 255);
    for (const vertex_buffer& b : s.line_buffers)
      if (b.id != 0 && b.count > 0) draw_line_buffer(b);
  }
  HFG2_GL_CHECK();
  const int ht = model.highlighted_texture;
  // The upper bound matters when no buffers have been built yet, as the slot list is then shorter
  // than the texture list.
  if (ht >= 0 && ht < static_cast<int>(s.line_buffers.size()) && s.line_buffers[ht].id != 0) {
    set_color(g_colors.textures);
    draw_line_buffer(s.line_buffers[ht]);
  }
  // Unbinding and turning the arrays off lets later code draw from ordinary memory, without its
  // pointers being taken as offsets.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  HFG2_GL_CHECK();
}

void render_shields(const hfg_file& model) {
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_LIGHTING);
  glEnable(GL_BLEND);
  // Colours are added, so the result does not depend on the order of the triangles.
  glBlendFunc(GL_ONE, GL_ONE);
  // Shows the inner side of the far shield wall as well as the outer side of the near one.
  glDisable(GL_CULL_FACE);
  // With depth writes on, a near triangle drawn first would hide the ones behind it.
  glDepthMask(GL_FALSE);
  shine_material();
  // The fill uses a quarter of the shield colour, so a channel of 200 becomes 50, while the
  // outline below uses it in full.
  set_color(scale_color(g_colors.shields, 0.25f));
  glBegin(GL_TRIANGLES);
  for (const hfg_shield_triangle& t : model.shield_triangles)
    for (const vector3d& c : t.corners) {
      // All three corners share the face normal, which gives each triangle flat shading.
      glNormal3f(t.face_normal.x, t.face_normal.y, t.face_normal.z);
      glVertex3f(c.x, c.y, c.z);
    }
  glEnd();
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  set_color(g_colors.shields);
  for (const hfg_shield_triangle& t : model.shield_triangles) {
    glBegin(GL_LINE_STRIP);
    for (const vector3d& c : t.corners) glVertex3f(c.x, c.y, c.z);
    glVertex3f(t.corners[0].x, t.corners[0].y, t.corners[0].z);
    glEnd();
  }
  // Depth writes must come back on: glClear obeys this mask too, so the next clear would leave the
  // old depth in place.
  glDepthMask(GL_TRUE);
}

void render_insignia(const hfg_file& model, int detail_level, const overlay_point_set& overlays,
                     unsigned emblem_texture) {
  if (model.wireframe) return;
  glColor4f(1, 1, 1, 1);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.01f);
  // Insignia faces are drawn whichever way they are wound.
  glDisable(GL_CULL_FACE);
  HFG2_GL_CHECK();
  if (gl_have_multitexture()) glActiveTexture(GL_TEXTURE0);
  // Without an emblem (none uploaded yet) the faces are drawn untextured.
  const bool textured = !model.solid && emblem_texture != 0;
  if (!textured) {
    glDisable(GL_TEXTURE_2D);
  } else {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, emblem_texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
  }
  for (const hfg_insig& in : model.insignia) {
    // Only the insignia made for the detail level being shown are drawn.
    if (in.lod != detail_level) continue;
    for (const hfg_insig_face& f : in.faces) {
      glBegin(GL_POLYGON);
      for (int k = 0; k < 3; ++k) {
        if (textured) glTexCoord2f(f.u[k], f.v[k]);
        // Face points are stored relative to the insignia's offset.
        const vector3d p = f.point[k] + in.offset;
        glVertex3f(p.x, p.y, p.z);
      }
      glEnd();
      HFG2_GL_CHECK();
    }
  }
  // The overlay is recognised by its shape alone: one list with a single point and one with four
  // corners. It is drawn as a square carrying the emblem.
  if (overlays.lists.size() == 2 && overlays.lists[0].size() == 1 && overlays.lists[1].size() == 4) {
    // The coordinates go round the emblem's edge, so the four points must also be listed in order
    // round the square.
    static const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glBegin(GL_POLYGON);
    for (int k = 0; k < 4; ++k) {
      if (textured) glTexCoord2f(uv[k][0], uv[k][1]);
      // These positions are used as they stand, without adding an offset as for the stored
      // insignia.
      const vector3d& p = overlays.lists[1][k].position;
      glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
    HFG2_GL_CHECK();
  }
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_TEXTURE_2D);
}

namespace {
// Makes a new GL buffer each time and overwrites the id, so a buffer the record still named must
// be deleted first. The new one stays bound; fill_records unbinds it.
void upload_record(vertex_buffer& rec, const void* data, std::size_t bytes) {
  GLuint id = 0;
  glGenBuffers(1, &id);
  HFG2_GL_CHECK();
  glBindBuffer(GL_ARRAY_BUFFER, id);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
  HFG2_GL_CHECK();
  rec.id = id;
}

void fill_records(hfg_sobj& sobj, std::size_t slot, const texture_mesh& m) {
  vertex_buffer& solid = sobj.solid_buffers[slot];
  vertex_buffer& line = sobj.line_buffers[slot];
  // Count and stride are recorded even when nothing is uploaded, with id 0 marking that there is
  // no GL buffer. The drawing code therefore checks the id.
  solid = vertex_buffer{static_cast<int>(m.triangles.size()), 32, kSolidBufferFormat, 0};
  line = vertex_buffer{static_cast<int>(m.lines.size()), 12, kLineBufferFormat, 0};
  if (m.triangles.empty() || !gl_have_vertex_buffers()) return;
  // The strides 32 and 12 recorded above have to equal the element sizes used in these two
  // uploads.
  upload_record(solid, m.triangles.data(), m.triangles.size() * sizeof(vbo_vertex));
  upload_record(line, m.lines.data(), m.lines.size() * sizeof(vector3d));
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}
}  // namespace

void make_vertex_buffer(hfg_sobj& sobj, int texture_index) {
  if (texture_index < 0) return;
  const std::size_t slot = static_cast<std::size_t>(texture_index);
  // The lists only grow: index 3 on an empty subobject makes slots 0 to 3, of which 0 to 2 keep
  // default records with nothing to draw.
  if (sobj.solid_buffers.size() <= slot) sobj.solid_buffers.resize(slot + 1);
  if (sobj.line_buffers.size() <= slot) sobj.line_buffers.resize(slot + 1);
  fill_records(sobj, slot, build_texture_mesh(sobj, texture_index));
}

// Ids are zeroed even when they cannot be deleted, so calling this twice does no harm. The records
// and their counts stay.
void destroy_vertex_buffers(hfg_sobj& sobj) {
  const bool can_delete = gl_have_vertex_buffers();
  for (std::size_t i = 0; i < sobj.solid_buffers.size(); ++i) {
    vertex_buffer& s = sobj.solid_buffers[i];
    if (s.id != 0 && can_delete) glDeleteBuffers(1, &s.id);
    s.id = 0;
    if (i < sobj.line_buffers.size()) {
      vertex_buffer& l = sobj.line_buffers[i];
      if (l.id != 0 && can_delete) glDeleteBuffers(1, &l.id);
      l.id = 0;
    }
  }
  // Covers line slots beyond the end of the solid list, which the first loop does not reach.
  for (std::size_t i = sobj.solid_buffers.size(); i < sobj.line_buffers.size(); ++i) {
    vertex_buffer& l = sobj.line_buffers[i];
    if (l.id != 0 && can_delete) glDeleteBuffers(1, &l.id);
    l.id = 0;
  }
}

int rebuild_subobject_buffers(hfg_file& model, int index) {
  if (!model.valid_subobject(index)) return 0;
  hfg_sobj& s = model.subobjects[index];
  // Must come before the assign calls below, which would discard the ids and leave the GL buffers
  // with no way to delete them.
  destroy_vertex_buffers(s);
  const int n = model.get_texture_count();
  // One record per model texture, and one more for the polygons whose
  // texture index is outside the list: those are drawn untextured.
  s.solid_buffers.assign(n + 1, vertex_buffer());
  s.line_buffers.assign(n + 1, vertex_buffer());
  const std::vector<texture_mesh> meshes = build_all_texture_meshes(s, n);
  // With 3 textures this fills slots 0 to 3, where slot 3 takes the polygons without a valid
  // texture.
  for (int i = 0; i <= n; ++i) fill_records(s, static_cast<std::size_t>(i), meshes[i]);
  return n;
}

void context_buffers::release_buffers(hfg_file& model, int i) {
  // GL calls need the main thread and a current context, so activation comes before the work. If
  // either is not to be had, the ids are kept and nothing is deleted.
  if (!wxIsMainThread() || !activate_ || !activate_() || !model.valid_subobject(i)) return;
  destroy_vertex_buffers(model.subobjects[i]);
}

void context_buffers::rebuild_buffers(hfg_file& model, int i) {
  // Vertex buffer support is asked for only after activation. If any test fails, the existing
  // buffers and records stay untouched.
  if (!wxIsMainThread() || !activate_ || !activate_() || !gl_have_vertex_buffers()) return;
  rebuild_subobject_buffers(model, i);
}
