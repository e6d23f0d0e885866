// The "Convergence Calculator": asks for a target point, which axes take
// part and whether only the current point is re-aimed. ShowModal gives 1 on
// OK (then `flags` and `point` hold the answer) and 0 on Cancel; the close
// box and Esc act as Cancel.
//
//   convergence_calculator dialog(frame);
//   if (dialog.ShowModal() == 1) converge_points(bank, current, dialog.point, dialog.flags);
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>

#include "editors/primitive_ctrl.h"
#include "model/vector3d.h"

enum convergence_window_id {
  ID_CONVERGE_X = 6076,
  ID_CONVERGE_Y = 6077,
  ID_CONVERGE_Z = 6078,
  ID_THIS_POINT_ONLY = 6079,
  ID_CONVERGE_OK = 6081,
  ID_CONVERGE_CANCEL = 6082,
};

class convergence_calculator : public wxDialog {
 public:
  // X, Y and Z ticked, "This Point Only" not, the target (0, 0, 0).
  explicit convergence_calculator(wxWindow* parent);

  // flags = the ticked boxes' bits (1 X, 2 Y, 4 Z, 8 this point only),
  // point = the target; ends the modal loop with 1.
  void on_ok(wxCommandEvent& event);
  // Ends the modal loop with 0.
  void on_cancel(wxCommandEvent& event);

  wxCheckBox* converge_x = nullptr;
  wxCheckBox* converge_y = nullptr;
  wxCheckBox* converge_z = nullptr;
  wxCheckBox* this_point_only = nullptr;
  vector_ctrl* target_ctrl = nullptr;
  wxButton* ok_button = nullptr;
  wxButton* cancel_button = nullptr;

  int flags = 0;
  vector3d point{0, 0, 0};

 private:
  wxDECLARE_EVENT_TABLE();
};
