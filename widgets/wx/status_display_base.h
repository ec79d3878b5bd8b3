#pragma once
// What the status display and the status bar share: their frame edges, the
// attention flash of that frame, and the interface font their texts use. A
// change of the interface font lays them out again.

#include "widgets/status_layout.h"
#include "widgets/wx/embedded_window.h"

class kesl_glyph_table;
struct tick_timer;

class kesl_status_display_base : public kesl_embedded_window {
 public:
  // Flashes alternate white and black this many times, one per period.
  static constexpr int flash_ticks = 20;
  static constexpr int flash_period_ms = 200;

  kesl_status_display_base(wxWindow* parent, wxWindowID id, const wxString& name,
                           const wxPoint& position, const wxSize& size, int edge_flags);
  // The flash timer dies with the widget, so a flash still running at
  // disconnect or exit never reaches a destroyed window.
  ~kesl_status_display_base() override;

  void interface_font_changed() override;

  // Flashes the frame: states 1 and 2 in turn, ending in 0, each repainted.
  void start_flash();
  int flash_state() const { return flash_state_; }

  int edge_flags() const { return edge_flags_; }
  void set_edge_flags(int flags);

  // The font of the texts: the shared interface font unless another is given
  // (null returns to the shared one).
  void set_font(const kesl_glyph_table* font);
  const kesl_glyph_table& font() const;

 protected:
  kesl_text_width text_width() const;
  int text_height() const;

 private:
  static void on_flash_tick(void* self, tick_timer* timer);

  tick_timer* flash_timer_ = nullptr;
  int flash_state_ = 0;
  int edge_flags_ = 0;
  const kesl_glyph_table* font_ = nullptr;
};
