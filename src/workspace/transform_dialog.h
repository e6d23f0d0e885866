// The "Enter Transform" dialog: four notebook pages (Rotate, Scale,
// Translate, Matrix), each turning what the user entered into a matrix M and
// an offset t; OK (wxID_OK) applies p -> M p + t through the current chunk
// panel's host. The host's int_query may add its own options below the
// notebook.
//
//   run_transform_dialog(frame, host);   // modal; on OK host->transform(M, t)
//
// Every opening starts afresh: Rotate page, angle 0, scale 1, the identity.
#pragma once

#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/string.h>
#include <wx/textctrl.h>

#include <array>
#include <vector>

#include "editors/primitive_ctrl.h"
#include "editors/radio_picker.h"
#include "model/vector3d.h"

class model_editor_ctrl_base;

class transform_dialog : public wxDialog {
 public:
  // One page of the notebook.
  class transform_method : public wxPanel {
   public:
    transform_method(wxWindow* parent, int id);
    virtual tolvar::matrix get_matrix() = 0;
    virtual vector3d get_offset() = 0;
    // The tab label.
    virtual wxString get_name() = 0;
  };

  // About an axis through the origin ("Custom:" takes a typed axis).
  class rotate_transform : public transform_method {
   public:
    rotate_transform(wxWindow* parent, int id);
    tolvar::matrix get_matrix() override;
    vector3d get_offset() override;
    wxString get_name() override;
    vector3d_radio_button_ctrl* axis = nullptr;
    float_ctrl* angle = nullptr;
  };

  // Along every axis or one ("Custom:" takes a typed axis); negative flips.
  class scale_transform : public transform_method {
   public:
    scale_transform(wxWindow* parent, int id);
    tolvar::matrix get_matrix() override;
    vector3d get_offset() override;
    wxString get_name() override;
    vector3d_radio_button_ctrl* axis = nullptr;
    float_ctrl* scale = nullptr;
  };

  class translate_transform : public transform_method {
   public:
    translate_transform(wxWindow* parent, int id);
    tolvar::matrix get_matrix() override;
    vector3d get_offset() override;
    wxString get_name() override;
    vector_ctrl* translation = nullptr;
  };

  // A 4 x 4 grid, row-major: the upper-left 3 x 3 is M, the fourth column t;
  // the fourth row is shown only.
  class matrix_transform : public transform_method {
   public:
    matrix_transform(wxWindow* parent, int id);
    tolvar::matrix get_matrix() override;
    vector3d get_offset() override;
    wxString get_name() override;
    std::array<wxTextCtrl*, 16> cells{};
  };

  transform_dialog(wxWindow* parent, model_editor_ctrl_base* host);

  // The selected page's; the identity and (0, 0, 0) without a selection.
  tolvar::matrix get_matrix();
  vector3d get_offset();

  std::vector<transform_method*> pages;
  wxNotebook* notebook = nullptr;
  // What the host's int_query added below the notebook (may be null).
  wxSizer* extra = nullptr;
};

// Shows the dialog modally; on OK hands its (M, t) to host->transform.
// Returns whether it did. Nothing without a host.
bool run_transform_dialog(wxWindow* parent, model_editor_ctrl_base* host);
