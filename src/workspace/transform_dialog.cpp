/*
 * Builds the pages of the dialog and reads the transform back from the tab that is selected when
 * it closes. run_transform_dialog waits for OK, then asks the dialog for matrix and offset, and
 * the dialog passes both questions to the selected page through transform_method. The arithmetic
 * is left to rotate_matrix, scale_matrix and matrix_from_cells. The entered values live only in
 * the controls, so they must be read while the dialog still exists.
 */
#include "workspace/transform_dialog.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include <string>

#include "editors/model_editor_ctrl.h"
#include "workspace/logic/transform_pages.h"

namespace {

// Every page: a vertical sizer of its controls (proportion 0, expanding),
// the page fitted to it.
void add_to_page(wxSizer* sizer, wxWindow* control) { sizer->Add(control, 0, wxEXPAND, 0); }

// Call it after the last control is added: Fit sizes the page from what the sizer holds at that
// moment. The page owns the sizer from SetSizer on.
void finish_page(wxPanel* page, wxSizer* sizer) {
  page->SetSizer(sizer);
  sizer->Fit(page);
}

vector3d_radio_button_ctrl* axis_choice(wxWindow* page, const std::vector<vector3d_choice>& choices) {
  return new vector3d_radio_button_ctrl(page, choices, 0, 0, 60, -1, _("Axis"), wxVERTICAL, 0);
}

// Choice labels are std::string, so translated text goes in as UTF-8; the copy is made before the
// temporary buffer of utf8_str goes.
std::string choice_label(const wxString& s) { return std::string(s.utf8_str()); }

}  // namespace

transform_dialog::transform_method::transform_method(wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER) {}

transform_dialog::rotate_transform::rotate_transform(wxWindow* parent, int id) : transform_method(parent, id) {
  wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
  axis = axis_choice(this, {{choice_label(_("X axis")), {1, 0, 0}},
                            {choice_label(_("Y axis")), {0, 1, 0}},
                            {choice_label(_("Z axis")), {0, 0, 1}},
                            {choice_label(_("Custom:")), {0, 0, 0}}});
  add_to_page(sizer, axis);
  angle = new float_ctrl(this, 0, 0, 60, 40, _("Angle (degrees)"));
  // An untouched page turns by 0 degrees and so moves nothing.
  angle->set_value(0);
  add_to_page(sizer, angle);
  finish_page(this, sizer);
}

tolvar::matrix transform_dialog::rotate_transform::get_matrix() {
  return rotate_matrix(axis->get_value(), angle->get_value());
}
// A zero offset keeps the origin fixed: the rotation axis runs through it.
vector3d transform_dialog::rotate_transform::get_offset() { return {0, 0, 0}; }
wxString transform_dialog::rotate_transform::get_name() { return _("Rotate"); }

transform_dialog::scale_transform::scale_transform(wxWindow* parent, int id) : transform_method(parent, id) {
  wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
  // All axes is passed as the zero vector, which is no direction and so cannot be mistaken for X,
  // Y or Z. scale_matrix gets only this vector and the factor, not the label chosen.
  axis = axis_choice(this, {{choice_label(_("All axes")), {0, 0, 0}},
                            {choice_label(_("X axis")), {1, 0, 0}},
                            {choice_label(_("Y axis")), {0, 1, 0}},
                            {choice_label(_("Z axis")), {0, 0, 1}},
                            {choice_label(_("Custom:")), {0, 0, 0}}});
  add_to_page(sizer, axis);
  scale = new float_ctrl(this, 0, 0, 60, 40, _("Scale (negative values flip)"));
  scale->set_value(1.0f);
  add_to_page(sizer, scale);
  finish_page(this, sizer);
}

tolvar::matrix transform_dialog::scale_transform::get_matrix() {
  return scale_matrix(axis->get_value(), scale->get_value());
}
vector3d transform_dialog::scale_transform::get_offset() { return {0, 0, 0}; }
wxString transform_dialog::scale_transform::get_name() { return _("Scale"); }

transform_dialog::translate_transform::translate_transform(wxWindow* parent, int id)
    : transform_method(parent, id) {
  wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
  translation = new vector_ctrl(this, 0, 0, 60, 40, _("Translation"));
  add_to_page(sizer, translation);
  finish_page(this, sizer);
}

// The identity, so p -> M p + t becomes p + t.
tolvar::matrix transform_dialog::translate_transform::get_matrix() { return tolvar::matrix(); }
vector3d transform_dialog::translate_transform::get_offset() { return translation->get_value(); }
wxString transform_dialog::translate_transform::get_name() { return _("Translate"); }

transform_dialog::matrix_transform::matrix_transform(wxWindow* parent, int id) : transform_method(parent, id) {
  wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
  // Four columns, filled row by row in the order of Add, so cell i lands in row i / 4, column i %
  // 4. Cell 7 is row 1, column 3: the y part of the offset.
  wxGridSizer* grid = new wxGridSizer(4, 0, 0);
  for (int i = 0; i < 16; ++i) {
    // A step of 5 goes one row down and one column right, so cells 0, 5, 10 and 15 hold 1 and the
    // grid opens as the identity.
    const bool diagonal = i % 5 == 0;
    cells[i] = new wxTextCtrl(this, -1, diagonal ? _("1") : _("0"), wxDefaultPosition, wxSize(60, 20), 0);
    // The fourth row of a transform of points is fixed.
    if (i >= 12) cells[i]->SetEditable(false);
    grid->Add(cells[i], 0, 0, 0);
  }
  sizer->Add(grid, 0, wxEXPAND, 0);
  finish_page(this, sizer);
}

namespace {
std::array<std::string, 16> cell_texts(const std::array<wxTextCtrl*, 16>& cells) {
  std::array<std::string, 16> texts;
  for (size_t i = 0; i < 16; ++i) texts[i] = std::string(cells[i]->GetValue().utf8_str());
  return texts;
}
}  // namespace

// This and get_offset each parse all 16 cells and keep one half of the pair; they agree as long as
// no cell is edited between the two calls.
tolvar::matrix transform_dialog::matrix_transform::get_matrix() { return matrix_from_cells(cell_texts(cells)).first; }
vector3d transform_dialog::matrix_transform::get_offset() { return matrix_from_cells(cell_texts(cells)).second; }
wxString transform_dialog::matrix_transform::get_name() { return _("Matrix"); }

transform_dialog::transform_dialog(wxWindow* parent, model_editor_ctrl_base* host)
    : wxDialog(parent, -1, _("Enter Transform"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
  notebook = new wxNotebook(this, -1, wxDefaultPosition, wxDefaultSize, 0);
  wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
  // Called between creating the notebook and the buttons, so controls it makes as children of the
  // dialog also come between them in the default tab order.
  extra = host ? host->int_query(this) : nullptr;

  // The order here is the tab order, and get_matrix and get_offset use the tab index to look up
  // `pages`. The notebook owns the pages as their parent window; the vector only points to them.
  pages.push_back(new rotate_transform(notebook, -1));
  pages.push_back(new scale_transform(notebook, -1));
  pages.push_back(new translate_transform(notebook, -1));
  pages.push_back(new matrix_transform(notebook, -1));
  for (transform_method* page : pages) notebook->AddPage(page, page->get_name(), false);
  notebook->SetSelection(0);
  // Wide enough for the four tabs side by side.
  notebook->SetMinSize(wxSize(320, -1));

  // With the stock ids wxDialog ends the modal loop itself and ShowModal returns the id, so no
  // handlers are bound.
  wxButton* ok = new wxButton(this, wxID_OK, _("OK"));
  wxButton* cancel = new wxButton(this, wxID_CANCEL, _("Cancel"));
  buttons->Add(ok, 0, 0, 0);
  buttons->Add(cancel, 0, wxLEFT, 6);
  ok->SetDefault();

  top->Add(notebook, 0, 0, 0);
  if (extra) top->Add(extra, 0, 0, 0);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 6);
  // Comes last, since the dialog is sized from everything added to `top`, the host's options
  // included.
  SetSizerAndFit(top);
}

tolvar::matrix transform_dialog::get_matrix() {
  const int selected = notebook->GetSelection();
  // GetSelection gives -1 when no tab is selected. The test must precede the cast, which would
  // turn -1 into a huge index.
  if (selected < 0 || selected >= static_cast<int>(pages.size())) return tolvar::matrix();
  return pages[static_cast<size_t>(selected)]->get_matrix();
}

vector3d transform_dialog::get_offset() {
  const int selected = notebook->GetSelection();
  if (selected < 0 || selected >= static_cast<int>(pages.size())) return {0, 0, 0};
  return pages[static_cast<size_t>(selected)]->get_offset();
}

bool run_transform_dialog(wxWindow* parent, model_editor_ctrl_base* host) {
  if (!host) return false;
  transform_dialog dialog(parent, host);
  if (dialog.ShowModal() != wxID_OK) return false;
  // ShowModal has only hidden the dialog, so its controls can still be read here, and those the
  // host added stay alive during the call.
  host->transform(dialog.get_matrix(), dialog.get_offset());
  return true;
}
