// The program's one OpenGL window: shows the edited model with its textures,
// the overlay points of the chunk panel being edited, shields, insignia and
// the grid, owns the camera and the texture table, and turns mouse input
// into camera moves, point drags and picks. Draws on demand only.
#pragma once

#include "view/gl_headers.h"

#include <wx/glcanvas.h>

#include <memory>
#include <string>
#include <vector>

#include "model/records.h"
#include "model/vector3d.h"
#include "view/logic/geo_sphere.h"
#include "view/logic/navigation.h"
#include "view/logic/overlay.h"
#include "view/model_render.h"
#include "view/texture_list.h"
#include "view/view_owner.h"

class hfg_file;

// Sent (with the view's window id) when a double click picked an overlay
// point; travels up the parent windows to the main panel.
wxDECLARE_EVENT(POINT_PICKED, wxCommandEvent);

class wxGL_HBXCanvas : public wxGLCanvas {
 public:
  // Chunk types the view tests (the workspace's numbering).
  static const int chunk_header = 1;
  static const int chunk_txtr = 5;
  static const int chunk_sobj = 6;
  static const int chunk_shld = 19;
  static const int chunk_insg = 20;

  wxGL_HBXCanvas(wxWindow* parent, view_owner* panel, int id, const wxPoint& position, const wxSize& size,
                 hfg_file* model, const int* attributes);
  ~wxGL_HBXCanvas() override;

  void init_gl();
  void reload(bool reset_view);
  void render();
  void load_textures();
  void reset_view();
  void set_rotation(const vector3d& r);
  void set_position(const vector3d& t);
  void set_overlay_points(const overlay_point_set& set);
  void show_opengl_info();
  std::string get_texture_path(int index, int kind) const;
  // The same, under the name the workspace uses.
  std::string get_texture_file_name(int index, int kind) const { return get_texture_path(index, kind); }
  bool Destroy() override;

  virtual void on_mouse(wxMouseEvent& event);
  virtual void on_size(wxSizeEvent& event);
  void on_paint(wxPaintEvent& event);
  void on_left_double_click(wxMouseEvent& event);

  // The window point as a ray through the last frame's matrices; false when
  // there is no GL context to ask.
  bool mouse_ray(int x, int y, vector3d* origin, vector3d* direction);
  void pick_point(vector3d origin, vector3d direction);
  void draw_point_overlays();
  void draw_grid(const vector3d& A, const vector3d& B, const vector3d& p);

  // The archive search used for textures (the VP archives by default; null:
  // folders only). Not owned.
  void set_archive_finder(texture_archive_finder* f) { archive_finder = f; }
  // Makes the view's context current; false when it cannot be.
  bool make_current();

  // Test and tool support: when set, the next frame's back buffer is read
  // into captured_pixels (RGBA rows bottom-up) before the swap.
  bool capture_frame = false;
  std::vector<unsigned char> captured_pixels;
  int captured_width = 0, captured_height = 0;
  int frames_drawn = 0;

  wxString gl_vendor, gl_renderer, gl_version;
  float light_ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
  float light_diffuse[4] = {0.9f, 0.9f, 0.9f, 1.0f};
  overlay_point_set overlays;
  int selected_list = -1, selected_item = -1;
  int chunk_type = chunk_header;
  bool use_vbo = false;
  vertex_buffer sphere_buffer;
  hfg_file* model;
  int last_mouse_x = 0, last_mouse_y = 0;
  texture_list textures;
  bool disabled = true;
  bool rendering = false;
  view_owner* panel;
  int movement_plane = 0;
  bool allow_x = true, allow_y = true, allow_z = true;
  int perspective = 1;
  bool grid = false;
  vector3d translation{0, 0, 0};
  vector3d rotation{0, 0, 0};

 private:
  wxGLContext* context = nullptr;
  // The model's buffer observer once GL is up: its buffers live in this
  // canvas's context and nowhere else. Dropped with the context.
  std::shared_ptr<context_buffers> buffers;
  bool gl_ready = false;
  bool glew_ok = false;
  geo_sphere marker_sphere;   // the immediate-mode markers
  geo_sphere upload_sphere;   // the one uploaded into sphere_buffer
  vp_texture_finder vp_archives;
  texture_archive_finder* archive_finder = &vp_archives;

  wxDECLARE_EVENT_TABLE();
};
