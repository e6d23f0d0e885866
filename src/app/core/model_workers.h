// The open and save workers: each open or save of a model file runs on a
// thread of its own, picks the converter by the file name's extension,
// reads the settings the converter needs, runs it with the progress
// channel, records the outcome in the channel and marks it finished.
//
// The window learns the outcome only from the channel's events. While a
// worker runs, the GUI must leave its model alone; worker_set tells
// whether one runs and joins them, so that no worker outlives the window,
// the channel target or the relay it reports to.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/thread.h>

#include "model/async_progress.h"
#include "model/hfg_file.h"
#include "model/warning_sink.h"

class gui_request_relay;

// The loaders and savers the workers call. default_converters() holds the
// real ones; tests replace single entries.
struct model_converters {
  std::function<int(hfg_file&, const std::string&, AsyncProgress*, warning_sink*)> load_hbx;
  std::function<int(hfg_file&, const std::string&, AsyncProgress*, warning_sink*)> load_pof;
  std::function<int(hfg_file&, const std::string&, AsyncProgress*, float scale, bool use_filter, warning_sink*)>
      load_cob;
  std::function<int(hfg_file&, const std::string&, AsyncProgress*, bool mx, bool my, bool mz, bool use_filter,
                    warning_sink*)>
      load_dae;
  std::function<int(hfg_file&, const std::string&, AsyncProgress*)> save_hbx;
  // compile_error: whether the BSP compiler flagged a subobject in this save.
  std::function<int(hfg_file&, const std::string&, AsyncProgress*, bool* compile_error, warning_sink*)> save_pof;
  std::function<int(hfg_file&, const std::string&, AsyncProgress*, float scale)> save_cob;
  std::function<int(hfg_file&, const std::string&, AsyncProgress*, int helpers, int properties_as_helpers)>
      save_dae;
};
const model_converters& default_converters();

gui_request_relay* application_request_relay();

struct worker_options {
  // Where message boxes go (by default the main window's relay); null: no
  // boxes are shown.
  gui_request_relay* requests = application_request_relay();
  // Null: default_converters().
  const model_converters* converters = nullptr;
  // The wait before the work starts, so that the GUI thread finishes what
  // follows the start of an open before the model is touched.
  int start_delay_ms = 1000;
};

// One box, through the options' relay, listing what `sink` collected (the
// first few, then how many more); nothing when it is empty. On the GUI
// thread the box is shown at once.
void show_warnings(const worker_options& options, const collecting_warning_sink& sink);

// The synchronous bodies of the workers, without the start delay and
// without finish: the model, the file and the channel as the workers use
// them.
void run_open(hfg_file& model, const std::string& path, AsyncProgress& progress, const worker_options& options);
void run_save(hfg_file& model, const std::string& path, AsyncProgress& progress, const worker_options& options);

// A joinable worker thread. It destroys its channel at the end when it owns
// it (which posts the end event), after marking it finished.
class model_worker : public wxThread {
 public:
  ~model_worker() override;

  // True from construction until the thread has released its channel.
  bool is_running() const { return running_.load(std::memory_order_acquire); }
  // Cuts the start delay short; a worker stopped before its converter began
  // finishes its channel without touching the model or the file.
  void request_stop();

  // Records that the thread could not be started and releases the channel
  // as the thread would have.
  void abandon();

 protected:
  model_worker(hfg_file* model, std::string path, AsyncProgress* progress, bool owns_progress,
               worker_options options);
  // False when stopped during the delay.
  bool wait_start_delay();
  void OnExit() override;

  hfg_file* model;
  AsyncProgress* progress;
  std::string path;
  bool owns_progress;
  worker_options options;

 private:
  void release_channel();

  std::atomic<bool> running_{true};
  std::mutex stop_mutex_;
  std::condition_variable stop_cv_;
  bool stop_ = false;
};

// Reads a model file into `model` (which the caller has emptied). A failed
// open leaves the model empty.
class wxHFG2OpenThread : public model_worker {
 public:
  wxHFG2OpenThread(hfg_file* model, std::string path, AsyncProgress* progress, bool owns_progress,
                   worker_options options = worker_options());

 protected:
  ExitCode Entry() override;
};

// Writes `model` to a file; always owns its channel. A failed save leaves
// the model and the old file as they were.
class wxHFG2SaveThread : public model_worker {
 public:
  wxHFG2SaveThread(hfg_file* model, std::string path, AsyncProgress* progress,
                   worker_options options = worker_options());

 protected:
  ExitCode Entry() override;
};

// The workers of one window. Use from the GUI thread.
class worker_set {
 public:
  worker_set() = default;
  worker_set(const worker_set&) = delete;
  worker_set& operator=(const worker_set&) = delete;
  // Joins every worker (see wait_all).
  ~worker_set();

  // Creates and runs the thread. When it cannot be started the channel
  // still ends (with an error) and false is returned.
  bool start(std::unique_ptr<model_worker> worker);
  // True while any worker has not yet released its channel: model commands
  // stay disabled and a close waits until then.
  bool busy() const;
  // Joins and deletes the workers that have ended; call from the handler of
  // a channel's end event.
  void reap();
  // Joins every worker. Close the request relay first, so that no worker is
  // left waiting for a message box that nobody will show.
  void wait_all();
  // request_stop for every worker (their start delays end at once).
  void stop_all();

 private:
  std::vector<std::unique_ptr<model_worker>> workers_;
};
