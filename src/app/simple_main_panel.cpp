/*
 * Hosts the GL view and owns the model it draws, and loads files into that model on a worker.
 * open_file disables the view, empties the model and starts the worker; progress events then come
 * back to this panel and drive the dialog, status text and gauge. The end event enables the view
 * again and reports to the host. opening_ guards the model while the worker fills it, and closing_
 * silences late events once Destroy has begun. init_canvas_gl must have its turn before the view
 * can draw.
 */
#include "app/simple_main_panel.h"

#include <memory>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include "app/model_workers.h"
#include "editors/editor_events.h"
#include "view/gl_canvas.h"

namespace {

const int view_window_id = 6057;

// Field 0 takes status texts, field 1 the gauge.
void divide_status_bar(wxStatusBar* bar) {
  // -1 takes the width that is left: about 580 of an 800 pixel bar.
  const int widths[3] = {-1, 160, 60};
  bar->SetFieldsCount(3, widths);
}

void place_gauge(wxStatusBar* bar, wxGauge* gauge) {
  wxRect r;
  // Leaves 2 pixels free on each side: a field of 160 x 20 gives a gauge of 156 x 16.
  if (bar->GetFieldRect(1, r)) gauge->SetSize(r.Deflate(2));
}

}  // namespace

simple_main_panel::simple_main_panel(wxWindow* parent, main_panel_host& host)
    : wxPanel(parent, wxID_ANY), host_(host) {
  // The last 0 ends the list; the one before it is the value of WX_GL_LEVEL.
  const int attributes[] = {WX_GL_RGBA, WX_GL_DOUBLEBUFFER, WX_GL_DEPTH_SIZE, 24, WX_GL_LEVEL, 0, 0};
  view_ = new wxGL_HBXCanvas(this, this, view_window_id, wxPoint(0, 0), wxSize(10, 10), &model_, attributes);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(view_, 1, wxEXPAND);
  SetSizer(sizer);

  if (wxStatusBar* bar = host_.get_status_bar()) {
    divide_status_bar(bar);
    // A child of the status bar, not of this panel, so Destroy has to remove it.
    gauge_ = new wxGauge(bar, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
    place_gauge(bar, gauge_);
    // Bound with this panel as the handler: the toolkit drops the binding
    // when the panel goes away.
    bar->Bind(wxEVT_SIZE, &simple_main_panel::on_status_bar_size, this);
    bar->SetStatusText(_("Idle"), 0);
  }

  // The start event is bound for opening only, so loading textures never brings up the dialog.
  Bind(PROGRESS_START, &simple_main_panel::on_progress_start, this, ID_PROGRESS_OPEN);
  Bind(PROGRESS_UPDATE, &simple_main_panel::on_progress_update, this, ID_PROGRESS_OPEN);
  Bind(PROGRESS_UPDATE, &simple_main_panel::on_progress_update, this, ID_PROGRESS_TEXTURES);
  Bind(PROGRESS_END, &simple_main_panel::on_open_end, this, ID_PROGRESS_OPEN);
  Bind(PROGRESS_END, &simple_main_panel::on_textures_end, this, ID_PROGRESS_TEXTURES);
  Bind(EDITOR_DATA_CHANGED, &simple_main_panel::on_data_changed, this);
}

// For a panel deleted without Destroy: the dialog has no parent window that would remove it.
simple_main_panel::~simple_main_panel() { close_open_dialog(); }

bool simple_main_panel::Destroy() {
  // Set first, so that progress events still in the queue find their handlers returning at once.
  closing_ = true;
  close_open_dialog();
  if (view_) {
    // Disabled before the model is emptied beneath it.
    view_->disabled = true;
    model_.reset();
    view_->Destroy();
    view_ = nullptr;
  }
  if (gauge_) {
    gauge_->Destroy();
    gauge_ = nullptr;
  }
  return wxPanel::Destroy();
}

void simple_main_panel::init_canvas_gl() {
  if (!view_) return;
  // Right after the frame's Show the window may not be on the screen yet,
  // and no GL context can be made current before it is: then the view's
  // first paint does it.
  if (view_->IsShownOnScreen()) {
    view_->init_gl();
    return;
  }
  gl_pending_ = true;
  view_->Bind(wxEVT_PAINT, &simple_main_panel::on_first_paint, this);
}

void simple_main_panel::on_first_paint(wxPaintEvent& e) {
  // Lets the view's own paint handler run as well.
  e.Skip();
  if (!gl_pending_ || !view_ || !view_->IsShownOnScreen()) return;
  // Cleared before init_gl, so a paint arriving meanwhile does not start it again.
  gl_pending_ = false;
  view_->Unbind(wxEVT_PAINT, &simple_main_panel::on_first_paint, this);
  view_->init_gl();
}

void simple_main_panel::open_file(const std::string& name, bool no_dialog) {
  if (closing_ || !view_) return;
  show_dialog_ = !no_dialog;
  // An empty name loads nothing: the view just shows what the model holds.
  if (name.empty()) {
    if (opening_) return;  // the open's end brings the view up to date
    view_->disabled = false;
    view_->reload(false);
    view_->render();
    return;
  }
  // Relative names would now resolve against another folder: the window
  // hands over absolute ones.
  const wxString folder = wxFileName(wxString(name.c_str(), *wxConvFileName)).GetPath();
  if (!folder.empty()) wxSetWorkingDirectory(folder);
  // The view must not read the model from here until on_open_end, as the worker fills it on
  // another thread.
  view_->disabled = true;
  opening_ = true;
  opening_name_ = name;
  auto* channel = new wxAsyncProgress(this, ID_PROGRESS_OPEN, false);
  model_.reset();
  host_.get_workers().start(
      std::make_unique<wxHFG2OpenThread>(&model_, name, channel, true, host_.get_worker_options()));
}

void simple_main_panel::reset_model() {
  // While a file is opening the model belongs to the worker.
  if (!view_ || opening_) return;
  model_.reset();
  modified_ = false;
  view_->reload(true);
  view_->render();
}

void simple_main_panel::set_gauge(int value) {
  // Clamped to the gauge's range: -5 shows as 0 and 120 as 100. Without a status bar there is no
  // gauge.
  if (gauge_) gauge_->SetValue(value < 0 ? 0 : value > 100 ? 100 : value);
}

AsyncProgress* simple_main_panel::make_texture_progress() {
  // The view yields itself while it loads; the channel must not.
  return new wxAsyncProgress(this, ID_PROGRESS_TEXTURES, false);
}

void simple_main_panel::close_open_dialog() {
  if (!open_dialog_) return;
  open_dialog_->Destroy();
  open_dialog_ = nullptr;
}

void simple_main_panel::on_progress_start(wxAsyncProgressStartEvt&) {
  if (closing_ || !show_dialog_ || open_dialog_) return;
  open_dialog_ = new wxProgressDialog(_("Opening File"), wxString(), 100, nullptr, wxPD_APP_MODAL | wxPD_AUTO_HIDE);
}

void simple_main_panel::on_progress_update(wxAsyncProgressUpdateEvt& e) {
  if (closing_) return;
  const int value = e.gauge_value();
  const wxString text = wxString::FromUTF8(e.message.c_str());
  if (wxStatusBar* bar = host_.get_status_bar()) bar->SetStatusText(text, 0);
  set_gauge(value);
  // Texture progress shares this handler but must not move the dialog of an open.
  if (open_dialog_ && e.GetId() == ID_PROGRESS_OPEN) open_dialog_->Update(value, text);
}

void simple_main_panel::on_open_end(wxAsyncProgressEndEvt& e) {
  if (closing_) return;
  // Closed before the error box, since the dialog is application-modal.
  close_open_dialog();
  host_.get_workers().reap();
  if (wxStatusBar* bar = host_.get_status_bar()) bar->SetStatusText(_("Idle"), 0);
  set_gauge(0);
  // The box runs an event loop while opening_ is still set, so reset_model does nothing until it
  // is dismissed.
  if (e.error)
    wxMessageBox(wxString::FromUTF8(e.message.c_str()), _("Error Opening File"), wxOK | wxICON_ERROR | wxCENTRE,
                 wxGetTopLevelParent(this));
  opening_ = false;
  if (!e.error) modified_ = false;
  if (view_) {
    view_->disabled = false;
    view_->reload(true);
    view_->render();
  }
  // Copied and cleared before the call, so the host may start another open from open_finished.
  const std::string name = opening_name_;
  opening_name_.clear();
  host_.open_finished(name, !e.error);
}

void simple_main_panel::on_textures_end(wxAsyncProgressEndEvt& e) {
  if (closing_) return;
  if (wxStatusBar* bar = host_.get_status_bar()) bar->SetStatusText(_("Idle"), 0);
  set_gauge(0);
  if (e.error)
    wxMessageBox(wxString::FromUTF8(e.message.c_str()), _("Error Loading Textures"), wxOK | wxICON_ERROR | wxCENTRE,
                 wxGetTopLevelParent(this));
  // Textures may finish while a file is opening; the view then stays disabled until on_open_end.
  if (view_ && !opening_) {
    view_->disabled = false;
    view_->render();
  }
}

void simple_main_panel::on_status_bar_size(wxSizeEvent& e) {
  // The status bar still has to lay out its own fields.
  e.Skip();
  if (gauge_ && host_.get_status_bar()) place_gauge(host_.get_status_bar(), gauge_);
}

void simple_main_panel::on_data_changed(wxCommandEvent&) {
  if (view_ && !closing_) view_->render();
}
