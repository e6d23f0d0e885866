// The compiled-in pictures: tool bar, window icon and splash screen.
#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>

enum tool_picture_index {
  PIC_NEW, PIC_OPEN, PIC_SAVE, PIC_IMPORT, PIC_UNDO, PIC_REDO,
  PIC_PLANE_XZ, PIC_PLANE_XY, PIC_PLANE_YZ, PIC_LOCK_X, PIC_LOCK_Y, PIC_LOCK_Z,
  PIC_PERSPECTIVE, PIC_ORTHOGRAPHIC, PIC_GRID, PIC_TEXTURED, PIC_SOLID, PIC_WIREFRAME,
  tool_picture_count
};

// A tool picture with (212, 208, 200) masked out.
wxBitmap tool_picture(int index);
// 32 x 32, with (0, 128, 128) masked out.
wxIcon window_icon();
// 640 x 480.
wxBitmap splash_picture();
