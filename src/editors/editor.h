// editor<T>: the panel every field, list and chunk panel derives from. It
// shows one T: get_value() reads what the panel shows, set_value() shows a
// value without announcing an edit (no EDITOR_DATA_CHANGED, no wxEVT_TEXT),
// select() moves to a sub-item named by an index path (default: nothing).
//
//   class my_ctrl : public editor<int> {
//    public:
//     my_ctrl(wxWindow* p) : editor<int>(p, 0, 0, 90, 40, wxHORIZONTAL, _("Count")) {
//       sizer->Add(new wxTextCtrl(this, -1), 1, wxEXPAND, 1);
//       sizer->Layout();
//     }
//     int get_value() override;
//     void set_value(const int& v) override;
//   };
//
// A non-empty title frames the panel in a static box labelled with it; the
// panel's minimum size is exactly (w, h). Derived classes add their widgets
// to `sizer` and lay it out after each addition.
#pragma once

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/string.h>

#include <vector>

// The position of an item at each level of nested editors: [element],
// [record, point], ...; -1 stops the descent.
using index_path = std::vector<int>;

template <class T>
class editor : public wxPanel {
 public:
  editor(wxWindow* parent, int x, int y, int w, int h, int orientation, const wxString& title, int id = -1)
      : wxPanel(parent, id, wxPoint(x, y), wxSize(w, h), wxTAB_TRAVERSAL | wxNO_BORDER), title(title) {
    if (!title.empty()) {
      wxStaticBox* box = new wxStaticBox(this, -1, title, wxPoint(0, 0), wxSize(w, h), 0);
      sizer = new wxStaticBoxSizer(box, orientation);
    } else {
      sizer = new wxBoxSizer(orientation);
    }
    SetSizer(sizer);
    sizer->SetDimension(0, 0, w, h);
    SetMinSize(wxSize(w, h));
    sizer->Layout();
  }

  virtual T get_value() = 0;
  virtual void set_value(const T& value) = 0;
  virtual void select(index_path path) { (void)path; }

  wxSizer* sizer = nullptr;
  wxString title;
};

// Sets `window`'s minimum size to (largest child right edge x + w - 1,
// largest child bottom edge y + h - 1, plus 6); (0, 6) without children.
void fit_min_size_to_children(wxWindow& window);
