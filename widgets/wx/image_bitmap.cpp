/*
 * Copies a toolkit image pixel by pixel into an RGBA bitmap; the wxBitmap overload converts to a
 * wxImage first.
 */
#include "widgets/wx/image_bitmap.h"

kesl_bitmap kesl_bitmap_from_image(const wxImage& image) {
  if (!image.IsOk()) return {};
  const int w = image.GetWidth(), h = image.GetHeight();
  kesl_bitmap out(w, h);
  if (!out.IsOk()) return out;
  const unsigned char* rgb = image.GetData();
  const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
  kesl_pixel* pixel = out.pixels();
  // The RGB pointer steps 3 bytes per pixel, while alpha is indexed one byte per pixel; both are
  // in row order.
  for (int i = 0; i < w * h; ++i, rgb += 3) {
    pixel[i] = {rgb[0], rgb[1], rgb[2], alpha ? alpha[i] : static_cast<uint8_t>(255)};
  }
  return out;
}

kesl_bitmap kesl_bitmap_from_image(const wxBitmap& bitmap) {
  if (!bitmap.IsOk()) return {};
  return kesl_bitmap_from_image(bitmap.ConvertToImage());
}
