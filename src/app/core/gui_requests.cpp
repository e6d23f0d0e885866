/*
 * Hands a message box from a worker to the GUI thread and blocks the worker until it is answered.
 * show_message puts a shared request in waiting_ and queues an event; on_request shows the box and
 * finish wakes the worker. close() marks the waiting requests done, so their workers return
 * without an answer.
 */
#include "app/core/gui_requests.h"

#include <algorithm>
#include <atomic>

#include <wx/thread.h>

struct gui_request_relay::request {
  wxString caption;
  wxString text;
  bool done = false;  // guarded by the relay's mutex
};

namespace {

std::atomic<gui_request_relay*> application_relay{nullptr};

wxDEFINE_EVENT(GUI_REQUEST, wxEvent);

class request_event : public wxEvent {
 public:
  explicit request_event(std::shared_ptr<gui_request_relay::request> r)
      : wxEvent(0, GUI_REQUEST), req(std::move(r)) {}
  // Copies share one request, so done set through a copy is seen by the waiting worker.
  wxEvent* Clone() const override { return new request_event(*this); }
  wxEventCategory GetEventCategory() const override { return wxEVT_CATEGORY_THREAD; }
  std::shared_ptr<gui_request_relay::request> req;
};

}  // namespace

gui_request_relay::gui_request_relay(message_presenter* presenter) : presenter_(presenter) {
  Bind(GUI_REQUEST, &gui_request_relay::on_request, this);
}

gui_request_relay::~gui_request_relay() { close(); }

void gui_request_relay::set_presenter(message_presenter* presenter) { presenter_ = presenter; }

void gui_request_relay::show_message(const wxString& caption, const wxString& text) {
  // The GUI thread must not wait here, because it is the one that would have to handle the
  // request.
  if (wxThread::IsMain()) {
    if (!is_closed() && presenter_) presenter_->show_message(caption, text);
    return;
  }
  auto r = std::make_shared<request>();
  // Deep copies: the strings cross to the GUI thread.
  r->caption = wxString(caption.wc_str());
  r->text = wxString(text.wc_str());
  std::unique_lock<std::mutex> lock(mutex_);
  // Checked under the same lock as the push, so a request is either refused here or found by
  // close() in waiting_.
  if (closed_) return;
  waiting_.push_back(r);
  wxQueueEvent(this, new request_event(r));
  // Waiting releases the mutex, which on_request needs. All requests share this condition
  // variable, so each worker checks its own done flag.
  answered_.wait(lock, [&] { return r->done; });
}

void gui_request_relay::on_request(wxEvent& e) {
  std::shared_ptr<request> r = static_cast<request_event&>(e).req;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (r->done) return;  // released by close() already
  }
  // The mutex is not held while the box is open, so close() and other workers can still take it.
  if (!is_closed() && presenter_) presenter_->show_message(r->caption, r->text);
  finish(r);
}

void gui_request_relay::finish(const std::shared_ptr<request>& r) {
  std::lock_guard<std::mutex> lock(mutex_);
  r->done = true;
  // Finds nothing if close() emptied the list while the box was open.
  waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), r), waiting_.end());
  answered_.notify_all();
}

void gui_request_relay::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  for (auto& r : waiting_) r->done = true;
  waiting_.clear();
  answered_.notify_all();
}

bool gui_request_relay::is_closed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_;
}

void set_application_request_relay(gui_request_relay* relay) { application_relay.store(relay); }
gui_request_relay* application_request_relay() { return application_relay.load(); }
