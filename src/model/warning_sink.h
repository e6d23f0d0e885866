// Where readers and model operations report what they repaired or dropped
// (a parent index out of range, a polygon the filter could not split). The
// library never shows a window: the program collects the warnings and shows
// them once on the GUI thread after the operation.
//
// A damaged file can produce a warning per byte, and a library that loops
// on bad input can produce them without end: every sink that keeps warnings
// keeps a bounded number and counts the rest.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class warning_sink {
 public:
  virtual ~warning_sink() = default;
  virtual void warn(const std::string& text) = 0;
};

// The line that closes a list of warnings of which `left_out` were not kept.
inline std::string warnings_left_out_line(std::size_t left_out, const std::string& what = "warnings") {
  return "... and " + std::to_string(left_out) + " more " + what + ".";
}

// Keeps the first `limit` warnings in order and counts the rest; items()
// then ends with the line that says how many were left out. Safe to fill
// from a worker thread.
class collecting_warning_sink : public warning_sink {
 public:
  static constexpr std::size_t default_limit = 1000;
  explicit collecting_warning_sink(std::size_t limit = default_limit) : limit_(limit) {}

  void warn(const std::string& text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (items_.size() < limit_)
      items_.push_back(text);
    else
      ++left_out_;
  }
  std::vector<std::string> items() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out = items_;
    if (left_out_ > 0) out.push_back(warnings_left_out_line(left_out_));
    return out;
  }
  // How many warnings were counted but not kept.
  std::size_t left_out() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return left_out_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> items_;
  std::size_t limit_;
  std::size_t left_out_ = 0;
};

// Passes the first `limit` warnings on to `target` and counts the rest;
// finish() (also run by the destructor) then passes on one line with that
// count, "... and N more <what>.", so that a badly damaged file gives the
// user one readable list rather than thousands of lines.
class capped_warning_sink : public warning_sink {
 public:
  capped_warning_sink(warning_sink* target, std::size_t limit, std::string what = "warnings")
      : target_(target), limit_(limit), what_(std::move(what)) {}
  ~capped_warning_sink() override { finish(); }
  capped_warning_sink(const capped_warning_sink&) = delete;
  capped_warning_sink& operator=(const capped_warning_sink&) = delete;

  void warn(const std::string& text) override {
    if (!target_) return;
    if (shown_ < limit_) {
      target_->warn(text);
      ++shown_;
    } else {
      ++left_out_;
    }
  }
  void finish() {
    if (target_ && left_out_ > 0) target_->warn(warnings_left_out_line(left_out_, what_));
    left_out_ = 0;
  }

 private:
  warning_sink* target_;
  std::size_t limit_;
  std::string what_;
  std::size_t shown_ = 0;
  std::size_t left_out_ = 0;
};
