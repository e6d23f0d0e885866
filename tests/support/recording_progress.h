// A progress channel that records every call, for checking the stage texts
// and counts an operation announces.
#pragma once

#include <string>
#include <vector>

#include "model/async_progress.h"

class recording_progress : public basic_progress {
 public:
  std::vector<std::string> steps;  // the message at each notify
 protected:
  void on_notify() override { steps.push_back(get_message()); }
};
