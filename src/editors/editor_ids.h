// Window ids the editor framework fixes. They repeat from control to control:
// a handler tells events apart by id and by the window that handles them.
#pragma once

enum editor_window_id {
  ID_ARRAY_CHOICE = 6060,  // the element choice of every list control
  ID_ARRAY_NEW = 6061,     // New
  ID_ARRAY_COPY = 6062,    // Copy
  ID_ARRAY_DELETE = 6063,  // Delete
  ID_LIST_ARRAY = 6064,    // a chunk panel's main list (Page Up / Page Down)
  ID_ITEM_ARRAY = 6065,    // a list of points (Home / End)
  ID_NORMALIZE = 6085,     // the "Norm" button of a normal field
  ID_SUGGEST = 6086,       // the suggestion button
  // Buttons of the chunk panels; all but Auto-Gen are the main panel's.
  ID_AUTO_GEN = 6073,           // "Auto-Gen" of the paths panel
  ID_RECALC_MOI = 6083,         // the header's "Recalculate"
  ID_BSP_DEBUG = 6084,          // the subobject's "Draw BSP Debug Info"
  ID_RELOAD_TEXTURES = 6087,    // "Reload Textures"
  ID_OPEN_EXTERNALLY = 6088,    // "Open Externaly"
  ID_COPY_SUBOBJECT = 6089,     // the subobject's Copy
  ID_DELETE_SUBOBJECT = 6090,   // the subobject's Delete
};
