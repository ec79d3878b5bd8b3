/*
 * Declares the whole menu bar as constexpr tables of kesl_menu_item built by small helpers, and
 * offers lookup by id and the rule for showing a mark. Each helper fixes the kind and action for
 * its sort of item: check items toggle a setting, radio items set it to a fixed value, and map
 * items carry two trailing flags set true. The bar holds seven menus in order. kesl_find_menu_item
 * searches them front to back, and kesl_menu_item_marked compares a setting's current value with
 * an item.
 */
#include "app/menu_table.h"

namespace {

using kind = kesl_menu_kind;
using act = kesl_menu_action;
using key = kesl_config_key;

// Separators and submenu ends carry id 0, which kesl_find_menu_item never matches.
constexpr kesl_menu_item separator{0, "", kind::separator};
constexpr kesl_menu_item end_submenu{0, "", kind::end_submenu};

// A submenu header also has id 0; its items follow up to the next end_submenu.
constexpr kesl_menu_item submenu(const char* label) { return {0, label, kind::submenu}; }
constexpr kesl_menu_item item(int id, const char* label, act action) { return {id, label, kind::normal, action}; }
constexpr kesl_menu_item check(int id, const char* label, key k) {
  return {id, label, kind::check, act::toggle_setting, k};
}
constexpr kesl_menu_item radio(int id, const char* label, key k, int value) {
  return {id, label, kind::radio, act::set_setting, k, value};
}
// Font colour radios keep the setting key but have their own action and carry a word, such as
// "bright" for value 1.
constexpr kesl_menu_item font_colors(int id, const char* label, int value, const char* word) {
  return {id, label, kind::radio, act::font_colors, key::font_colors_setting, value, word};
}
constexpr kesl_menu_item link(int id, const char* label) { return {id, label, kind::normal, act::web_link}; }
// key::count marks an item without a setting; the value defaults to 0 for the size steps, while
// the scale items pass 13, 9 or 7.
constexpr kesl_menu_item map_item(int id, const char* label, act action, int value = 0) {
  return {id, label, kind::normal, action, key::count, value, nullptr, true, true};
}

constexpr kesl_menu_item file_menu[] = {
    item(1, "&Connect", act::connect),
    item(2, "&Disconnect", act::disconnect),
    separator,
    item(3, "&Save Logfile", act::save_logfile),
    separator,
    item(6, "C&lear Scrollback", act::clear_scrollback),
    separator,
    item(4, "Save and &Quit", act::save_and_quit),
};

// Radio values need not follow menu order: Horizontal is 2 but listed after Vertical at 1, and the
// ids run 19, 21, 20 the same way.
constexpr kesl_menu_item preferences_menu[] = {
    submenu("Layout"),
    radio(7, "Embedded", key::current_layout, 0),
    radio(8, "Left Top", key::current_layout, 1),
    radio(9, "Left Bottom", key::current_layout, 2),
    end_submenu,
    submenu("Group Display"),
    radio(19, "Off", key::group_status_display, 0),
    radio(21, "Vertical", key::group_status_display, 1),
    radio(20, "Horizontal", key::group_status_display, 2),
    separator,
    check(22, "Bar Invert", key::group_status_inverted_bars),
    end_submenu,
    check(14, "&Status Bar", key::status_bar),
    check(15, "S&ky Bar", key::sky_bar),
    check(16, "HP Bar", key::hpbar_enable),
    check(18, "Enemy HP Bar", key::enemy_hpbar_enable),
    check(17, "E&xp Bar", key::exp_display),
    check(25, "Show &Color Flash Events", key::colorflash_enable),
    separator,
    check(23, "Tabbed &Channel Window", key::channel_window_enable),
    check(24, "D&uplicate Channel Sends in Main Window", key::channel_window_dupe),
    separator,
    check(10, "&Popup Buttons", key::popup_display),
    check(13, "&Function Key Buttons", key::fkey_button_display),
    check(12, "&Direction Buttons", key::direction_button_enable),
    check(11, "&Hint Buttons", key::hint_button_enable),
    check(26, "&Tooltips", key::button_tooltips),
    separator,
    check(27, "Select &Last Command", key::cmd_pushthrough),
    check(29, "&Enable Local Echo", key::local_echo),
    check(28, "Command Separator", key::cmd_separator),
    check(30, "Move Using &Number Pad", key::keypad_walking),
    separator,
    check(31, "Main Scrollbar", key::mw_scrollbar_enable),
    check(32, "Locking Scrollback", key::locking_scrollback_enable),
    check(33, "Enable URL Linking", key::url_hotlinking),
    separator,
    {35, "Enable Sounds", kind::check, act::system_audio},
    {36, "Enable Music", kind::check, act::system_music},
    separator,
    check(120, "Speech &Output", key::speech_output),
    check(121, "&Reader Mode", key::reader_mode),
    separator,
    item(37, "Use Default Preferences", act::reset_to_defaults),
};

// Colour codes of the nine colour themes, in menu order.
#define KESL_THEME_COLOURS(first, k)                                                                      \
  radio(first, "Red", k, 2), radio(first + 1, "Brown", k, 40), radio(first + 2, "Yellow", k, 0),          \
      radio(first + 3, "YGreen", k, 50), radio(first + 4, "Green", k, 60), radio(first + 5, "Cyan", k, 70), \
      radio(first + 6, "Blue", k, 1), radio(first + 7, "Purple", k, 80), radio(first + 8, "Grey", k, 90)

// Both colour submenus expand the same macro, so button and background share the nine colour
// codes; Button Colors take ids 47..55 and Background Colors 38..46. Among the styles, Bubbles is
// 4 and Maze3 is 5, again out of menu order.
constexpr kesl_menu_item themes_menu[] = {
    submenu("Button Colors"),
    KESL_THEME_COLOURS(47, key::current_theme),
    end_submenu,
    submenu("Background Colors"),
    KESL_THEME_COLOURS(38, key::current_background_theme),
    end_submenu,
    submenu("Background Styles"),
    radio(56, "None", key::theme_bg_setting, 0),
    radio(57, "Solid", key::theme_bg_setting, 1),
    radio(58, "Maze1", key::theme_bg_setting, 2),
    radio(59, "Maze2", key::theme_bg_setting, 3),
    radio(60, "Maze3", key::theme_bg_setting, 5),
    radio(61, "Bubbles", key::theme_bg_setting, 4),
    end_submenu,
    item(62, "Default Color/Background", act::default_theme),
    separator,
    submenu("Font Colors"),
    font_colors(63, "Default", 0, "default"),
    font_colors(64, "ZMud Font Colors", 2, "ZMud-style"),
    font_colors(65, "GMud Font Colors", 3, "GMud-style"),
    font_colors(66, "Bright Font Colors", 1, "bright"),
    end_submenu,
    item(67, "Bigger Font", act::bigger_font),
    item(68, "Smaller Font", act::smaller_font),
    check(34, "Compact Font", key::compact_mode),
    separator,
    item(69, "Change &Font", act::change_main_font),
    item(70, "Change &Button/UI Font", act::change_button_font),
};
#undef KESL_THEME_COLOURS

// The one entry takes its id from a named constant, has no action or setting, and its trailing
// flag is false.
constexpr kesl_menu_item popups_menu[] = {
    {kesl_menu_popups_not_connected, "Not Connected", kind::normal, act::none, key::count, 0, nullptr, false},
};

// Id 85 appears both here and in online_info_menu; since Maps comes first in the bar,
// kesl_find_menu_item returns this entry, and both are web links.
constexpr kesl_menu_item maps_menu[] = {
    link(85, "&Online Maps"),
    separator,
    {71, "&Automap", kind::check, act::toggle_automap, key::automap_display},
    {72, "Docked Map", kind::check, act::toggle_docked_map, key::automap_docked},
    separator,
    map_item(73, "Big Map", act::automap_scale, 13),
    map_item(74, "Medium Map", act::automap_scale, 9),
    map_item(75, "Small Map", act::automap_scale, 7),
    separator,
    map_item(76, "Increase Map Size", act::automap_bigger),
    map_item(77, "Decrease Map Size", act::automap_smaller),
};

constexpr kesl_menu_item online_info_menu[] = {
    link(81, "Vellmoor &Web Site"),
    link(82, "Player &Forums"),
    link(84, "&Help Search"),
    separator,
    link(85, "&Maps"),
    link(88, "&Quests"),
    link(87, "S&pells and Skills"),
    link(86, "&Shops and Stores"),
    separator,
    link(90, "Game &Rules"),
    link(91, "All &Commands"),
    link(92, "S&ocials"),
    link(93, "F.A.&Q."),
    separator,
    link(94, "Recent &Changes"),
};

constexpr kesl_menu_item help_menu[] = {
    item(78, "&Keyboard Shortcuts", act::keyboard_list),
    item(79, "&Basic Commands", act::basic_help),
    item(80, "&More Commands", act::more_help),
    separator,
    item(95, "&About", act::about),
};

// This order is both the menu bar order and the search order of kesl_find_menu_item.
constexpr kesl_menu menu_bar[] = {
    {"&File", file_menu},
    {"&Preferences", preferences_menu},
    {"&Themes", themes_menu},
    {"&Popups", popups_menu},
    {"&Maps", maps_menu},
    {"Online &Info", online_info_menu},
    {"&Help", help_menu},
};

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const kesl_menu> kesl_menu_bar_table() { return menu_bar; }

const kesl_menu_item* kesl_find_menu_item(int id) {
  // Zero and negative ids are rejected at once, so separators and submenu markers are never found.
  if (id <= 0) return nullptr;
  for (const kesl_menu& menu : menu_bar)
    for (const kesl_menu_item& entry : menu.items)
      if (entry.id == id) return &entry;
  return nullptr;
}

bool kesl_menu_item_marked(const kesl_menu_item& item, int setting_value) {
  // A radio item is marked when the setting equals its value, such as Brown when the theme is 40,
  // and a check item when the setting is non-zero; no other kind is marked.
  if (item.kind == kesl_menu_kind::radio) return setting_value == item.value;
  if (item.kind == kesl_menu_kind::check) return setting_value != 0;
  return false;
}
