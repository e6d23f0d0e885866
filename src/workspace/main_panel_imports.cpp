// The main panel's commands that take data from another file, reload or
// open textures, and recalculate the moment of inertia.
#include "workspace/main_panel.h"

#include <wx/app.h>
#include <wx/choicdlg.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <memory>

#include "app/file_chooser.h"
#include "app/core/model_workers.h"
#include "editors/editor_events.h"
#include "editors/logic/model_text.h"
#include "editors/model_editor_ctrl.h"
#include "model/program_texts.h"
#include "view/gl_canvas.h"
#include "workspace/external_program.h"
#include "workspace/logic/model_imports.h"

namespace {

yes_no_question import_question() {
  return [](const std::string& text, const std::string& caption) {
    return wxMessageBox(wxGetTranslation(wxString::FromUTF8(text)), wxGetTranslation(wxString::FromUTF8(caption)),
                        wxYES_NO) == wxYES;
  };
}

}  // namespace

bool main_panel::load_model_sync(const std::string& path, hfg_file* target) {
  if (!target || closing) return false;
  // Nothing reaches the panel, the tree or the window's commands while the
  // load runs: every top-level window is off, and a close asked meanwhile
  // is held by the window until the worker has ended (busy()).
  wxWindowDisabler disabler;
  worker_options options = owner_.get_worker_options();
  // The delay of an open keeps the worker away from a model the GUI thread
  // still prepares; the target here is the caller's own.
  options.start_delay_ms = 0;
  auto channel = std::make_unique<wxAsyncProgress>(this, ID_PROGRESS_IMPORT, false);
  owner_.get_workers().start(std::make_unique<wxHFG2OpenThread>(target, path, channel.get(), false, options));
  // Every event passes, so a box the worker asks for (its warnings) is shown
  // and answered while it waits; the windows being off keeps the user out.
  while (!channel->is_finished()) {
    wxMicroSleep(250);
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
      loop->YieldFor(wxEVT_CATEGORY_ALL);
    else if (wxTheApp)
      wxTheApp->Yield(true);
  }
  const bool error = channel->has_error();
  channel.reset();  // queues the end event: status "Idle", the error box
  return !error;
}

void main_panel::after_import_command() {
  // A close asked during the load waited for it; the window may go now.
  owner_.open_finished(std::string(), true);
}

bool main_panel::can_import() const { return host && view_ && !opening_ && !closing && !owner_.get_workers().busy(); }

void main_panel::on_load_button(wxCommandEvent&) {
  if (!can_import()) return;
  file_chooser_request r;
  r.title = _("Select Import File");
  r.wildcard = wxString::FromUTF8(file_type_filter.c_str());
  r.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
  const wxString name = choose_file(r);
  if (name.empty()) return;
  // Points moved in the view and unsaved fields reach the model first.
  write_back();
  hfg_file other;
  const bool loaded = load_model_sync(std::string(name.fn_str()), &other);
  if (loaded && host) {
    bool changed = false;
    if (host->chunk_type != CHUNK_SOBJ) {
      host->load_from_model(&other);
      host->save_to_model(&model_);
      changed = true;
    } else {
      wxArrayString choices;
      choices.Add(_("All Subobjects"));
      for (const hfg_sobj& s : other.subobjects) choices.Add(wxString::FromUTF8(decode_model_text(s.name).utf8));
      const int choice = wxGetSingleChoiceIndex(_("Select Subobject for Importation"), _("Subobject Import"), choices,
                                                this, -1, -1, true, 200, 150);
      if (choice >= 0) {
        const int first = import_subobjects(model_, other, choice, import_question());
        if (first >= 0) {
          changed = true;
          if (first < model_.get_subobject_count()) {
            host->select_path({first});
            model_.active_subobject = first;
          }
          host->load_from_model(&model_);
        }
      }
    }
    if (changed) finish_model_command();
  }
  after_import_command();
}

void main_panel::import_whole_model(const std::string& path, const std::function<void(const hfg_file&)>& apply) {
  if (!can_import()) return;
  write_back();
  hfg_file other;
  if (load_model_sync(path, &other) && host) {
    apply(other);
    host->load_from_model(&model_);
    finish_model_command();
  }
  after_import_command();
}

void main_panel::import_non_subobject_data(const std::string& path) {
  import_whole_model(path, [this](const hfg_file& other) {
    replace_non_subobject_data(model_, other);
    // The other file's lists may name subobjects and paths this model lacks:
    // the check every loader runs repairs them, and says what it changed.
    collecting_warning_sink warnings;
    model_.check_references(&warnings);
    show_warnings(owner_.get_worker_options(), warnings);
  });
}

void main_panel::global_import(const std::string& path) {
  import_whole_model(path, [this](const hfg_file& other) {
    import_geometry(model_, other);
    // The view rebuilds its buffers and textures; the camera stays.
    open_file(std::string(), true);
  });
}

void main_panel::finish_model_command() {
  modified_ = true;
  wxCommandEvent e(EDITOR_DATA_CHANGED, GetId());
  on_model_edited(e);
}

void main_panel::on_reload_textures(wxCommandEvent&) {
  if (!host || !view_ || opening_ || closing) return;
  // Texture names edited in the panel are the ones searched for.
  write_back();
  view_->load_textures();
  set_gauge(0);
  view_->render();
}

void main_panel::on_open_texture_externally(wxCommandEvent&) {
  if (!host || !view_ || opening_ || closing || host->chunk_type != CHUNK_TXTR) return;
  const std::vector<int> path = host->get_selection_path();
  if (path.empty() || path[0] < 0) return;
  const int i = path[0];
  for (int kind : {0, 2, 1}) open_in_external_program(view_->get_texture_path(i, kind));
  view_->load_textures();
  set_gauge(0);
}

void main_panel::on_recalc_moi(wxCommandEvent&) {
  if (!host || opening_ || closing) return;
  if (wxMessageBox(wxGetTranslation(moi_question), wxGetTranslation(moi_caption), wxYES_NO) != wxYES) return;
  write_back();
  const std::pair<int, int> n = moi_grid_counts(model_);
  bool ok = false;
  const tolvar::matrix m = model_.calc_moment_of_inertia(n.first, n.second, &ok);
  if (ok) {
    model_.set_moment_of_inertia(m.m[0], m.m[1], m.m[2], m.m[3], m.m[4], m.m[5], m.m[6], m.m[7], m.m[8]);
    set_modified(true);
  } else {
    set_status_text(_("The moment of inertia cannot be estimated from this model's geometry"));
  }
  host->load_from_model(&model_);
}
