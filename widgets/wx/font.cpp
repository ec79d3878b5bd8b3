/*
 * Pairs a toolkit font with a table of pre-rendered glyphs and keeps the two in step. Each change
 * of size, face or whole font goes through rebuild_glyphs, while copying one kesl_font copies its
 * table as it is. rebuild_glyphs measures the printable characters in a throwaway memory DC, draws
 * them all into one 24-bit strip, and cuts each slot into an opaque RGBA bitmap. The two shared
 * fonts are heap objects created on first use, and each setter changes one of them and then
 * broadcasts to the windows.
 */
#include "widgets/wx/font.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <vector>

#include "widgets/wx/embedded_window.h"

namespace {
// Starting point size of both shared fonts and of any default-built kesl_font.
constexpr int default_point_size = 9;
}  // namespace

kesl_font::kesl_font()
    : wxFont(default_point_size, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
             false, wxEmptyString) {
  rebuild_glyphs();
}

kesl_font::kesl_font(int point_size, const wxString& face_name)
    : wxFont(point_size, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
             face_name) {
  rebuild_glyphs();
}

kesl_font::kesl_font(const wxFont& font) : wxFont(font) { rebuild_glyphs(); }

// Both parts already match each other, so the glyph table is copied rather than rendered again.
kesl_font::kesl_font(const kesl_font& other) : wxFont(other), kesl_glyph_table(other) {}

kesl_font& kesl_font::operator=(const kesl_font& other) {
  if (this != &other) {
    wxFont::operator=(other);
    kesl_glyph_table::operator=(other);
  }
  return *this;
}

// A plain wxFont carries no glyphs, so the table is rendered again to match it.
kesl_font& kesl_font::operator=(const wxFont& font) {
  wxFont::operator=(font);
  rebuild_glyphs();
  return *this;
}

kesl_font::~kesl_font() = default;

void kesl_font::SetPointSize(int point_size) {
  // The toolkit routes this through SetFractionalPointSize, which rebuilds.
  wxFont::SetPointSize(point_size);
}

void kesl_font::SetFractionalPointSize(double point_size) {
  wxFont::SetFractionalPointSize(point_size);
  rebuild_glyphs();
}

bool kesl_font::SetFaceName(const wxString& face_name) {
  const bool ok = wxFont::SetFaceName(face_name);
  rebuild_glyphs();
  return ok;
}

void kesl_font::rebuild_glyphs() {
  // Cleared first, so a font that is not valid is left with an empty table rather than stale
  // glyphs.
  clear_glyphs();
  if (!IsOk()) return;

  // Measure every character, then draw them all white on black into one
  // strip, each in its own slot with room to spare for overhangs, and cut
  // the strip into glyphs of advance width x line height.
  struct slot {
    int x = 0;
    wxCoord width = 0;
    wxCoord height = 0;
  };
  // Slots are indexed directly by character code; entries outside the printable range stay zero.
  std::vector<slot> slots(kesl_glyph_table::glyph_count);
  // A 1x1 bitmap only gives the measuring DC something to select.
  wxBitmap probe(1, 1, 24);
  wxMemoryDC measure(probe);
  measure.SetFont(*this);
  int strip_width = 0, strip_height = 1;
  for (int c = first_printable; c <= last_printable; ++c) {
    slot& s = slots[c];
    measure.GetTextExtent(wxString(static_cast<wxChar>(c)), &s.width, &s.height);
    s.x = strip_width;
    // Each slot gets its width plus its height plus 2 pixels of room for overhang: a character 7
    // wide and 14 high moves the next slot 23 pixels to the right.
    strip_width += s.width + s.height + 2;
    strip_height = std::max(strip_height, static_cast<int>(s.height));
  }
  measure.SelectObject(wxNullBitmap);
  // With no measured width there is nothing to draw, and the table stays empty.
  if (strip_width < 1) return;

  wxBitmap strip(strip_width, strip_height, 24);
  {
    wxMemoryDC dc(strip);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    dc.SetFont(*this);
    dc.SetTextForeground(*wxWHITE);
    // Transparent mode draws only the character's own pixels over the black background.
    dc.SetBackgroundMode(wxTRANSPARENT);
    for (int c = first_printable; c <= last_printable; ++c)
      dc.DrawText(wxString(static_cast<wxChar>(c)), slots[c].x, 0);
  }
  const wxImage image = strip.ConvertToImage();
  if (!image.IsOk()) return;
  // Packed RGB, 3 bytes per pixel, rows strip_width pixels wide.
  const unsigned char* rgb = image.GetData();
  for (int c = first_printable; c <= last_printable; ++c) {
    const slot& s = slots[c];
    // A glyph keeps only its advance width and line height from its slot; anything drawn in the
    // spare room is dropped.
    kesl_bitmap glyph(s.width, s.height);
    if (!glyph.IsOk()) continue;
    kesl_pixel* out = glyph.pixels();
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x, ++out) {
        // For y = 2, strip_width = 500, s.x = 23 and x = 1, the offset is (1000 + 23 + 1) * 3 =
        // 3072.
        const unsigned char* in = rgb + (static_cast<size_t>(y) * strip_width + s.x + x) * 3;
        *out = {in[0], in[1], in[2], 255};
      }
    }
    set_glyph(c, std::move(glyph));
  }
}

kesl_font& kesl_text_font() {
  // Never destroyed: windows may still draw with it while the process ends.
  static kesl_font* font = new kesl_font();
  return *font;
}

// Created and kept alive the same way as the text font.
kesl_font& kesl_interface_font() {
  static kesl_font* font = new kesl_font();
  return *font;
}

void kesl_set_interface_font_size(int point_size) {
  kesl_interface_font().SetPointSize(point_size);
  // The broadcast comes after the change, so windows measure against the new glyphs.
  kesl_broadcast_interface_font_changed();
}

void kesl_set_interface_font(const wxFont& font) {
  kesl_interface_font() = font;
  kesl_broadcast_interface_font_changed();
}

void kesl_set_text_font_size(int point_size) {
  kesl_text_font().SetPointSize(point_size);
  kesl_broadcast_text_font_changed();
}

void kesl_set_text_font(const wxFont& font) {
  // The compact setting is saved and put back around the assignment so it outlasts the font
  // replacement.
  const int compact = kesl_text_font().compact();
  kesl_text_font() = font;
  kesl_text_font().set_compact(compact);
  kesl_broadcast_text_font_changed();
}

void kesl_set_text_font_compact(int compact) {
  kesl_text_font().set_compact(compact);
  kesl_broadcast_text_font_changed();
}
