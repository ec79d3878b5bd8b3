#pragma once
// The images compiled into the client, decoded once at start-up: the logo,
// the status bar's scroll-lock indicator (21 x 21) and its five status icons
// (17 x 17, in icon order 1 to 5). All but the logo carry alpha.

#include <wx/bitmap.h>

#include <array>

struct kesl_builtin_bitmaps {
  wxBitmap logo;
  wxBitmap scroll_lock;
  std::array<wxBitmap, 5> status_icons;
};

// Needs the PNG handler registered. Logs each image that fails to decode and
// returns whether all of them decoded.
bool kesl_decode_builtin_images();
const kesl_builtin_bitmaps& kesl_builtin_images();
