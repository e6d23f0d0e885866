#include "app/core/model_workers.h"

#include <chrono>
#include <utility>

#include <wx/translation.h>

#include "app/core/gui_requests.h"
#include "app/core/settings.h"
#include "model/result_messages.h"

#include "pof/bsp_builder.h"

namespace {

// How many warnings one box lists; the rest are counted.
const std::size_t max_warnings_shown = 30;

int export_pof(hfg_file& model, const std::string& path, AsyncProgress* progress, bool* compile_error,
               warning_sink* warnings) {
  // The flag is process-wide; this save's answer is what it says after this
  // save alone.
  bsp_compile_error = false;
  int code = model.HBXSaveToPOF(path, progress, warnings);
  if (compile_error) *compile_error = bsp_compile_error;
  return code;
}

model_converters make_default_converters() {
  model_converters c;
  c.load_hbx = [](hfg_file& m, const std::string& p, AsyncProgress* pr, warning_sink* w) {
    return m.load_hbx(p, pr, w);
  };
  c.save_hbx = [](hfg_file& m, const std::string& p, AsyncProgress* pr) { return m.save_hbx(p, pr); };
  c.load_pof = [](hfg_file& m, const std::string& p, AsyncProgress* pr, warning_sink* w) {
    return m.load_pof(p, pr, w);
  };
  c.save_pof = [](hfg_file& m, const std::string& p, AsyncProgress* pr, bool* err, warning_sink* w) {
    return export_pof(m, p, pr, err, w);
  };
  c.load_cob = [](hfg_file& m, const std::string& p, AsyncProgress* pr, float s, bool f, warning_sink* w) {
    return m.load_cob(p, pr, s, f, w);
  };
  c.save_cob = [](hfg_file& m, const std::string& p, AsyncProgress* pr, float s) { return m.save_cob(p, pr, s); };
  c.load_dae = [](hfg_file& m, const std::string& p, AsyncProgress* pr, bool x, bool y, bool z, bool f,
                  warning_sink* w) {
    return m.load_dae(p, pr, x, y, z, w, f);
  };
  c.save_dae = [](hfg_file& m, const std::string& p, AsyncProgress* pr, int h, int ph) {
    return m.save_dae(p, pr, h, ph);
  };
  return c;
}

const model_converters& converters_of(const worker_options& o) {
  return o.converters ? *o.converters : default_converters();
}

void show_box(const worker_options& o, const wxString& caption, const wxString& text) {
  if (o.requests) o.requests->show_message(caption, text);
}

void show_unsupported(const worker_options& o) {
  show_box(o, wxGetTranslation("Error"), wxGetTranslation(unsupported_format_message));
}

void record_failure(AsyncProgress& progress, int code, const std::string& message) {
  progress.set_error_code(code);
  progress.set_error();
  progress.set_message(message);
}

}  // namespace

// One box for everything a converter or a model check reported, after it has run.
void show_warnings(const worker_options& o, const collecting_warning_sink& sink) {
  std::vector<std::string> items = sink.items();
  // The sink's own closing count is folded into the box's.
  const std::size_t left_out = sink.left_out();
  if (left_out > 0 && !items.empty()) items.pop_back();
  if (items.empty()) return;
  std::string text;
  for (std::size_t i = 0; i < items.size() && i < max_warnings_shown; ++i) {
    if (i) text += '\n';
    text += items[i];
  }
  const std::size_t more = (items.size() > max_warnings_shown ? items.size() - max_warnings_shown : 0) + left_out;
  if (more > 0)
    text += "\n... and " + std::to_string(more) + " more";
  show_box(o, wxGetTranslation("Message"), wxString::FromUTF8(text));
}

const model_converters& default_converters() {
  static const model_converters c = make_default_converters();
  return c;
}

void run_open(hfg_file& model, const std::string& path, AsyncProgress& progress, const worker_options& options) {
  model_format f = format_for_open(path);
  if (f == model_format::none) {
    show_unsupported(options);
    return;
  }
  const model_converters& c = converters_of(options);
  conversion_options o = read_conversion_options();
  collecting_warning_sink warnings;
  int code = 0;
  switch (f) {
    case model_format::hbx: code = c.load_hbx(model, path, &progress, &warnings); break;
    case model_format::pof: code = c.load_pof(model, path, &progress, &warnings); break;
    case model_format::cob:
    case model_format::scn:
      code = c.load_cob(model, path, &progress, static_cast<float>(o.cob_scale), o.use_geometry_filter, &warnings);
      break;
    case model_format::dae:
      code = c.load_dae(model, path, &progress, o.mirror_x, o.mirror_y, o.mirror_z, o.use_geometry_filter, &warnings);
      break;
    case model_format::none: break;
  }
  if (code != 0) {
    record_failure(progress, code, open_result_message(f, code));
    // Whatever a failed reader left behind is not a model the user can
    // trust or should save over the file.
    model.reset();
  }
  show_warnings(options, warnings);
}

void run_save(hfg_file& model, const std::string& path, AsyncProgress& progress, const worker_options& options) {
  model_format f = format_for_save(path);
  if (f == model_format::none) {
    show_unsupported(options);
    return;
  }
  const model_converters& c = converters_of(options);
  conversion_options o = read_conversion_options();
  // Whoever reads the process-wide flag after this save sees this save's
  // answer, whatever the format: only a POF save can raise it again.
  bsp_compile_error = false;
  collecting_warning_sink warnings;
  int code = 0;
  bool compile_error = false;
  switch (f) {
    case model_format::hbx: code = c.save_hbx(model, path, &progress); break;
    case model_format::pof: code = c.save_pof(model, path, &progress, &compile_error, &warnings); break;
    case model_format::cob: code = c.save_cob(model, path, &progress, static_cast<float>(o.cob_scale)); break;
    case model_format::dae:
      code = c.save_dae(model, path, &progress, o.export_helpers, o.export_properties_as_helpers);
      break;
    case model_format::scn:
    case model_format::none: break;
  }
  if (compile_error) progress.set_flag();
  if (code != 0) record_failure(progress, code, save_result_message(f, code));
  // What the file leaves out, or why it could not be written, in one box.
  show_warnings(options, warnings);
}

model_worker::model_worker(hfg_file* m, std::string p, AsyncProgress* pr, bool owns, worker_options o)
    : wxThread(wxTHREAD_JOINABLE), model(m), progress(pr), path(std::move(p)), owns_progress(owns),
      options(o) {}

model_worker::~model_worker() = default;

void model_worker::request_stop() {
  std::lock_guard<std::mutex> lock(stop_mutex_);
  stop_ = true;
  stop_cv_.notify_all();
}

bool model_worker::wait_start_delay() {
  std::unique_lock<std::mutex> lock(stop_mutex_);
  stop_cv_.wait_for(lock, std::chrono::milliseconds(options.start_delay_ms > 0 ? options.start_delay_ms : 0),
                    [&] { return stop_; });
  return !stop_;
}

void model_worker::release_channel() {
  AsyncProgress* channel = progress;
  progress = nullptr;
  // The last touch of a channel this worker does not own: its owner may
  // destroy it as soon as it reads finished.
  const bool owned = owns_progress;
  if (channel) channel->finish();
  // The worker is done with the model before its end event goes out, so a
  // handler of that event never sees it still running; joining it then only
  // waits for the thread to return.
  running_.store(false, std::memory_order_release);
  if (channel && owned) delete channel;  // posts the end event
}

void model_worker::OnExit() { release_channel(); }

void model_worker::abandon() {
  if (progress) {
    progress->set_error_code(-1);
    progress->set_error();
    progress->set_message("Could not start a worker thread");
  }
  release_channel();
}

wxHFG2OpenThread::wxHFG2OpenThread(hfg_file* m, std::string p, AsyncProgress* pr, bool owns, worker_options o)
    : model_worker(m, std::move(p), pr, owns, o) {}

wxThread::ExitCode wxHFG2OpenThread::Entry() {
  if (wait_start_delay() && model && progress) run_open(*model, path, *progress, options);
  // OnExit finishes the channel, once: a channel this worker does not own
  // may be destroyed by its poller the moment it reads finished.
  return 0;
}

wxHFG2SaveThread::wxHFG2SaveThread(hfg_file* m, std::string p, AsyncProgress* pr, worker_options o)
    : model_worker(m, std::move(p), pr, true, o) {}

wxThread::ExitCode wxHFG2SaveThread::Entry() {
  if (wait_start_delay() && model && progress) run_save(*model, path, *progress, options);
  return 0;
}

worker_set::~worker_set() { wait_all(); }

bool worker_set::start(std::unique_ptr<model_worker> worker) {
  if (!worker) return false;
  if (worker->Create() != wxTHREAD_NO_ERROR || worker->Run() != wxTHREAD_NO_ERROR) {
    worker->abandon();
    return false;
  }
  workers_.push_back(std::move(worker));
  return true;
}

bool worker_set::busy() const {
  for (const auto& w : workers_)
    if (w->is_running()) return true;
  return false;
}

void worker_set::reap() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (!(*it)->is_running()) {
      (*it)->Wait(wxTHREAD_WAIT_BLOCK);
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

void worker_set::wait_all() {
  for (auto& w : workers_) w->Wait(wxTHREAD_WAIT_BLOCK);
  workers_.clear();
}

void worker_set::stop_all() {
  for (auto& w : workers_) w->request_stop();
}
