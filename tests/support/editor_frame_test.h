// A GoogleTest fixture for controls under a display: a frame (not shown
// until the test shows it) holding `parent`, a panel whose editor events are
// logged in `log`. Build the control under test on `parent`.
//
//   class my_test : public editor_frame_test {};
//   TEST_F(my_test, sends_nothing_on_set) {
//     auto* v = new vector_ctrl(parent, 0, 0, 200, 40, "v");
//     v->set_value({1, 2, 3});
//     EXPECT_EQ(log->text(), "");
//   }
#pragma once

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include <memory>

#include "support/event_recorder.h"
#include "support/gui/gui_harness.h"

class editor_frame_test : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "editor test", wxDefaultPosition, wxSize(400, 300));
    parent = new wxPanel(frame);
    log = std::make_unique<event_recorder>(*parent);
  }
  void TearDown() override {
    log.reset();
    frame->Destroy();
    gui_test::pump(10);
  }
  wxFrame* frame = nullptr;
  wxPanel* parent = nullptr;
  std::unique_ptr<event_recorder> log;
};
