// The window side of the progress channel: an AsyncProgress whose reports
// become events queued for an event handler on the GUI thread. One start
// event when the channel is made, one update event per notify, one end
// event when it is destroyed; the end event is always a channel's last.
#pragma once

#include <atomic>
#include <string>

#include <wx/event.h>

#include "model/async_progress.h"

// Channel ids: the id of every event of a channel.
enum {
  ID_PROGRESS_OPEN = 6069,      // open of the edited model (the worker owns the channel)
  ID_PROGRESS_SAVE = 6070,      // save (the worker owns the channel)
  ID_PROGRESS_TEXTURES = 6071,  // texture loading on the GUI thread (yields)
  ID_PROGRESS_IMPORT = 6072,    // second model for an import (the creator polls and destroys it)
};

// A percentage as a gauge position 0..100: truncated toward zero; not a
// number or outside the int range counts as 0; then clamped to 0..100.
// Every gauge goes through it.
int percent_to_gauge(double percent);

// Events of the base toolkit (no windows needed) that travel up the window
// chain like command events. They belong to the thread category, so that a yield that
// lets through only repaints and thread events still delivers them.
class wxAsyncProgressStartEvt : public wxEvent {
 public:
  explicit wxAsyncProgressStartEvt(int id = 0);
  wxAsyncProgressStartEvt(const wxAsyncProgressStartEvt&) = default;
  wxEvent* Clone() const override { return new wxAsyncProgressStartEvt(*this); }
  wxEventCategory GetEventCategory() const override { return wxEVT_CATEGORY_THREAD; }
};

class wxAsyncProgressUpdateEvt : public wxEvent {
 public:
  explicit wxAsyncProgressUpdateEvt(int id = 0);
  wxAsyncProgressUpdateEvt(const wxAsyncProgressUpdateEvt&) = default;
  wxEvent* Clone() const override { return new wxAsyncProgressUpdateEvt(*this); }
  wxEventCategory GetEventCategory() const override { return wxEVT_CATEGORY_THREAD; }

  std::string get_message() const { return message; }
  void set_message(std::string text) { message = std::move(text); }
  // percent made safe for a gauge (percent_to_gauge).
  int gauge_value() const { return percent_to_gauge(percent); }

  float percent = 0;  // as the channel computed it: may be above 100 or not finite
  int total = 0;
  int done = 0;
  std::string message;  // UTF-8
};

class wxAsyncProgressEndEvt : public wxEvent {
 public:
  explicit wxAsyncProgressEndEvt(int id = 0);
  wxAsyncProgressEndEvt(const wxAsyncProgressEndEvt&) = default;
  wxEvent* Clone() const override { return new wxAsyncProgressEndEvt(*this); }
  wxEventCategory GetEventCategory() const override { return wxEVT_CATEGORY_THREAD; }

  std::string get_message() const { return message; }
  void set_message(std::string text) { message = std::move(text); }

  int error_code = 0;
  bool error = false;
  std::string message;  // UTF-8; the error text when error is set
  // The channel's spare flag. A save raises it when the BSP compiler
  // flagged a subobject during that save, and only then.
  bool flag = false;
};

wxDECLARE_EVENT(PROGRESS_START, wxAsyncProgressStartEvt);
wxDECLARE_EVENT(PROGRESS_END, wxAsyncProgressEndEvt);
wxDECLARE_EVENT(PROGRESS_UPDATE, wxAsyncProgressUpdateEvt);

class wxAsyncProgress : public AsyncProgress {
 public:
  // Queues the start event for target (nothing at all is posted when
  // target is null). Create it on the GUI thread. yield: let the GUI
  // thread handle repaints and thread events after every notify; only for
  // operations that run on the GUI thread.
  wxAsyncProgress(wxEvtHandler* target, int id, bool yield);
  // Queues the end event with the error code, flag and message.
  ~wxAsyncProgress() override;

  void set_total(int n) override { total_ = n; }
  int get_total() override { return total_; }
  // done / total * 100 with both read as unsigned 32-bit numbers: not
  // finite while total is 0, above 100 when done passed total.
  float get_percent() override;
  void set_done(int n) override { done_ = n; }
  int get_done() override { return done_; }
  void increment() override { ++done_; }
  void set_flag() override { flag_ = true; }
  bool get_flag() override { return flag_; }
  void notify() override;
  void set_error() override { error_ = true; }
  bool has_error() override { return error_; }
  void set_message(const std::string& text) override { message_ = text; }
  std::string get_message() override { return message_; }
  void set_error_code(int code) override { error_code_ = code; }
  int get_error_code() override { return error_code_; }
  // Published after everything the operation recorded: a thread that sees
  // true may then read the error flag, code and message.
  bool is_finished() override { return finished_.load(std::memory_order_acquire); }
  void finish() override { finished_.store(true, std::memory_order_release); }

  int id() const { return id_; }

 private:
  wxEvtHandler* target_;
  int id_;
  int total_ = 0;
  int done_ = 0;
  bool flag_ = false;
  bool error_ = false;
  std::string message_;
  int error_code_ = 0;
  std::atomic<bool> finished_{false};
  bool yield_;
};
