// The progress and result channel every long operation reports through.
// Operations only announce stages (set_total, then step per stage, then a
// final increment + notify); the worker that ran them records the outcome
// (error flag, code, message) and calls finish.
#pragma once

#include <string>

class AsyncProgress {
 public:
  virtual ~AsyncProgress() = default;

  virtual void set_total(int n) = 0;
  virtual int get_total() = 0;
  virtual float get_percent() = 0;
  virtual void set_done(int n) = 0;
  virtual int get_done() = 0;
  virtual void increment() = 0;
  virtual void set_flag() = 0;
  virtual bool get_flag() = 0;
  virtual void notify() = 0;
  virtual void set_error() = 0;
  virtual bool has_error() = 0;
  virtual void set_message(const std::string& text) = 0;
  virtual std::string get_message() = 0;
  virtual void set_error_code(int code) = 0;
  virtual int get_error_code() = 0;
  virtual bool is_finished() = 0;
  virtual void finish() = 0;

  void step(const std::string& text) {
    increment();
    set_message(text);
    notify();
  }
};

// A channel that keeps its state and publishes nowhere: for synchronous
// callers, tools and tests. notify() calls on_notify, which a test may hook.
class basic_progress : public AsyncProgress {
 public:
  void set_total(int n) override { total_ = n; }
  int get_total() override { return total_; }
  float get_percent() override { return total_ == 0 ? 0.0f : 100.0f * done_ / total_; }
  void set_done(int n) override { done_ = n; }
  int get_done() override { return done_; }
  void increment() override { ++done_; }
  void set_flag() override { flag_ = true; }
  bool get_flag() override { return flag_; }
  void notify() override { on_notify(); }
  void set_error() override { error_ = true; }
  bool has_error() override { return error_; }
  void set_message(const std::string& text) override { message_ = text; }
  std::string get_message() override { return message_; }
  void set_error_code(int code) override { code_ = code; }
  int get_error_code() override { return code_; }
  bool is_finished() override { return finished_; }
  void finish() override { finished_ = true; }

 protected:
  virtual void on_notify() {}

 private:
  int total_ = 0, done_ = 0, code_ = 0;
  bool flag_ = false, error_ = false, finished_ = false;
  std::string message_;
};
