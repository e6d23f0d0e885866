/*
 * Supplies the parts of the suggestion field that do not depend on its template arguments: the
 * button's picture, and a menu whose item ids lead back to the list entries.
 */
#include "editors/suggest_ctrl.h"

#include <wx/bitmap.h>

namespace {

// A small light bulb.
const char* const suggest_xpm[] = {
    "16 16 4 1",
    "  c None",
    ". c #202020",
    "o c #F8D030",
    "- c #909090",
    "     ......     ",
    "    .oooooo.    ",
    "   .oooooooo.   ",
    "  .oooooooooo.  ",
    "  .oooooooooo.  ",
    "  .oooooooooo.  ",
    "  .oooooooooo.  ",
    "   .oooooooo.   ",
    "    .oooooo.    ",
    "     .oooo.     ",
    "     ......     ",
    "     .----.     ",
    "     ......     ",
    "     .----.     ",
    "      ....      ",
    "                ",
};

}  // namespace

wxBitmap suggest_button_bitmap() { return wxBitmap(suggest_xpm); }

void fill_suggestion_menu(wxMenu& menu, const std::vector<std::string>& suggestions) {
  for (size_t i = 0; i < suggestions.size(); ++i) {
    // A separator still uses up its index: {"a", "", "b"} gives items 0 and 2, so
    // on_suggestion_chosen can index the list directly with the id.
    if (suggestions[i].empty()) menu.AppendSeparator();
    else menu.Append(static_cast<int>(i), model_text_to_wx(suggestions[i]), wxEmptyString);
  }
}

template class suggest_ctrl<std::string, string_ctrl>;
template class suggest_ctrl<std::string, multi_string_ctrl>;
