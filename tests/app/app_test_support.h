// Helpers for the headless tests of the application core: a handler that
// records the progress events it receives, a presenter that records the
// message boxes asked for, and a pump that delivers queued events on the
// test (GUI) thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/event.h>
#include <wx/fileconf.h>
#include <wx/mstream.h>

#include "app/core/gui_requests.h"
#include "app/core/progress_channel.h"
#include "support/temp_dir.h"

struct progress_record {
  enum kind_t { start, update, end };
  kind_t kind = start;
  int id = 0;
  float percent = 0;
  int total = 0, done = 0;
  std::string message;
  bool error = false;
  int error_code = 0;
  bool flag = false;
};

class recording_handler : public wxEvtHandler {
 public:
  recording_handler() {
    Bind(PROGRESS_START, [this](wxAsyncProgressStartEvt& e) {
      progress_record r;
      r.kind = progress_record::start;
      r.id = e.GetId();
      records.push_back(r);
    });
    Bind(PROGRESS_UPDATE, [this](wxAsyncProgressUpdateEvt& e) {
      progress_record r;
      r.kind = progress_record::update;
      r.id = e.GetId();
      r.percent = e.percent;
      r.total = e.total;
      r.done = e.done;
      r.message = e.get_message();
      records.push_back(r);
    });
    Bind(PROGRESS_END, [this](wxAsyncProgressEndEvt& e) {
      progress_record r;
      r.kind = progress_record::end;
      r.id = e.GetId();
      r.message = e.get_message();
      r.error = e.error;
      r.error_code = e.error_code;
      r.flag = e.flag;
      records.push_back(r);
      if (on_end) on_end(r);
    });
  }
  bool ended() const { return !records.empty() && records.back().kind == progress_record::end; }
  const progress_record& last() const { return records.back(); }

  std::vector<progress_record> records;
  std::function<void(const progress_record&)> on_end;
};

struct shown_box {
  std::string caption, text;
};

class recording_presenter : public message_presenter {
 public:
  void show_message(const wxString& caption, const wxString& text) override {
    boxes.push_back({caption.utf8_str().data(), text.utf8_str().data()});
  }
  std::vector<shown_box> boxes;
};

// Delivers queued events until pred holds or the time is up; true when it held.
inline bool pump_until(const std::function<bool()>& pred,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    wxMilliSleep(1);
  }
}

inline void pump() { wxAppConsole::GetInstance()->ProcessPendingEvents(); }

// Every key of a settings file, as "/group/key" -> value, read back through
// the toolkit's own parser.
inline std::map<std::string, std::string> keys_of(const std::string& path) {
  std::vector<std::uint8_t> bytes = read_bytes(path);
  wxMemoryInputStream in(bytes.data(), bytes.size());
  wxFileConfig config(in, wxConvAuto());
  std::map<std::string, std::string> out;
  std::function<void(const wxString&)> walk = [&](const wxString& g) {
    config.SetPath(g);
    wxString name;
    long cookie = 0;
    for (bool more = config.GetFirstEntry(name, cookie); more; more = config.GetNextEntry(name, cookie))
      out[(config.GetPath() + "/" + name).utf8_str().data()] = config.Read(name, "").utf8_str().data();
    std::vector<wxString> groups;
    for (bool more = config.GetFirstGroup(name, cookie); more; more = config.GetNextGroup(name, cookie))
      groups.push_back(name);
    wxString here = config.GetPath();
    for (const wxString& sub : groups) {
      walk(here + "/" + sub);
      config.SetPath(here);
    }
  };
  walk("/");
  return out;
}

