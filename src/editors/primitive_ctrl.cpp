/*
 * Implements a button that rescales the shown vector to unit length, and a matrix control that
 * spreads its value over three text rows and parses them back row by row.
 */
#include "editors/primitive_ctrl.h"

wxBEGIN_EVENT_TABLE(normal_ctrl, _normal_ctrl<text_ctrl>)
  EVT_BUTTON(ID_NORMALIZE, normal_ctrl::on_normalize)
wxEND_EVENT_TABLE()

void normal_ctrl::on_normalize(wxCommandEvent&) { set_value(safe_normalize(get_value())); }

matrix_ctrl::matrix_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title)
    : primitive_ctrl<tolvar::matrix, text_ctrl>(parent, x, y, w, h, title, wxVERTICAL, 0) {
  // Row 0 is widget, made by the base constructor; the vertical sizer stacks these two under it in
  // order of creation.
  row1 = add_widget(x, y, w, 0);
  row2 = add_widget(x, y, w, 0);
  matrix_ctrl::set_value(tolvar::matrix());
}

tolvar::matrix matrix_ctrl::get_value() {
  const vector3d r0 = parse_vector(get_widget_text(*widget));
  const vector3d r1 = parse_vector(get_widget_text(*row1));
  const vector3d r2 = parse_vector(get_widget_text(*row2));
  return tolvar::matrix(r0.x, r0.y, r0.z, r1.x, r1.y, r1.z, r2.x, r2.y, r2.z);
}

void matrix_ctrl::set_value(const tolvar::matrix& M) {
  set_widget_text(*widget, format_matrix_row(M, 0));
  set_widget_text(*row1, format_matrix_row(M, 1));
  set_widget_text(*row2, format_matrix_row(M, 2));
}
