/*
 * Decodes the PNG images embedded in the program into bitmaps held in one function-local static
 * struct. kesl_decode_builtin_images fills that struct, and kesl_builtin_images hands out the same
 * struct read-only, so its bitmaps stay default-constructed until decoding has run.
 */
#include "app/wx/builtin_images.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include <cstddef>

#include "core/log.h"

// Byte arrays generated from data/*.png by the build.
extern const unsigned char builtin_logo[];
extern const std::size_t builtin_logo_size;
extern const unsigned char builtin_scroll_lock[];
extern const std::size_t builtin_scroll_lock_size;
extern const unsigned char builtin_status_icon_1[];
extern const std::size_t builtin_status_icon_1_size;
extern const unsigned char builtin_status_icon_2[];
extern const std::size_t builtin_status_icon_2_size;
extern const unsigned char builtin_status_icon_3[];
extern const std::size_t builtin_status_icon_3_size;
extern const unsigned char builtin_status_icon_4[];
extern const std::size_t builtin_status_icon_4_size;
extern const unsigned char builtin_status_icon_5[];
extern const std::size_t builtin_status_icon_5_size;

namespace {

// Built on first call and shared by decoding and reading; it lives until the program ends.
kesl_builtin_bitmaps& images() {
  static kesl_builtin_bitmaps bitmaps;
  return bitmaps;
}

// Reads the bytes through a memory stream as PNG. On failure it logs the name and overwrites any
// earlier bitmap with an empty one; on success it stores a bitmap of depth 32.
bool decode(const char* name, const unsigned char* data, std::size_t size, wxBitmap* out) {
  wxMemoryInputStream stream(data, size);
  wxImage image;
  if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG) || !image.IsOk()) {
    kesl_log_at(1, "Error in kesl_decode_builtin_images() - unable to decode the built-in image '%s'.\n", name);
    *out = wxBitmap();
    return false;
  }
  *out = wxBitmap(image, 32);
  return true;
}

}  // namespace

bool kesl_decode_builtin_images() {
  kesl_builtin_bitmaps& bitmaps = images();
  bool ok = decode("logo", builtin_logo, builtin_logo_size, &bitmaps.logo);
  // &= on bool does not short-circuit, so every image is still tried and each failure logged after
  // an earlier one has failed.
  ok &= decode("scroll_lock", builtin_scroll_lock, builtin_scroll_lock_size, &bitmaps.scroll_lock);
  ok &= decode("status_icon_1", builtin_status_icon_1, builtin_status_icon_1_size, &bitmaps.status_icons[0]);
  ok &= decode("status_icon_2", builtin_status_icon_2, builtin_status_icon_2_size, &bitmaps.status_icons[1]);
  ok &= decode("status_icon_3", builtin_status_icon_3, builtin_status_icon_3_size, &bitmaps.status_icons[2]);
  ok &= decode("status_icon_4", builtin_status_icon_4, builtin_status_icon_4_size, &bitmaps.status_icons[3]);
  ok &= decode("status_icon_5", builtin_status_icon_5, builtin_status_icon_5_size, &bitmaps.status_icons[4]);
  return ok;
}

const kesl_builtin_bitmaps& kesl_builtin_images() { return images(); }
