// Field controls under a display: construction, values shown and read back,
// the commit events they send and the ones they must not send.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include "editors/editor_events.h"
#include "editors/primitive_ctrl.h"
#include "editors/suggest_ctrl.h"
#include "support/editor_frame_test.h"
#include "support/event_recorder.h"
#include "support/gui_harness.h"

namespace {

class ControlsTest : public editor_frame_test {};

TEST_F(ControlsTest, every_final_class_builds_with_its_zero_text) {
  auto* v = new vector_ctrl(parent, 0, 0, 200, 40, "v");
  EXPECT_EQ(get_widget_text(*v->widget), "0.000000:0.000000:0.000000");
  new vector_disp(parent, 0, 0, 200, 40, "");
  new normal_ctrl(parent, 0, 0, 200, 40, "n");
  new float_ctrl(parent, 0, 0, 200, 40, "f");
  new float_disp(parent, 0, 0, 200, 40, "f");
  new int_ctrl(parent, 0, 0, 200, 40, "i");
  new string_ctrl(parent, 0, 0, 200, 40, "s");
  new string_disp(parent, 0, 0, 200, 40, "s");
  new multi_string_ctrl(parent, 0, 0, 200, 40, "m");
  new matrix_ctrl(parent, 0, 0, 200, 80, "M");
  new suggest_ctrl<std::string, string_ctrl>(parent, 0, 0, 200, 40, "S", {"A", "", "B"}, 0);
  new suggest_ctrl<std::string, multi_string_ctrl>(parent, 0, 0, 200, 40, "S", {"A\n"}, 1);
  EXPECT_TRUE(log->entries.empty()) << log->text();
}

}  // namespace
