#pragma once
// Toolkit images into drawing surfaces: decoded once, then drawn by the
// widgets' own primitives (with their alpha) on every paint.

#include <wx/bitmap.h>
#include <wx/image.h>

#include "widgets/bitmap.h"

// Colours and alpha of the image (alpha 255 where the image has none); an
// invalid image gives an empty bitmap.
kesl_bitmap kesl_bitmap_from_image(const wxImage& image);
kesl_bitmap kesl_bitmap_from_image(const wxBitmap& bitmap);
