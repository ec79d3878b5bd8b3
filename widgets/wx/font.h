#pragma once
// Toolkit fonts with a table of pre-rendered character images, so that
// widgets draw text by blending glyphs into their back buffers instead of
// asking the toolkit to draw text on every paint.
//
// Two fonts are shared by the whole process: the text font (scrollback,
// command input, popup text) and the interface font (button and tab labels,
// status widgets, map titles). Both start as a 9-point fixed-pitch font of
// normal style and weight. Changing either tells every embedded window.

#include <wx/font.h>

#include "widgets/glyph_table.h"

class kesl_font : public wxFont, public kesl_glyph_table {
 public:
  // The default: 9-point fixed-pitch, normal style and weight, no face name.
  kesl_font();
  kesl_font(int point_size, const wxString& face_name);
  explicit kesl_font(const wxFont& font);
  kesl_font(const kesl_font& other);
  kesl_font& operator=(const kesl_font& other);
  kesl_font& operator=(const wxFont& font);
  ~kesl_font() override;

  // Each rebuilds the glyph table.
  void SetPointSize(int point_size) override;
  void SetFractionalPointSize(double point_size) override;
  bool SetFaceName(const wxString& face_name) override;

  // Renders characters 32..126 again from the current font: each is measured,
  // drawn white on black at that size, and kept as its glyph; its width is the
  // character's advance. Other entries stay empty.
  void rebuild_glyphs();
};

// The shared fonts, created on first use (the toolkit must be running).
kesl_font& kesl_text_font();
kesl_font& kesl_interface_font();

// Shared font changes. Each broadcasts to every embedded window: the
// interface ones call interface_font_changed(), the text ones
// text_font_changed().
void kesl_set_interface_font_size(int point_size);
void kesl_set_interface_font(const wxFont& font);
void kesl_set_text_font_size(int point_size);
void kesl_set_text_font(const wxFont& font);
void kesl_set_text_font_compact(int compact);
