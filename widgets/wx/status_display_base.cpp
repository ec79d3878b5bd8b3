/*
 * Provides what both status widgets share. A tick timer drives the frame flash; it is created in
 * the constructor and destroyed in the destructor. font() falls back to the interface font, and
 * text_width() and text_height() measure through it for the subclasses' layouts. A font change
 * calls relayout() before refresh(), so the layout uses the new measures before painting.
 */
#include "widgets/wx/status_display_base.h"

#include "core/tick_timer.h"
#include "widgets/status_painter.h"
#include "widgets/wx/font.h"

kesl_status_display_base::kesl_status_display_base(wxWindow* parent, wxWindowID id,
                                                   const wxString& name, const wxPoint& position,
                                                   const wxSize& size, int edge_flags)
    : kesl_embedded_window(parent, id, name, position, size), edge_flags_(edge_flags) {
  // The timer gets this object as its self pointer, which on_flash_tick casts back.
  flash_timer_ = kesl_tick_timers().create(&kesl_status_display_base::on_flash_tick, this);
}

kesl_status_display_base::~kesl_status_display_base() { kesl_tick_timers().destroy(flash_timer_); }

void kesl_status_display_base::interface_font_changed() {
  relayout();
  refresh();
}

void kesl_status_display_base::start_flash() {
  kesl_tick_timers().start(flash_timer_, flash_ticks, flash_period_ms);
}

void kesl_status_display_base::on_flash_tick(void* self, tick_timer* timer) {
  auto* widget = static_cast<kesl_status_display_base*>(self);
  // With flash_ticks 20, even fire counts up to 18 give white and odd ones up to 17 give black.
  // Fire count 19 ends the flash with none.
  const bool last = timer->fire_count >= flash_ticks - 1;
  widget->flash_state_ = last ? KESL_FLASH_NONE : (timer->fire_count % 2 == 0 ? KESL_FLASH_WHITE : KESL_FLASH_BLACK);
  widget->refresh();
}

void kesl_status_display_base::set_edge_flags(int flags) {
  edge_flags_ = flags;
  refresh();
}

void kesl_status_display_base::set_font(const kesl_glyph_table* font) {
  font_ = font;
  relayout();
  refresh();
}

const kesl_glyph_table& kesl_status_display_base::font() const {
  // A null font_ means the shared interface font.
  return font_ ? *font_ : kesl_interface_font();
}

kesl_text_width kesl_status_display_base::text_width() const {
  const kesl_glyph_table* font = &this->font();
  // The returned function keeps the font chosen at this moment. After set_font, relayout() asks
  // for a new one.
  return [font](const char* text) { return kesl_bitmap::MeasureText(*font, text).width; };
}

int kesl_status_display_base::text_height() const {
  // The height of "0" serves as the line height.
  return kesl_bitmap::MeasureText(font(), "0").height;
}
