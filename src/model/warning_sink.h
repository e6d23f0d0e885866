// Where readers and model operations report what they repaired or dropped
// (a parent index out of range, a polygon the filter could not split). The
// library never shows a window: the program collects the warnings and shows
// them once on the GUI thread after the operation.
#pragma once

#include <mutex>
#include <string>
#include <vector>

class warning_sink {
 public:
  virtual ~warning_sink() = default;
  virtual void warn(const std::string& text) = 0;
};

// Keeps every warning in order; safe to fill from a worker thread.
class collecting_warning_sink : public warning_sink {
 public:
  void warn(const std::string& text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back(text);
  }
  std::vector<std::string> items() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> items_;
};
