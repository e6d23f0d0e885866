/*
 * Builds a modal dialog from sizers and turns its controls into plain values on OK. The
 * constructor creates the controls as children of the dialog, and the event table routes the two
 * button ids to handlers that end the modal loop. The answer stays in public members, so the
 * caller reads it from the dialog object after ShowModal returns.
 */
#include "workspace/convergence_calculator.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "workspace/logic/convergence.h"

wxBEGIN_EVENT_TABLE(convergence_calculator, wxDialog)
  EVT_BUTTON(ID_CONVERGE_OK, convergence_calculator::on_ok)
  EVT_BUTTON(ID_CONVERGE_CANCEL, convergence_calculator::on_cancel)
wxEND_EVENT_TABLE()

convergence_calculator::convergence_calculator(wxWindow* parent)
    : wxDialog(parent, -1, _("Convergence Calculator"), wxDefaultPosition, wxSize(238, 235),
               wxDEFAULT_DIALOG_STYLE) {
  wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer* boxes = new wxBoxSizer(wxVERTICAL);
  // The dialog, as parent window, owns each box; the pointers kept in the members are for reading
  // only and must not be deleted.
  auto check = [&](int id, const wxString& label, bool ticked) {
    wxCheckBox* box = new wxCheckBox(this, id, label, wxDefaultPosition, wxDefaultSize, 0);
    box->SetValue(ticked);
    boxes->Add(box, 0, wxTOP, 4);
    return box;
  };
  converge_x = check(ID_CONVERGE_X, _("Converge X"), true);
  converge_y = check(ID_CONVERGE_Y, _("Converge Y"), true);
  converge_z = check(ID_CONVERGE_Z, _("Converge Z"), true);
  this_point_only = check(ID_THIS_POINT_ONLY, _("This Point Only"), false);
  top->Add(boxes, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, 12);

  target_ctrl = new vector_ctrl(this, 12, 108, 204, 46, _("Point to Converge to"));
  // Room for three numbers as the field shows them.
  target_ctrl->SetMinSize(wxSize(280, 46));
  top->Add(target_ctrl, 0, wxEXPAND | wxALL, 12);

  wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
  ok_button = new wxButton(this, ID_CONVERGE_OK, _("OK"), wxDefaultPosition, wxSize(75, 23));
  cancel_button = new wxButton(this, ID_CONVERGE_CANCEL, _("Cancel"), wxDefaultPosition, wxSize(75, 23));
  buttons->Add(ok_button, 0, wxRIGHT, 6);
  buttons->Add(cancel_button, 0, 0, 0);
  top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 12);

  // The close box and Esc click Cancel, which keeps its own id.
  SetEscapeId(ID_CONVERGE_CANCEL);
  ok_button->SetDefault();
  SetSizerAndFit(top);
  // Runs after the fit, so the minimum is the fitted size and not the 238 by 235 given to
  // wxDialog.
  SetMinSize(GetSize());
}

void convergence_calculator::on_ok(wxCommandEvent&) {
  // The members share the flags' names: the flags are the global ones.
  flags = 0;
  // Each ticked box adds its own bit: with the initial ticks the result is 1 | 2 | 4 = 7.
  if (converge_x->GetValue()) flags |= ::converge_x;
  if (converge_y->GetValue()) flags |= ::converge_y;
  if (converge_z->GetValue()) flags |= ::converge_z;
  if (this_point_only->GetValue()) flags |= ::converge_this_point_only;
  point = target_ctrl->get_value();
  EndModal(1);
}

// Leaves flags and point untouched, so they mean nothing until ShowModal has given 1.
void convergence_calculator::on_cancel(wxCommandEvent&) { EndModal(0); }
