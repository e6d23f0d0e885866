/*
 * Sets up the scrolled window with both scroll bars and stores the chunk type.
 */
#include "editors/model_editor_ctrl.h"

model_editor_ctrl_base::model_editor_ctrl_base(wxWindow* parent, int chunk_type)
    : wxScrolledWindow(parent, -1, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL),
      chunk_type(chunk_type) {}
