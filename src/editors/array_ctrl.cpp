#include "editors/array_ctrl.h"

#include <wx/arrstr.h>

#include <algorithm>

namespace {

// New: a cream square turning yellow towards its centre, in a dotted frame.
static const char* const array_new_xpm[] = {
    "16 16 8 1",
    "# c #404040",
    ". c #FFFFFF",
    "o c #303030",
    "a c #FFF4D0",
    "b c #FFF0A0",
    "c c #FFEC70",
    "d c #FFE840",
    "e c #FFE400",
    "#.#.#.#.#.#.#.#.",
    "...............#",
    "#.oooooooooooo..",
    "..oaaaaaaaaaao.#",
    "#.oabbbbbbbbao..",
    "..oabccccccbao.#",
    "#.oabcddddcbao..",
    "..oabcdeedcbao.#",
    "#.oabcdeedcbao..",
    "..oabcddddcbao.#",
    "#.oabccccccbao..",
    "..oabbbbbbbbao.#",
    "#.oaaaaaaaaaao..",
    "..oooooooooooo.#",
    "#...............",
    ".#.#.#.#.#.#.#.#"
};

// Copy: a hatched square behind a plain one.
static const char* const array_copy_xpm[] = {
    "16 16 4 1",
    "  c None",
    "# c #000000",
    ". c #FFFFFF",
    "b c #2050E0",
    "                ",
    " #########      ",
    " #..b..b.#      ",
    " #.b..b..#      ",
    " #b..b..b#      ",
    " #..b..b.#      ",
    " #.b..######### ",
    " #b..b#.......# ",
    " #..b.#.......# ",
    " ######.......# ",
    "      #.......# ",
    "      #.......# ",
    "      #.......# ",
    "      #.......# ",
    "      ######### ",
    "                "
};

// Delete: a crossed-out pink square in a red frame.
static const char* const array_delete_xpm[] = {
    "16 16 7 1",
    "  c None",
    "g c #909090",
    "R c #800000",
    "r c #C82020",
    "L c #F07070",
    "# c #000000",
    "p c #FFE0E8",
    "g              g",
    " g            g ",
    "  RRRRRRRRRRRR  ",
    "  RrrrrrrrrrrR  ",
    "  RrLLLLLLLLrR  ",
    "  RrL#pppp#LrR  ",
    "  RrLp#pp#pLrR  ",
    "  RrLpp##ppLrR  ",
    "  RrLpp##ppLrR  ",
    "  RrLp#pp#pLrR  ",
    "  RrL#pppp#LrR  ",
    "  RrLLLLLLLLrR  ",
    "  RrrrrrrrrrrR  ",
    "  RRRRRRRRRRRR  ",
    " g            g ",
    "g              g"
};

}  // namespace

const char* const* array_button_image(int id) {
  switch (id) {
    case ID_ARRAY_COPY: return array_copy_xpm;
    case ID_ARRAY_DELETE: return array_delete_xpm;
    default: return array_new_xpm;
  }
}

namespace {

// At least 16x16, at least as high as the toolkit draws `w`, and as wide as
// `width` (-1: as wide as the toolkit draws it).
void fit_at_least_16(wxWindow& w, int width) {
  w.InvalidateBestSize();
  const wxSize best = w.GetBestSize();
  w.SetMinSize(wxSize(std::max(16, width < 0 ? best.x : width), std::max(16, best.y)));
  w.SetSize(w.GetMinSize());
}

}  // namespace

array_count_text::array_count_text(wxWindow* parent)
    : wxTextCtrl(parent, -1, _("0"), wxPoint(0, 0), wxSize(16, 16), wxTE_READONLY | wxTE_CENTRE) {
#ifdef __WXGTK3__
  GTKApplyCssStyle("entry { padding: 0 2px; min-height: 0; min-width: 0; }");
#endif
  // Room for five digits; the toolkit's own choice is a field for a word.
  fit_at_least_16(*this, GetTextExtent("00000").x + 8);
}

array_button::array_button(wxWindow* parent, int id, int x, const wxString& tip)
    : wxBitmapButton(parent, id, wxBitmap(array_button_image(id)), wxPoint(x, 0), wxSize(16, 16), wxBU_AUTODRAW) {
#ifdef __WXGTK3__
  GTKApplyCssStyle("button { padding: 1px; min-height: 0; min-width: 0; }");
#endif
  SetToolTip(tip);
  fit_at_least_16(*this, -1);
}

void array_choice_entries::show(combo& choice, wxTextCtrl& count_text, const std::vector<std::string>& labels,
                                int count, int selection) {
  if (count < 0) count = 0;
  const bool numbered = labels.empty();
  const bool same = count == count_ && (numbered ? labels_.empty() : labels == labels_);
  if (!same || static_cast<int>(choice.GetCount()) != count) {
    wxArrayString entries;
    entries.reserve(count);
    if (numbered) {
      for (int i = 0; i < count; ++i) entries.push_back(wxString::Format(_("%d"), i + 1));
    } else {
      for (const std::string& label : labels) entries.push_back(model_text_to_wx(label));
    }
    choice.Freeze();
    // Clearing the entries also clears the shown text, which the toolkit
    // would announce with a wxEVT_TEXT; nobody typed anything. Without a
    // selected entry GTK also empties its list much faster.
    if (!choice.GetValue().empty()) choice.ChangeValue(wxString());
    if (choice.GetSelection() != wxNOT_FOUND) choice.SetSelection(wxNOT_FOUND);
    choice.Clear();
    if (!entries.empty()) choice.Append(entries);
    choice.Thaw();
    labels_ = labels;
    count_ = count;
    ++fills_;
  }
  if (shown_count_ != count) {
    count_text.ChangeValue(wxString::Format(_("%d"), count));
    shown_count_ = count;
  }
  select(choice, selection < count ? selection : -1);
}

void array_choice_entries::select(combo& choice, int i) {
  if (i >= 0 && i < static_cast<int>(choice.GetCount())) {
    if (choice.GetSelection() != i) choice.SetSelection(i);
    return;
  }
  // GTK keeps showing the old entry's text after a cleared selection.
  if (choice.GetSelection() != wxNOT_FOUND) choice.SetSelection(wxNOT_FOUND);
  if (!choice.GetValue().empty()) choice.ChangeValue(wxString());
}
