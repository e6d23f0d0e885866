// Message boxes that a worker thread needs, shown by the GUI thread. A
// worker never creates a window: it queues a request and waits until the
// GUI thread has shown the box and the user has closed it.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

// Shows one modal box; runs on the GUI thread and returns once it is
// closed. The program shows a real message box; tests record the request.
class message_presenter {
 public:
  virtual ~message_presenter() = default;
  virtual void show_message(const wxString& caption, const wxString& text) = 0;
};

// Carries requests from workers to a presenter on the GUI thread.
//
// Requests are queued as events of the thread category, so they are
// delivered by the main loop and by every yield or polling loop that lets
// thread events through; a loop that waits for a worker (the synchronous
// load of a model for an import) must do so, or the worker and the loop
// wait for each other.
class gui_request_relay : public wxEvtHandler {
 public:
  explicit gui_request_relay(message_presenter* presenter = nullptr);
  ~gui_request_relay() override;

  void set_presenter(message_presenter* presenter);

  // Shows the box through the presenter and returns when it was closed. On
  // the GUI thread the presenter is called at once; on any other thread the
  // request is queued and the caller waits until the GUI thread has handled
  // it. Once the relay is closed it returns at once; without a presenter
  // nothing is shown.
  void show_message(const wxString& caption, const wxString& text);

  // Shows nothing more and releases every worker waiting for a box; called
  // before the window that shows the boxes goes away.
  void close();
  bool is_closed() const;

  struct request;

 private:
  void on_request(wxEvent& e);
  void finish(const std::shared_ptr<request>& r);

  mutable std::mutex mutex_;
  std::condition_variable answered_;
  message_presenter* presenter_;  // GUI thread only
  bool closed_ = false;
  std::vector<std::shared_ptr<request>> waiting_;
};

// The relay of the program's main window, used by workers whose options
// name none. Set it at start-up and clear it before the relay goes away.
void set_application_request_relay(gui_request_relay* relay);
gui_request_relay* application_request_relay();
