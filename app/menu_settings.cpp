/*
 * Maps a configuration key to the matching TesselConfig setter and passes the value on unchanged.
 * Each case covers one key. Returning false tells the caller that the key is not one a menu item
 * sets, and no setter runs then.
 */
#include "app/menu_settings.h"

#include "config/tessel_config.h"

bool kesl_set_menu_setting(TesselConfig& config, kesl_config_key key, int value) {
  using k = kesl_config_key;
  // No range check happens here; whatever a setting accepts is left to its TesselConfig setter.
  switch (key) {
    case k::current_layout: config.set_current_layout(value); break;
    case k::group_status_display: config.set_group_status_display(value); break;
    case k::group_status_inverted_bars: config.set_group_status_inverted_bars(value); break;
    case k::status_bar: config.set_status_bar(value); break;
    case k::sky_bar: config.set_sky_bar(value); break;
    case k::hpbar_enable: config.set_hpbar_enable(value); break;
    case k::enemy_hpbar_enable: config.set_enemy_hpbar_enable(value); break;
    case k::exp_display: config.set_exp_display(value); break;
    case k::colorflash_enable: config.set_colorflash_enable(value); break;
    case k::channel_window_enable: config.set_channel_window_enable(value); break;
    case k::channel_window_dupe: config.set_channel_window_dupe(value); break;
    case k::popup_display: config.set_popup_display(value); break;
    case k::fkey_button_display: config.set_fkey_button_display(value); break;
    case k::direction_button_enable: config.set_direction_button_enable(value); break;
    case k::hint_button_enable: config.set_hint_button_enable(value); break;
    case k::button_tooltips: config.set_button_tooltips(value); break;
    case k::cmd_pushthrough: config.set_cmd_pushthrough(value); break;
    case k::local_echo: config.set_local_echo(value); break;
    case k::cmd_separator: config.set_cmd_separator(value); break;
    case k::keypad_walking: config.set_keypad_walking(value); break;
    case k::mw_scrollbar_enable: config.set_mw_scrollbar_enable(value); break;
    case k::locking_scrollback_enable: config.set_locking_scrollback_enable(value); break;
    case k::url_hotlinking: config.set_url_hotlinking(value); break;
    case k::compact_mode: config.set_compact_mode(value); break;
    // Both theme keys receive the colour codes of the menu table, such as 40 for Brown, not a
    // position in the menu.
    case k::current_theme: config.set_current_theme(value); break;
    case k::current_background_theme: config.set_current_background_theme(value); break;
    case k::theme_bg_setting: config.set_theme_bg_setting(value); break;
    case k::font_colors_setting: config.set_font_colors_setting(value); break;
    case k::automap_display: config.set_automap_display(value); break;
    case k::automap_docked: config.set_automap_docked(value); break;
    case k::speech_output: config.set_speech_output(value); break;
    case k::reader_mode: config.set_reader_mode(value); break;
    // Any key outside this list ends here, including key::count, which the menu table gives to
    // items without a setting.
    default: return false;
  }
  return true;
}
