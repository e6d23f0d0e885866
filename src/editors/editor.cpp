/*
 * Derives a window's minimum size from where its direct children stand now, so lay them out first.
 */
#include "editors/editor.h"

#include <algorithm>

void fit_min_size_to_children(wxWindow& window) {
  int right = 0, bottom = 0;
  for (wxWindow* child : window.GetChildren()) {
    const wxRect r = child->GetRect();
    right = std::max(right, r.x + r.width - 1);
    bottom = std::max(bottom, r.y + r.height - 1);
  }
  window.SetMinSize(wxSize(right, bottom + 6));
}
