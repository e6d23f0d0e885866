#include "app/core/progress_channel.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/thread.h>

// Allocated in this order: start, end, update.
wxDEFINE_EVENT(PROGRESS_START, wxAsyncProgressStartEvt);
wxDEFINE_EVENT(PROGRESS_END, wxAsyncProgressEndEvt);
wxDEFINE_EVENT(PROGRESS_UPDATE, wxAsyncProgressUpdateEvt);

int percent_to_gauge(double percent) {
  // Converting a value outside the int range (or not a number) to int is
  // undefined; such a value counts as 0, as a fresh channel's 0 / 0 does.
  if (!(percent > static_cast<double>(INT_MIN) - 1.0 && percent < static_cast<double>(INT_MAX) + 1.0)) return 0;
  int value = static_cast<int>(percent);
  return value < 0 ? 0 : value > 100 ? 100 : value;
}

wxAsyncProgressStartEvt::wxAsyncProgressStartEvt(int id) : wxEvent(id, PROGRESS_START) { m_propagationLevel = wxEVENT_PROPAGATE_MAX; }
wxAsyncProgressUpdateEvt::wxAsyncProgressUpdateEvt(int id) : wxEvent(id, PROGRESS_UPDATE) { m_propagationLevel = wxEVENT_PROPAGATE_MAX; }
wxAsyncProgressEndEvt::wxAsyncProgressEndEvt(int id) : wxEvent(id, PROGRESS_END) { m_propagationLevel = wxEVENT_PROPAGATE_MAX; }

wxAsyncProgress::wxAsyncProgress(wxEvtHandler* target, int id, bool yield)
    : target_(target), id_(id), yield_(yield) {
  if (target_) wxQueueEvent(target_, new wxAsyncProgressStartEvt(id_));
}

wxAsyncProgress::~wxAsyncProgress() {
  if (!target_) return;
  auto* e = new wxAsyncProgressEndEvt(id_);
  e->error_code = get_error_code();
  e->error = has_error();
  e->set_message(get_message());
  e->flag = get_flag();
  wxQueueEvent(target_, e);
}

float wxAsyncProgress::get_percent() {
  double done = static_cast<std::uint32_t>(get_done());
  double total = static_cast<std::uint32_t>(get_total());
  return static_cast<float>(done / total * 100.0);
}

void wxAsyncProgress::notify() {
  auto* e = new wxAsyncProgressUpdateEvt(id_);
  e->percent = get_percent();
  e->total = get_total();
  e->done = get_done();
  e->set_message(get_message());
  if (target_) wxQueueEvent(target_, e);
  else delete e;
  if (!yield_ || !wxThread::IsMain()) return;
  // Only repaints and thread events (these reports among them): a click
  // handled in the middle of an operation could start another one on the
  // same data.
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
    if (!loop->IsYielding()) loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_THREAD);
  } else if (wxAppConsole* app = wxAppConsole::GetInstance()) {
    // No loop runs yet (start-up, tests): deliver what is queued directly.
    app->ProcessPendingEvents();
  }
}
