/*
 * Draws the model into an OpenGL window on demand and turns mouse input into camera moves, point
 * edits and picks. init_gl has to succeed first; unless an open is running, it goes on to reload,
 * which applies the settings and loads textures. render then builds a frame from the camera,
 * selection and overlay set kept in the canvas, and mouse_ray reads the matrices that frame left
 * behind. The disabled flag turns away frames, resizes and mouse input, which matters because
 * texture loading runs the event loop midway. Destroy releases the GL objects while their context
 * still exists.
 */
#include "view/gl_canvas.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <cmath>

#include "model/hfg_file.h"
#include "view/gl_check.h"
#include "view/logic/camera.h"
#include "view/logic/grid.h"
#include "view/model_render.h"
#include "view/overlay_render.h"

wxDEFINE_EVENT(POINT_PICKED, wxCommandEvent);

// A left double click is listed twice, and wxWidgets tries the entries in order. on_mouse gets it
// first, and on_left_double_click runs only if on_mouse called Skip, so the skip result of
// handle_mouse decides whether a double click can pick a point.
wxBEGIN_EVENT_TABLE(wxGL_HBXCanvas, wxGLCanvas)
  EVT_PAINT(wxGL_HBXCanvas::on_paint)
  EVT_SIZE(wxGL_HBXCanvas::on_size)
  EVT_LEFT_DOWN(wxGL_HBXCanvas::on_mouse)
  EVT_LEFT_UP(wxGL_HBXCanvas::on_mouse)
  EVT_MIDDLE_DOWN(wxGL_HBXCanvas::on_mouse)
  EVT_MIDDLE_UP(wxGL_HBXCanvas::on_mouse)
  EVT_RIGHT_DOWN(wxGL_HBXCanvas::on_mouse)
  EVT_RIGHT_UP(wxGL_HBXCanvas::on_mouse)
  EVT_MOTION(wxGL_HBXCanvas::on_mouse)
  EVT_LEFT_DCLICK(wxGL_HBXCanvas::on_mouse)
  EVT_MIDDLE_DCLICK(wxGL_HBXCanvas::on_mouse)
  EVT_RIGHT_DCLICK(wxGL_HBXCanvas::on_mouse)
  EVT_LEAVE_WINDOW(wxGL_HBXCanvas::on_mouse)
  EVT_ENTER_WINDOW(wxGL_HBXCanvas::on_mouse)
  EVT_MOUSEWHEEL(wxGL_HBXCanvas::on_mouse)
  EVT_LEFT_DCLICK(wxGL_HBXCanvas::on_left_double_click)
wxEND_EVENT_TABLE()

namespace {

// Forwards a texture load's progress to the owner's channel and lets the
// event loop draw and deliver thread events meanwhile, but no user input:
// no command can reach the model or the view while textures load.
class texture_progress : public AsyncProgress {
 public:
  // Takes ownership of inner, which may be null; progress is then kept in local_ and the
  // destructor shows the error itself.
  explicit texture_progress(AsyncProgress* inner) : inner_(inner) {}
  ~texture_progress() override {
    // The error state and text are copied out before inner_ is deleted. The message box is
    // deferred with CallAfter, so its lambda holds its own copy of the text and touches nothing of
    // this object.
    bool failed = inner_ ? inner_->has_error() : local_.has_error();
    std::string text = inner_ ? inner_->get_message() : local_.get_message();
    delete inner_;  // the owner's channel reports the end itself
    if (!inner_ && failed && wxTheApp) {
      wxString t = wxString::FromUTF8(text.c_str());
      wxTheApp->CallAfter([t] { wxMessageBox(t, _("Error Loading Textures"), wxOK | wxCENTRE); });
    }
  }
  void set_total(int n) override { target().set_total(n); }
  int get_total() override { return target().get_total(); }
  float get_percent() override { return target().get_percent(); }
  void set_done(int n) override { target().set_done(n); }
  int get_done() override { return target().get_done(); }
  void increment() override { target().increment(); }
  void set_flag() override { target().set_flag(); }
  bool get_flag() override { return target().get_flag(); }
  void notify() override {
    target().notify();
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // The IsYielding test prevents a nested yield when a handler run by this one reports progress
    // again. Events outside the two listed categories, such as mouse and keyboard input, wait
    // until later.
    if (loop && !loop->IsYielding()) loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_THREAD);
  }
  void set_error() override { target().set_error(); }
  bool has_error() override { return target().has_error(); }
  void set_message(const std::string& t) override { target().set_message(t); }
  std::string get_message() override { return target().get_message(); }
  void set_error_code(int c) override { target().set_error_code(c); }
  int get_error_code() override { return target().get_error_code(); }
  bool is_finished() override { return target().is_finished(); }
  void finish() override { target().finish(); }

 private:
  AsyncProgress& target() { return inner_ ? *inner_ : local_; }
  AsyncProgress* inner_;
  basic_progress local_;
};

// Turns a stored texture folder into an absolute path. A path starting with "<appdir>" is passed
// on unresolved, and an empty one stays empty instead of becoming the current directory. DirName
// treats the last part as a folder too, so on Unix "/a/../b" becomes "/b/".
std::string normalise_texture_path(const std::string& stored) {
  if (stored.compare(0, 8, "<appdir>") == 0) return stored;
  if (stored.empty()) return stored;
  wxFileName f = wxFileName::DirName(wxString::FromUTF8(stored.c_str()));
  f.Normalize(wxPATH_NORM_ENV_VARS | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
  return std::string(f.GetFullPath().utf8_str());
}

}  // namespace

wxGL_HBXCanvas::wxGL_HBXCanvas(wxWindow* parent, view_owner* owner, int id, const wxPoint& position,
                               const wxSize& size, hfg_file* m, const int* attributes)
    : wxGLCanvas(parent, id, attributes, position, size, 0, _("GLCanvas")), model(m), panel(owner) {
  context = new wxGLContext(this);
  buffers = std::make_shared<context_buffers>([this] { return make_current(); });
}

wxGL_HBXCanvas::~wxGL_HBXCanvas() {
  // The callback inside buffers uses context through make_current, so buffers is dropped before
  // the context is deleted. After Destroy this reset has nothing left to do.
  buffers.reset();
  delete context;
}

// A context can only be made current on a window that is really on screen, so a hidden canvas
// gives false and callers give up without issuing GL calls.
bool wxGL_HBXCanvas::make_current() {
  if (!context || !IsShownOnScreen()) return false;
  return SetCurrent(*context);
}

// May be called again: if the window is not yet shown nothing has changed, and glew_ok keeps a
// successful glewInit from being repeated. glewInit itself needs the current context obtained just
// before it.
void wxGL_HBXCanvas::init_gl() {
  if (!make_current()) return;
  if (!glew_ok) {
    glewExperimental = GL_TRUE;
    GLenum e = glewInit();
    glew_ok = (e == GLEW_OK);
    glGetError();  // glewInit may leave an enum error behind on some drivers
  }
  gl_ready = true;
  if (model) model->set_buffer_observer(buffers);
  auto text = [](GLenum which) {
    const GLubyte* s = glGetString(which);
    // glGetString can return null, which must not reach FromUTF8.
    return s ? wxString::FromUTF8(reinterpret_cast<const char*>(s)) : wxString();
  };
  gl_vendor = text(GL_VENDOR);
  gl_renderer = text(GL_RENDERER);
  gl_version = text(GL_VERSION);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glShadeModel(GL_SMOOTH);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_NORMALIZE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  if (GLEW_VERSION_1_4) glEnable(GL_COLOR_SUM);
  const wxSize s = GetClientSize();
  glViewport(0, 0, s.GetWidth(), s.GetHeight());
  HFG2_GL_CHECK();
  // While an open of the edited model runs, its end enables and reloads the view.
  if (panel && panel->open_in_progress()) return;
  // The flag starts out true and reload returns at once while it is set, so it has to be cleared
  // first.
  disabled = false;
  reload(true);
}

// Brings the view in line with the settings and the model. With reset false the camera stays where
// it is. disabled is held for the whole run, since load_textures yields to the event loop, and
// each exit after that point clears it again. No frame is drawn here.
void wxGL_HBXCanvas::reload(bool reset) {
  if (disabled || !gl_ready || !model) return;
  disabled = true;  // frames run on this thread only, so none is in progress
  if (!make_current()) {
    disabled = false;
    return;
  }
  use_vbo = panel && panel->settings().use_vertex_buffer_objects() == 1;
  if (panel) {
    view_settings& s = panel->settings();
    overlay_colors c;
    c.subobjects = s.subobject_overlay_color();
    c.textures = s.texture_overlay_color();
    c.shields = s.shield_overlay_color();
    set_overlay_colors(c);
  }
  model->set_use_vertex_buffers(use_vbo);
  if (model->get_subobject_count() > 0) {
    if (reset) reset_view();
    load_textures();
  }
  if (upload_sphere.level_count() == 0) upload_sphere.build(3);
  if (gl_have_vertex_buffers()) {
    // The old buffer is deleted before its replacement is made, otherwise each reload would leave
    // one behind in the context.
    delete_vertex_buffer(sphere_buffer);
    sphere_buffer = geo_sphere_make_vertex_buffer(upload_sphere, 3);
  }
  disabled = false;
}

// The loading() test matters because the loader yields: an event handled meanwhile could call this
// again while the table is half filled.
void wxGL_HBXCanvas::load_textures() {
  if (!model || !gl_ready || textures.loading() || !make_current()) return;
  std::vector<std::string> paths;
  if (panel)
    for (const std::string& p : panel->settings().texture_paths()) paths.push_back(normalise_texture_path(p));
  AsyncProgress* inner = nullptr;
  if (panel) {
    panel->clear_show_dialog();
    inner = panel->make_texture_progress();
  }
  // The earlier value is restored rather than false. Called from reload the flag is already true
  // and must stay so until reload ends; called directly on an enabled view it goes from false to
  // true and back.
  const bool was_disabled = disabled;
  disabled = true;  // paint events arrive while the loader yields
  textures.load(model, paths, std::string(wxGetCwd().utf8_str()), new texture_progress(inner), archive_finder);
  disabled = was_disabled;
}

// The camera is reset even when the context cannot be made current; only the viewport needs GL.
// Without a model the radius counts as 0.
void wxGL_HBXCanvas::reset_view() {
  translation = reset_translation(model ? model->get_max_radius() : 0.0f);
  rotation = reset_rotation();
  if (!make_current()) return;
  const wxSize s = GetClientSize();
  glViewport(0, 0, s.GetWidth(), s.GetHeight());
}

// The new rotation is stored even if render declines to draw, so it shows in the next frame that
// is drawn. set_position works the same way.
void wxGL_HBXCanvas::set_rotation(const vector3d& r) {
  rotation = r;
  render();
}

void wxGL_HBXCanvas::set_position(const vector3d& t) {
  translation = t;
  render();
}

// Copies the set without drawing, and leaves selected_list and selected_item alone. They may no
// longer fit the new lists, which is why render checks them before indexing for the grid.
void wxGL_HBXCanvas::set_overlay_points(const overlay_point_set& set) { overlays = set; }

std::string wxGL_HBXCanvas::get_texture_path(int index, int kind) const { return textures.get_path(index, kind); }

void wxGL_HBXCanvas::show_opengl_info() {
  wxString info = wxString::Format(_("OpenGL Version is \"%s\"\nVendor is \"%s\"\nRenderer is \"%s\""), gl_version,
                                   gl_vendor, gl_renderer);
  wxMessageBox(info + _("\n\nThis information has been copied to the clipboard for your convenience"),
               _("OpenGL Info"), wxOK | wxCENTRE);
  if (wxTheClipboard->Open()) {
    // The clipboard takes ownership of the data object, so it is not deleted here.
    wxTheClipboard->SetData(new wxTextDataObject(info));
    wxTheClipboard->Close();
  }
}

bool wxGL_HBXCanvas::Destroy() {
  // Set first so that a late paint or mouse event finds the view closed. If the context cannot be
  // made current, no GL object can be deleted and only the texture table is emptied.
  disabled = true;
  if (gl_ready && make_current()) {
    textures.release_all();
    // The buffers live in this context; they cannot outlive it.
    if (model) model->release_all_buffers();
    delete_vertex_buffer(sphere_buffer);
  } else {
    textures.slots.clear();
    textures.names.clear();
  }
  buffers.reset();
  gl_ready = false;
  return wxGLCanvas::Destroy();
}

void wxGL_HBXCanvas::on_size(wxSizeEvent& event) {
  if (disabled) return;
  if (!make_current()) return;
  // render recomputes the aspect ratio for each frame but never sets the viewport, so it has to be
  // updated before drawing.
  glViewport(0, 0, event.GetSize().GetWidth(), event.GetSize().GetHeight());
  render();
}

void wxGL_HBXCanvas::on_paint(wxPaintEvent& event) {
  wxPaintDC dc(this);  // the toolkit needs the paint validated
  event.Skip();
  render();
}

void wxGL_HBXCanvas::render() {
  if (disabled || !gl_ready || !model) return;
  if (!make_current()) return;
  rendering = true;
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const wxSize size = GetSize();
  // A window of height 0 would divide by zero; the projection then stays the identity. An 800 by
  // 400 window gives a = 2.
  if (size.GetHeight() != 0) {
    const float a = static_cast<float>(size.GetWidth()) / static_cast<float>(size.GetHeight());
    if (perspective) {
      gluPerspective(75, a, 1, 250000);
    } else {
      // Moving along the depth axis does not change the size of things in an orthographic view, so
      // the box itself is worked out from the translation.
      const ortho_box b = ortho_bounds(translation, a);
      glOrtho(b.left, b.right, b.bottom, b.top, b.near_plane, b.far_plane);
    }
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  HFG2_GL_CHECK();

  if (model->get_subobject_count() > 0) {
    const float R = model->get_max_radius();
    const vector3d c = model->autocentre;
    glTranslatef(translation.x, translation.y, translation.z);
    glTranslatef(c.x, c.y, c.z);
    glEnable(GL_LIGHTING);
    const GLfloat specular[4] = {1, 1, 1, 1};
    const GLfloat position[4] = {0, R + 350, R + 350, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, light_ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light_diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    // GL transforms a light position by the modelview matrix current at this call. Set after the
    // translations but before the rotations, the light follows the model's position yet does not
    // turn with it. With R = 50 it sits at (0, 400, 400) from the centre.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
    glRotatef(rotation.x, 1, 0, 0);
    glRotatef(rotation.y, 0, 1, 0);
    glRotatef(rotation.z, 0, 0, 1);

    model->highlighted_texture = chunk_type == chunk_txtr ? selected_item : -1;
    // A detail level outside the model's range leaves active_subobject as it was.
    if (overlays.detail_level >= 0 && overlays.detail_level < model->get_detail_level_count())
      model->active_subobject = model->header.detail_levels[overlays.detail_level];
    render_model(*model, &textures, use_vbo, chunk_type == chunk_sobj);
    // Applied inside the rotated frame, this makes everything drawn from here on turn about c: a
    // point at c lands on the pivot, at translation + c. mouse_ray later reads the modelview
    // matrix, so this shift is part of its rays too.
    glTranslatef(-c.x, -c.y, -c.z);
    if (chunk_type == chunk_shld) render_shields(*model);
    if (chunk_type == chunk_insg) render_insignia(*model, overlays.detail_level, overlays, textures.emblem_id());
    glDisable(GL_TEXTURE_2D);
    draw_point_overlays();
    glDisable(GL_LIGHTING);
    if (grid) {
      vector3d p = c;
      if (valid_overlay_selection(overlays, selected_list, selected_item))
        p = overlay_world_position(*model, overlays.lists[selected_list][selected_item]);
      vector3d lo = model->header.bbox_min, hi = model->header.bbox_max;
      // Negating x swaps the order of the two ends, so the corners are sorted again below. With
      // c.x = 0, a box from -10 to 30 becomes 10 and -30, giving A.x = -30 and B.x = 10.
      lo.x = -lo.x;
      hi.x = -hi.x;
      lo += c;
      hi += c;
      const vector3d A{std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::min(lo.z, hi.z)};
      const vector3d B{std::max(lo.x, hi.x), std::max(lo.y, hi.y), std::max(lo.z, hi.z)};
      draw_grid(A, B, p);
    }
  }
  HFG2_GL_CHECK();
  // Read before SwapBuffers, because the back buffer's contents are undefined afterwards. The flag
  // is cleared so that one request captures one frame. Each pixel takes 4 bytes, so 640 by 480
  // needs 1,228,800.
  if (capture_frame) {
    capture_frame = false;
    const wxSize cs = GetClientSize();
    captured_width = cs.GetWidth();
    captured_height = cs.GetHeight();
    captured_pixels.assign(static_cast<size_t>(captured_width) * captured_height * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, captured_width, captured_height, GL_RGBA, GL_UNSIGNED_BYTE, captured_pixels.data());
  }
  SwapBuffers();
  ++frames_drawn;
  rendering = false;
}

void wxGL_HBXCanvas::draw_point_overlays() {
  ::draw_point_overlays(*model, overlays, selected_list, selected_item, marker_sphere, sphere_buffer);
}

void wxGL_HBXCanvas::draw_grid(const vector3d& A, const vector3d& B, const vector3d& p) {
  draw_grid_segments(grid_lines(A, B, p, movement_plane));
}

// Unprojects the point at depth 0 (near plane) and depth 1 (far plane) and returns the unit
// direction between them. Window y counts down while GL counts up, hence h - y: in a window 600
// high, y = 100 becomes 500.
bool wxGL_HBXCanvas::mouse_ray(int x, int y, vector3d* origin, vector3d* direction) {
  if (!gl_ready || !make_current()) return false;
  GLdouble mv[16], pr[16];
  GLint vp[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  glGetIntegerv(GL_VIEWPORT, vp);
  const int h = GetClientSize().GetHeight();
  GLdouble nx, ny, nz, fx, fy, fz;
  if (gluUnProject(x, h - y, 0, mv, pr, vp, &nx, &ny, &nz) != GL_TRUE) return false;
  if (gluUnProject(x, h - y, 1, mv, pr, vp, &fx, &fy, &fz) != GL_TRUE) return false;
  *origin = make_vector(static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz));
  const vector3d d = make_vector(static_cast<float>(fx - nx), static_cast<float>(fy - ny), static_cast<float>(fz - nz));
  // Written as a negated comparison so that a NaN length is refused as well as zero. *origin has
  // already been overwritten by then, so callers must not use it when the result is false.
  if (!(magnitude(d) > 0)) return false;
  *direction = normalize(d);
  return true;
}

void wxGL_HBXCanvas::on_mouse(wxMouseEvent& event) {
  // While disabled an open may be filling the model on its worker, or the
  // texture loader owns it: input neither reads nor moves anything then,
  // not even the undo state a released button records.
  if (!model || disabled) {
    event.Skip();
    return;
  }
  mouse_input in;
  const wxEventType t = event.GetEventType();
  if (t == wxEVT_MOTION)
    in.kind = mouse_input::motion;
  else if (event.ButtonDClick())
    in.kind = mouse_input::double_click;
  else if (event.ButtonDown())
    in.kind = mouse_input::button_down;
  else if (event.ButtonUp())
    in.kind = mouse_input::button_up;
  else if (t == wxEVT_MOUSEWHEEL)
    in.kind = mouse_input::wheel;
  else if (t == wxEVT_LEAVE_WINDOW)
    in.kind = mouse_input::leave;
  else if (t == wxEVT_ENTER_WINDOW)
    in.kind = mouse_input::enter;
  in.x = event.GetX();
  in.y = event.GetY();
  in.left = event.LeftIsDown();
  in.middle = event.MiddleIsDown();
  in.right = event.RightIsDown();
  // 0 stands for the left button and also for events without a button, such as motion, so it means
  // something only together with in.kind.
  in.button = event.GetButton() == wxMOUSE_BTN_MIDDLE ? 1 : event.GetButton() == wxMOUSE_BTN_RIGHT ? 2 : 0;
  in.ctrl = event.ControlDown();
  in.shift = event.ShiftDown();
  in.alt = event.AltDown();
  in.wheel_rotation = event.GetWheelRotation();
  in.wheel_delta = event.GetWheelDelta();

  // handle_mouse works on copies of the camera and the last mouse position, which are written back
  // below. The overlays go in by pointer, so changes to them take effect directly, while changes
  // to the selection, plane or axis fields of st would be lost.
  navigation_state st;
  st.translation = translation;
  st.rotation = rotation;
  st.last_mouse_x = last_mouse_x;
  st.last_mouse_y = last_mouse_y;
  st.overlays = &overlays;
  st.selected_list = selected_list;
  st.selected_item = selected_item;
  st.movement_plane = movement_plane;
  st.allow_x = allow_x;
  st.allow_y = allow_y;
  st.allow_z = allow_z;
  view_chunk_host* host = panel ? panel->current_host() : nullptr;
  mouse_result r = handle_mouse(in, st, *model, host,
                                [this](int x, int y, vector3d* o, vector3d* d) { return mouse_ray(x, y, o, d); });
  translation = st.translation;
  rotation = st.rotation;
  last_mouse_x = st.last_mouse_x;
  last_mouse_y = st.last_mouse_y;
  if (r.render) render();
  if (r.skip) event.Skip();
}

void wxGL_HBXCanvas::on_left_double_click(wxMouseEvent& event) {
  if (disabled) return;
  vector3d origin, direction;
  if (!mouse_ray(event.GetX(), event.GetY(), &origin, &direction)) return;
  pick_point(origin, direction);
}

// Selects the overlay point hit by the ray; a miss keeps the old selection and sends nothing.
void wxGL_HBXCanvas::pick_point(vector3d origin, vector3d direction) {
  if (!model || overlays.lists.empty()) return;
  int list = -1, item = -1;
  if (!pick_overlay_point(overlays, *model, origin, direction, &list, &item)) return;
  // The selection is stored before the event goes out, so handlers already see the new point.
  // ProcessEvent runs them before it returns, and the render after it therefore shows whatever
  // they changed.
  selected_list = list;
  selected_item = item;
  wxCommandEvent picked(POINT_PICKED, GetId());
  picked.SetEventObject(this);
  GetEventHandler()->ProcessEvent(picked);
  render();
}
