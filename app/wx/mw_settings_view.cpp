/*
 * Applies each preference change to the main window as it arrives. The constructor first replays
 * the active character's font face, font size and colour palette through the same handler, then
 * subscribes, and the destructor unsubscribes. Sizes apply only when positive and faces only when
 * non-empty and accepted by the toolkit. The layout settings ask the window to retile, and theme
 * and palette changes broadcast a theme change or a repaint.
 */
#include "app/wx/mw_settings_view.h"

#include "app/wx/kesl_mw.h"
#include "config/tessel_config.h"
#include "display/ansi_text.h"
#include "widgets/themes.h"
#include "widgets/wx/embedded_window.h"
#include "widgets/wx/font.h"

namespace {

// A face the toolkit does not know leaves the font as it is.
void set_face(const wxFont& current, const char* face, void (*install)(const wxFont&)) {
  // A null or empty face is ignored; otherwise a copy of the current font is changed and installed
  // only if SetFaceName accepts the name.
  if (!face || !*face) return;
  wxFont font(current);
  if (font.SetFaceName(wxString::FromUTF8(face))) install(font);
}

}  // namespace

kesl_mw_settings_view::kesl_mw_settings_view(kesl_mw& window, TesselConfig& config)
    : window_(window), config_(config) {
  // The record chosen at start-up may differ from the toolkit's defaults.
  const character_config& active = config_.active();
  // The face travels as text and the size and palette as numbers, with the unused field left zero
  // or null.
  setting_changed({kesl_setting::font_face, 0, active.font()});
  setting_changed({kesl_setting::font_size, active.font_size(), nullptr});
  setting_changed({kesl_setting::font_colors_setting, active.font_colors_setting(), nullptr});
  // Subscribing after the replay means these three calls come from here, not from the
  // configuration.
  config_.subscribe(*this);
}

kesl_mw_settings_view::~kesl_mw_settings_view() { config_.unsubscribe(*this); }

void kesl_mw_settings_view::setting_changed(const kesl_setting_change& change) {
  switch (change.setting) {
    case kesl_setting::font_size:
      // Zero or negative sizes leave the font as it was.
      if (change.value > 0) kesl_set_text_font_size(change.value);
      break;
    case kesl_setting::font_face:
      set_face(kesl_text_font(), change.text, &kesl_set_text_font);
      break;
    case kesl_setting::button_font_size:
      if (change.value > 0) kesl_set_interface_font_size(change.value);
      break;
    case kesl_setting::button_font_face:
      set_face(kesl_interface_font(), change.text, &kesl_set_interface_font);
      break;
    case kesl_setting::input_height:
    // Both settings change how the window is tiled, so both only ask for a relayout.
    case kesl_setting::current_layout:
      window_.request_relayout();
      break;
    case kesl_setting::current_background_theme:
      set_background_theme_color(change.value);
      kesl_broadcast_color_theme_changed();
      break;
    case kesl_setting::theme_bg_setting:
      set_background_style(change.value);
      kesl_broadcast_color_theme_changed();
      break;
    case kesl_setting::current_theme:
      set_button_theme_color(change.value);
      kesl_broadcast_color_theme_changed();
      break;
    case kesl_setting::font_colors_setting:
      kesl_ansi_text::set_palette(change.value);
      kesl_broadcast_repaint_request();
      break;
    default:
      // The other settings' widgets are not built yet.
      break;
  }
}
