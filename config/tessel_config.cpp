/*
 * Keeps the settings of the character configuration in use and shows them in the menus and the
 * window through the ports. It owns a default record plus at most one loaded named record, and
 * active_ points at one of the two. Each public change opens a change_scope. The outermost scope
 * snapshots all values and, when it closes, tells subscribers every setting that differs. Two
 * constant tables map settings to their menu items: plain check items and radio groups. store,
 * refresh_preference_menu and check_radio use these tables to place the check marks. The sound and
 * music switches are kept in the system config rather than in the character record.
 */
#include "config/tessel_config.h"

#include <string>

#include "config/system_config.h"
#include "core/log.h"

namespace {

using key = kesl_config_key;

// Plain check items and the settings they show.
struct check_item {
  // The setting whose value decides the item's check mark.
  key setting;
  int menu_id;
};
// check_item_menu returns the first entry for a setting, so each setting should appear here at
// most once.
constexpr check_item check_items[] = {
    {key::keypad_walking, KESL_MENU_NUMBER_PAD},
    {key::url_hotlinking, KESL_MENU_URL_LINKING},
    {key::compact_mode, KESL_MENU_COMPACT_FONT},
    {key::cmd_pushthrough, KESL_MENU_SELECT_LAST_COMMAND},
    {key::local_echo, KESL_MENU_LOCAL_ECHO},
    {key::cmd_separator, KESL_MENU_COMMAND_SEPARATOR},
    {key::button_tooltips, KESL_MENU_TOOLTIPS},
    {key::direction_button_enable, KESL_MENU_DIRECTION_BUTTONS},
    {key::hint_button_enable, KESL_MENU_HINT_BUTTONS},
    {key::fkey_button_display, KESL_MENU_FUNCTION_KEY_BUTTONS},
    {key::status_bar, KESL_MENU_STATUS_BAR},
    {key::sky_bar, KESL_MENU_SKY_BAR},
    {key::exp_display, KESL_MENU_EXP_BAR},
    {key::hpbar_enable, KESL_MENU_HP_BAR},
    {key::enemy_hpbar_enable, KESL_MENU_ENEMY_HP_BAR},
    {key::popup_display, KESL_MENU_POPUP_BUTTONS},
    {key::mw_scrollbar_enable, KESL_MENU_MAIN_SCROLLBAR},
    {key::locking_scrollback_enable, KESL_MENU_LOCKING_SCROLLBACK},
    {key::group_status_inverted_bars, KESL_MENU_GROUP_BAR_INVERT},
    {key::automap_docked, KESL_MENU_DOCKED_MAP},
    {key::automap_display, KESL_MENU_AUTOMAP},
    {key::channel_window_enable, KESL_MENU_CHANNEL_WINDOW},
    {key::channel_window_dupe, KESL_MENU_CHANNEL_DUPLICATE},
    {key::colorflash_enable, KESL_MENU_COLOR_FLASH},
    {key::speech_output, KESL_MENU_SPEECH_OUTPUT},
    {key::reader_mode, KESL_MENU_READER_MODE},
};

// Zero means the setting has no plain check item; store then places no check mark for it.
int check_item_menu(key setting) {
  for (const check_item& item : check_items) {
    if (item.setting == setting) return item.menu_id;
  }
  return 0;
}

// Radio groups: each value with an item, and the item checked for any other
// value when the whole menu is refreshed.
struct radio_choice {
  int value;
  int menu_id;
};
struct radio_group {
  key setting;
  const radio_choice* choices;
  // Must equal the length of the array that choices points to; check_radio reads exactly this many
  // entries.
  int count;
  // The item checked when no choice matches the value and the caller asked for the fallback.
  int fallback_menu_id;
};

// Colour codes in menu order: Red, Brown, Yellow, YGreen, Green, Cyan, Blue, Purple, Grey.
constexpr int colour_codes[] = {2, 40, 0, 50, 60, 70, 1, 80, 90};
// Pairs the index-th colour code with the item at first_id + index. For example, index 6 gives
// value colour_codes[6] (1) and item first_id + 6, so a row's items follow menu order.
constexpr radio_choice colour_choices(int first_id, int index) { return {colour_codes[index], first_id + index}; }

constexpr radio_choice layout_choices[] = {
    {0, KESL_MENU_LAYOUT_EMBEDDED}, {1, KESL_MENU_LAYOUT_LEFT_TOP}, {2, KESL_MENU_LAYOUT_LEFT_BOTTOM}};
constexpr radio_choice group_choices[] = {
    {0, KESL_MENU_GROUP_OFF}, {1, KESL_MENU_GROUP_VERTICAL}, {2, KESL_MENU_GROUP_HORIZONTAL}};
constexpr radio_choice font_colour_choices[] = {{0, KESL_MENU_FONT_COLORS_DEFAULT},
                                                {1, KESL_MENU_FONT_COLORS_BRIGHT},
                                                {2, KESL_MENU_FONT_COLORS_ZMUD},
                                                {3, KESL_MENU_FONT_COLORS_GMUD}};
// Expands to the nine colour choices for the row whose first item is first.
#define KESL_COLOUR_ROW(first)                                                                     \
  {colour_choices(first, 0), colour_choices(first, 1), colour_choices(first, 2),                   \
   colour_choices(first, 3), colour_choices(first, 4), colour_choices(first, 5),                   \
   colour_choices(first, 6), colour_choices(first, 7), colour_choices(first, 8)}
constexpr radio_choice button_colour_choices[] = KESL_COLOUR_ROW(KESL_MENU_BUTTON_COLOR_FIRST);
constexpr radio_choice background_colour_choices[] = KESL_COLOUR_ROW(KESL_MENU_BACKGROUND_COLOR_FIRST);
#undef KESL_COLOUR_ROW
// Menu order None, Solid, Maze1, Maze2, Maze3, Bubbles; Maze3 is style 5.
constexpr radio_choice style_choices[] = {{0, KESL_MENU_STYLE_FIRST},     {1, KESL_MENU_STYLE_FIRST + 1},
                                          {2, KESL_MENU_STYLE_FIRST + 2}, {3, KESL_MENU_STYLE_FIRST + 3},
                                          {5, KESL_MENU_STYLE_FIRST + 4}, {4, KESL_MENU_STYLE_FIRST + 5}};

// Index of Red in colour_codes, so the colour groups fall back to their first item.
constexpr int red_index = 0;
constexpr radio_group radio_groups[] = {
    {key::current_layout, layout_choices, 3, KESL_MENU_LAYOUT_EMBEDDED},
    {key::group_status_display, group_choices, 3, KESL_MENU_GROUP_OFF},
    {key::font_colors_setting, font_colour_choices, 4, KESL_MENU_FONT_COLORS_DEFAULT},
    {key::current_theme, button_colour_choices, 9, KESL_MENU_BUTTON_COLOR_FIRST + red_index},
    {key::current_background_theme, background_colour_choices, 9, KESL_MENU_BACKGROUND_COLOR_FIRST + red_index},
    {key::theme_bg_setting, style_choices, 6, KESL_MENU_STYLE_FIRST},
};

// Returns nullptr for settings that have no radio group, which check_radio and store use to skip
// radio marks.
const radio_group* radio_group_of(key setting) {
  for (const radio_group& group : radio_groups) {
    if (group.setting == setting) return &group;
  }
  return nullptr;
}

}  // namespace

// Binds the instance to the system config singleton and leaves the ports argument to the
// constructor's default; set_ports replaces the ports later.
TesselConfig& TesselConfig::instance() {
  static TesselConfig manager(kesl_client_system_config::instance());
  return manager;
}

// active_ starts at the default record, which is owned for the whole lifetime, so it has a record
// to point at from the start.
TesselConfig::TesselConfig(kesl_client_system_config& system, const kesl_config_ports& ports)
    : system_(system),
      ports_(ports),
      default_(std::make_unique<character_config>()),
      active_(default_.get()) {}

TesselConfig::~TesselConfig() = default;

void TesselConfig::set_ports(const kesl_config_ports& ports) { ports_ = ports; }

void TesselConfig::subscribe(kesl_config_subscriber& subscriber) {
  // Removing the subscriber first keeps a repeated subscribe from adding a second entry; it only
  // moves the subscriber to the end.
  unsubscribe(subscriber);
  subscribers_.push_back(&subscriber);
}

void TesselConfig::unsubscribe(kesl_config_subscriber& subscriber) {
  std::erase(subscribers_, &subscriber);
}

TesselConfig::change_scope::change_scope(TesselConfig& config) : config_(config) {
  // Only the outermost scope takes a snapshot. For example, select_character_config at depth 1
  // calls get_or_load, which reaches depth 2, and closing that inner scope notifies no one.
  if (config_.change_depth_++ == 0) config_.before_ = config_.current_values();
}

TesselConfig::change_scope::~change_scope() {
  // Nested scopes only decrement the depth; the report goes out when the last one closes, so each
  // setting is announced once per outer call.
  if (--config_.change_depth_ == 0) config_.tell_differences(config_.before_);
}

TesselConfig::setting_values TesselConfig::current_values() const {
  setting_values values;
  // The first kesl_config_int_key_count settings share their numbering with the config keys, which
  // this cast relies on. The font sizes then overwrite their own slots.
  for (int i = 0; i < kesl_config_int_key_count; ++i) values.numbers[i] = active_->get(static_cast<kesl_config_key>(i));
  values.numbers[static_cast<int>(kesl_setting::font_size)] = active_->font_size();
  values.numbers[static_cast<int>(kesl_setting::button_font_size)] = active_->button_font_size();
  // A null font face is stored as empty text, so a missing font and an empty one compare as equal
  // and cause no change.
  values.font_face = active_->font() ? active_->font() : "";
  values.button_font_face = active_->button_font() ? active_->button_font() : "";
  return values;
}

void TesselConfig::tell_differences(const setting_values& before) {
  // With no subscribers the second snapshot and the comparison are skipped entirely.
  if (subscribers_.empty()) return;
  const setting_values after = current_values();
  std::vector<kesl_setting_change> changes;
  for (int i = 0; i < kesl_setting_count; ++i) {
    const auto setting = static_cast<kesl_setting>(i);
    if (setting == kesl_setting::font_face) {
      // The text pointer refers into the local after, so it is valid only while the listeners are
      // being called and must be copied to be kept.
      if (after.font_face != before.font_face) changes.push_back({setting, 0, after.font_face.c_str()});
    } else if (setting == kesl_setting::button_font_face) {
      if (after.button_font_face != before.button_font_face)
        changes.push_back({setting, 0, after.button_font_face.c_str()});
    } else if (after.numbers[i] != before.numbers[i]) {
      changes.push_back({setting, after.numbers[i], nullptr});
    }
  }
  // A subscriber may unsubscribe (or subscribe another) while it hears.
  const std::vector<kesl_config_subscriber*> listeners = subscribers_;
  // Listeners hear every change in setting order, and each change goes to all listeners before the
  // next change.
  for (const kesl_setting_change& change : changes)
    for (kesl_config_subscriber* listener : listeners) listener->setting_changed(change);
}

character_config* TesselConfig::get_or_load(const char* name) {
  const change_scope scope(*this);
  // A null or empty name yields the default record and leaves the loaded record alone.
  if (!name || !*name) return default_.get();
  if (loaded_ && loaded_->is_named(name)) {
    kesl_log_at(2, "TesselConfig::get_or_load() - got already loaded config '%s'.\n", name);
    return loaded_.get();
  }
  // Only one named record is kept, so the current one is saved before it is replaced.
  if (loaded_) save_character_config_file();
  auto fresh = std::make_unique<character_config>();
  if (fixme_temporary_extract_function(name, fresh.get())) {
    kesl_log_at(2, "TesselConfig::get_or_load() - load of config '%s' success.\n", name);
  } else {
    // A configuration that cannot be extracted starts as a copy of the loaded record if there is
    // one, otherwise of the default.
    const character_config& base = loaded_ ? *loaded_ : *default_;
    kesl_log_at(2, "TesselConfig::get_or_load() - creating new config '%s' based on '%s'\n", name, base.name());
    fresh->copyfrom(base);
    fresh->set_name(name);
    keep_unreadable_file(*fresh);
  }
  // The active reference must never outlive the record it points to.
  const bool active_was_loaded = loaded_ && active_ == loaded_.get();
  loaded_ = std::move(fresh);
  // If active_ pointed at the replaced record it now points at the new one; if it pointed at the
  // default, it stays there.
  if (active_was_loaded) active_ = loaded_.get();
  return loaded_.get();
}

void TesselConfig::save_character_config_file() {
  // Only a loaded record with a non-empty name is written; the default record is not saved by this
  // function.
  if (loaded_ && *loaded_->name()) {
    kesl_log_at(3, "TesselConfig::save_character_config_file() - config name '%s'\n", loaded_->name());
    loaded_->save_config_xml();
  } else {
    kesl_log_at(3, "TesselConfig::save_character_config_file() - no config loaded, doing nothing.\n");
  }
}

void TesselConfig::keep_unreadable_file(character_config& record) {
  const std::string name = record.name();
  // Kept aside means the unreadable file was moved away and the new record saves normally. Left in
  // place means saving is blocked so the file is not overwritten.
  switch (kesl_keep_unreadable_character_file(name.c_str())) {
    case kesl_unreadable_file::none:
      return;
    case kesl_unreadable_file::kept_aside:
      // Notices add up until take_player_notice takes them.
      player_notice_ += "The saved settings of " + name + " could not be read. They were kept as char_configs/" +
                        name + ".cfg.unreadable, and " + name + " starts with fresh settings.\n";
      return;
    case kesl_unreadable_file::left_in_place:
      record.block_saving();
      player_notice_ += "The saved settings of " + name + " could not be read. Changes to the settings of " + name +
                        " will not be saved, so that file stays as it is.\n";
      return;
  }
}

void TesselConfig::save_all_settings() {
  // The exit path writes the character file first, then forces out any system save still held back
  // by the throttle.
  save_character_config_file();
  system_.flush_pending_save();
}

std::string TesselConfig::take_player_notice() {
  std::string notice;
  // Swapping empties the pending text, so each notice is handed out only once.
  notice.swap(player_notice_);
  return notice;
}

void TesselConfig::setup_default_config(const char* previous_name) {
  const change_scope scope(*this);
  if (previous_name && *previous_name) {
    kesl_log_at(3, "TesselConfig::setup_default_config() - trying to use previous config '%s'.\n", previous_name);
    character_config* record = get_or_load(previous_name);
    if (!record) {
      kesl_log_at(3, "TesselConfig::setup_default_config() - unable to load or find previous config, using "
                     "default.\n");
      record = default_.get();
    }
    // Only fonts are applied afterwards; menus and window settings are left to other calls.
    active_ = record;
  } else {
    kesl_log_at(3, "TesselConfig::setup_default_config() - no previous config specified, using default.\n");
    active_ = default_.get();
  }
  apply_fonts();
}

void TesselConfig::select_character_config(const char* name) {
  const change_scope scope(*this);
  // Theme marks are placed with their fallback, so a stored value not found in the menu still
  // checks an item.
  active_ = get_or_load(name);
  check_radio(key::current_theme, active_->current_theme(), true);
  check_radio(key::current_background_theme, active_->current_background_theme(), true);
  check_radio(key::theme_bg_setting, active_->theme_bg_setting(), true);
  ports_.fonts->apply_background_theme(active_->current_background_theme(), active_->theme_bg_setting());
  ports_.fonts->apply_button_theme(active_->current_theme());
  apply_settings();
  apply_fonts();
  std::string face;
  int size = 0;
  // Reads back the fonts actually installed, so the record keeps the face and size in use rather
  // than the ones requested.
  if (ports_.fonts->current_main_font(face, size)) active_->set_font_from(face.c_str(), size);
  if (ports_.fonts->current_button_font(face, size)) active_->set_button_font_from(face.c_str(), size);
  // Remembers this name in the system config, whose save is throttled.
  system_.set_session_name(name);
}

void TesselConfig::reset_to_defaults() {
  const change_scope scope(*this);
  active_->load_defaults();
  // These marks are refreshed again by apply_settings below, together with the whole menu.
  check(KESL_MENU_SELECT_LAST_COMMAND, active_->cmd_pushthrough());
  check(KESL_MENU_LOCAL_ECHO, active_->local_echo());
  check(KESL_MENU_COMMAND_SEPARATOR, active_->cmd_separator());
  check(KESL_MENU_NUMBER_PAD, active_->keypad_walking());
  ports_.input->set_keypad_walking(active_->keypad_walking());
  check(KESL_MENU_LOCKING_SCROLLBACK, active_->locking_scrollback_enable());
  check(KESL_MENU_URL_LINKING, active_->url_hotlinking());
  ports_.text->set_url_linking(active_->url_hotlinking() != 0);
  check(KESL_MENU_COLOR_FLASH, active_->colorflash_enable());
  apply_settings();
}

void TesselConfig::apply_settings() {
  // Marks are refreshed before the ports act, and a relayout is requested last.
  refresh_preference_menu();
  ports_.input->set_keypad_walking(active_->keypad_walking());
  ports_.input->reread_options();
  ports_.automap->set_scale(active_->automap_size());
  ports_.automap->show(active_->automap_display() != 0);
  ports_.window->show_main_scrollbar(active_->mw_scrollbar_enable() != 0);
  ports_.window->apply_layout();
  ports_.window->show_channel_window(active_->channel_window_enable() != 0);
  // The status display and status bar are only shown or hidden while logged in.
  if (ports_.window->is_logged_in()) {
    ports_.window->show_status_display(active_->exp_display() || active_->hpbar_enable() || active_->enemy_hpbar_enable());
    ports_.window->show_status_bar(active_->status_bar() != 0);
  }
  ports_.window->request_relayout();
}

void TesselConfig::apply_fonts() {
  const char* face = active_->font();
  // When the face cannot be installed, only the size is applied to the font already in use.
  if (!ports_.fonts->install_main_font(face ? face : "", active_->font_size())) {
    ports_.fonts->set_main_font_size(active_->font_size());
  }
  const char* button_face = active_->button_font();
  if (!ports_.fonts->install_button_font(button_face ? button_face : "", active_->button_font_size())) {
    ports_.fonts->set_button_font_size(active_->button_font_size());
  }
  ports_.fonts->apply_compact_mode(active_->compact_mode());
}

void TesselConfig::refresh_preference_menu() {
  for (const check_item& item : check_items) check(item.menu_id, active_->get(item.setting));
  // Radios are refreshed with their fallback, so every group ends up with an item checked.
  for (const radio_group& group : radio_groups) check_radio(group.setting, active_->get(group.setting), true);
  // The sound and music marks come from the system config, not from the character record.
  check(KESL_MENU_ENABLE_SOUNDS, system_.system_audio_enable());
  check(KESL_MENU_ENABLE_MUSIC, system_.system_music_enable());
}

bool TesselConfig::store(kesl_config_key setting, int value, bool on_change_only, bool mark) {
  // Returning false for an unchanged value lets callers skip their window and font work.
  if (on_change_only && active_->get(setting) == value) return false;
  active_->set(setting, value);
  // With mark false the value is stored but no menu item is touched.
  if (!mark) return true;
  const int menu_id = check_item_menu(setting);
  if (menu_id) check(menu_id, value);
  // Radio marks are placed without the fallback, so an unknown value leaves the group's marks as
  // they were.
  if (radio_group_of(setting)) check_radio(setting, value, false);
  return true;
}

void TesselConfig::check(int menu_id, int value) { ports_.menus->check_menu_item(menu_id, value != 0); }

void TesselConfig::check_radio(kesl_config_key setting, int value, bool with_fallback) {
  const radio_group* group = radio_group_of(setting);
  if (!group) return;
  for (int i = 0; i < group->count; ++i) {
    // The first choice with a matching value is checked.
    if (group->choices[i].value == value) {
      ports_.menus->check_menu_item(group->choices[i].menu_id, true);
      return;
    }
  }
  if (with_fallback) ports_.menus->check_menu_item(group->fallback_menu_id, true);
}

void TesselConfig::show_status_parts_changed() {
  ports_.window->status_display_settings_changed();
  if (ports_.window->is_logged_in()) {
    ports_.window->show_status_display(active_->exp_display() || active_->hpbar_enable() || active_->enemy_hpbar_enable());
  }
  ports_.window->request_relayout();
}

void TesselConfig::set_keypad_walking(int value) {
  const change_scope scope(*this);
  // Passing false for on_change_only stores and applies even an unchanged value.
  store(key::keypad_walking, value, false);
  ports_.input->set_keypad_walking(value);
}

void TesselConfig::set_url_hotlinking(int value) {
  const change_scope scope(*this);
  store(key::url_hotlinking, value, false);
  ports_.text->set_url_linking(value != 0);
}

void TesselConfig::set_compact_mode(int value) {
  const change_scope scope(*this);
  store(key::compact_mode, value, false);
  ports_.fonts->apply_compact_mode(value);
}

void TesselConfig::set_cmd_pushthrough(int value) {
  const change_scope scope(*this);
  store(key::cmd_pushthrough, value, false);
  ports_.input->reread_options();
}

void TesselConfig::set_cmd_separator(int value) {
  const change_scope scope(*this);
  store(key::cmd_separator, value, false);
}
void TesselConfig::set_local_echo(int value) {
  const change_scope scope(*this);
  store(key::local_echo, value, false);
}
void TesselConfig::set_colorflash_enable(int value) {
  const change_scope scope(*this);
  store(key::colorflash_enable, value, false);
}
void TesselConfig::set_group_status_inverted_bars(int value) {
  const change_scope scope(*this);
  store(key::group_status_inverted_bars, value, false);
}
void TesselConfig::set_locking_scrollback_enable(int value) {
  const change_scope scope(*this);
  store(key::locking_scrollback_enable, value, false);
}
// The channel window items keep their own check marks.
void TesselConfig::set_channel_window_dupe(int value) {
  const change_scope scope(*this);
  store(key::channel_window_dupe, value, false, false);
}
void TesselConfig::set_automap_display(int value) {
  const change_scope scope(*this);
  // Written straight into the record: no menu mark and no port is updated here.
  active_->set(key::automap_display, value);
}
void TesselConfig::set_automap_docked(int value) {
  const change_scope scope(*this);
  active_->set(key::automap_docked, value);
}
void TesselConfig::set_automap_size(int value) {
  const change_scope scope(*this);
  active_->set(key::automap_size, value);
}

void TesselConfig::set_button_tooltips(int value) {
  const change_scope scope(*this);
  store(key::button_tooltips, value, false);
  ports_.fonts->set_button_tooltips(value != 0);
}

void TesselConfig::set_hint_button_enable(int value) {
  const change_scope scope(*this);
  // A relayout is requested only when the stored value really changed.
  if (store(key::hint_button_enable, value, true)) ports_.window->request_relayout();
}

void TesselConfig::set_direction_button_enable(int value) {
  const change_scope scope(*this);
  if (store(key::direction_button_enable, value, true)) ports_.window->request_relayout();
}

void TesselConfig::set_fkey_button_display(int value) {
  const change_scope scope(*this);
  if (store(key::fkey_button_display, value, true)) ports_.window->request_relayout();
}

void TesselConfig::set_popup_display(int value) {
  const change_scope scope(*this);
  if (store(key::popup_display, value, true)) ports_.window->request_relayout();
}

void TesselConfig::set_mw_scrollbar_enable(int value) {
  const change_scope scope(*this);
  if (!store(key::mw_scrollbar_enable, value, true)) return;
  ports_.window->show_main_scrollbar(value != 0);
  ports_.window->request_relayout();
}

void TesselConfig::set_status_bar(int value) {
  const change_scope scope(*this);
  if (!store(key::status_bar, value, true)) return;
  if (ports_.window->is_logged_in()) ports_.window->show_status_bar(value != 0);
  ports_.window->request_relayout();
}

void TesselConfig::set_sky_bar(int value) {
  const change_scope scope(*this);
  if (!store(key::sky_bar, value, true)) return;
  if (ports_.window->is_logged_in()) ports_.window->show_sky_bar(value != 0);
  ports_.window->request_relayout();
}

void TesselConfig::set_exp_display(int value) {
  const change_scope scope(*this);
  if (store(key::exp_display, value, true)) show_status_parts_changed();
}

void TesselConfig::set_hpbar_enable(int value) {
  const change_scope scope(*this);
  if (store(key::hpbar_enable, value, true)) show_status_parts_changed();
}

void TesselConfig::set_enemy_hpbar_enable(int value) {
  const change_scope scope(*this);
  if (store(key::enemy_hpbar_enable, value, true)) show_status_parts_changed();
}

void TesselConfig::set_group_status_display(int value) {
  const change_scope scope(*this);
  if (!store(key::group_status_display, value, true)) return;
  // Only a zero value hides the group display; other values rely on the relayout to show it.
  if (value == 0) ports_.window->hide_group_display();
  ports_.window->request_relayout();
}

void TesselConfig::set_current_layout(int value) {
  const change_scope scope(*this);
  if (store(key::current_layout, value, true)) ports_.window->apply_layout();
}

void TesselConfig::set_channel_window_enable(int value) {
  const change_scope scope(*this);
  // The value is stored without a menu mark, because the channel window items keep their own
  // marks.
  if (!store(key::channel_window_enable, value, true, false)) return;
  ports_.window->show_channel_window(value != 0);
  ports_.window->request_relayout();
}

void TesselConfig::set_channel_window_height(int value) {
  const change_scope scope(*this);
  active_->set(key::channel_window_height, value);
  ports_.window->request_relayout();
}

void TesselConfig::set_input_height(int value) {
  const change_scope scope(*this);
  active_->set(key::input_height, value);
  ports_.window->request_relayout();
}

void TesselConfig::set_current_theme(int value) {
  const change_scope scope(*this);
  if (store(key::current_theme, value, true)) ports_.fonts->apply_button_theme(value);
}

void TesselConfig::set_current_background_theme(int value) {
  const change_scope scope(*this);
  if (store(key::current_background_theme, value, true)) {
    ports_.fonts->apply_background_theme(value, active_->theme_bg_setting());
  }
}

void TesselConfig::set_theme_bg_setting(int value) {
  const change_scope scope(*this);
  if (store(key::theme_bg_setting, value, true)) {
    ports_.fonts->apply_background_theme(active_->current_background_theme(), value);
  }
}

// The "Font Colors" items keep their own marks; the setter only switches the palette.
void TesselConfig::set_font_colors_setting(int value) {
  const change_scope scope(*this);
  if (store(key::font_colors_setting, value, true, false)) ports_.text->select_ansi_palette(value);
}

void TesselConfig::set_speech_output(int value) {
  const change_scope scope(*this);
  // Any non-zero value is stored as 1; for example, 5 is stored as 1.
  store(key::speech_output, value != 0, false);
}
void TesselConfig::set_reader_mode(int value) {
  const change_scope scope(*this);
  store(key::reader_mode, value != 0, false);
}
void TesselConfig::set_speech_cut_on_typing(int value) {
  const change_scope scope(*this);
  store(key::speech_cut_on_typing, value != 0, false);
}

void TesselConfig::set_system_switch(bool music, int flag) {
  // current and other are read before any change, so the stop decision below uses the other
  // switch's saved value.
  const int current = music ? system_.system_music_enable() : system_.system_audio_enable();
  const int other = music ? system_.system_audio_enable() : system_.system_music_enable();
  if (flag == current) return;
  // Turning a switch on needs running audio. If the audio cannot start, the request becomes a
  // switch-off, and the menu mark then shows the stored value.
  if (flag && !ports_.audio->running() && !ports_.audio->start()) {
    kesl_log_at(1, music ? "TesselConfig::SetSystemMusic() - unable to start audio.  Disabling.\n"
                         : "TesselConfig::SetSystemAudio() - unable to start audio.  Disabling.\n");
    flag = 0;
  }
  // Audio is stopped only when both switches end up off.
  if (!flag && !other) ports_.audio->stop();
  if (music) {
    system_.set_system_music(flag);
    ports_.audio->set_music_suspended(!flag);
    // The mark is read back from the system config, so it shows what was stored.
    check(KESL_MENU_ENABLE_MUSIC, system_.system_music_enable());
  } else {
    system_.set_system_audio(flag);
    ports_.audio->set_sound_effects_muted(!flag);
    check(KESL_MENU_ENABLE_SOUNDS, system_.system_audio_enable());
  }
}

void TesselConfig::SetSystemAudio(int flag) { set_system_switch(false, flag); }
void TesselConfig::SetSystemMusic(int flag) { set_system_switch(true, flag); }

void TesselConfig::start_audio_at_startup() {
  // If either switch is on but the audio cannot start, both are turned off. Audio is switched off
  // first while music is still on, so the stop happens on the music call.
  if ((system_.system_audio_enable() || system_.system_music_enable()) && !ports_.audio->running() &&
      !ports_.audio->start()) {
    kesl_log_at(2, "Warning in kesl_mw::delayed_initialization() - unable to open audio path.  Disabling in config.\n");
    SetSystemAudio(0);
    SetSystemMusic(0);
  }
  // Anything left switched off is muted or suspended so the audio path stays quiet.
  if (!system_.system_audio_enable()) ports_.audio->set_sound_effects_muted(true);
  if (!system_.system_music_enable()) ports_.audio->set_music_suspended(true);
}

void TesselConfig::change_channel_window_height(int delta) {
  const change_scope scope(*this);
  int height = active_->channel_window_height() + delta;
  // Clamped to 10 through 80; for example, 75 + 10 = 85 is stored as 80.
  if (height < 10) height = 10;
  if (height > 80) height = 80;
  set_channel_window_height(height);
}

void TesselConfig::change_input_height(int delta) {
  const change_scope scope(*this);
  int height = active_->input_height() + delta;
  // Past 800 the next load would reset the height to its default of 48.
  if (height < 24) height = 24;
  if (height > 800) height = 800;
  set_input_height(height);
}

void TesselConfig::resize_main_font(int size) {
  ports_.fonts->set_main_font_size(size);
  std::string face;
  int live_size = 0;
  // The record takes the live face and size; if those cannot be read, only the requested size is
  // stored.
  if (ports_.fonts->current_main_font(face, live_size)) active_->set_font_from(face.c_str(), live_size);
  else active_->set_font_size(size);
}

void TesselConfig::bigger_font() {
  const change_scope scope(*this);
  // Grows by one point up to 150; at 150 nothing changes.
  if (active_->font_size() < 150) resize_main_font(active_->font_size() + 1);
}

void TesselConfig::smaller_font() {
  const change_scope scope(*this);
  // Shrinks by one point down to 3; at 3 nothing changes.
  if (active_->font_size() - 1 >= 3) resize_main_font(active_->font_size() - 1);
}

void TesselConfig::set_main_font(const char* face, int point_size) {
  const change_scope scope(*this);
  // Only the record changes; installing the font is left to apply_fonts.
  active_->set_font_from(face, point_size);
}

void TesselConfig::set_button_font(const char* face, int point_size) {
  const change_scope scope(*this);
  active_->set_button_font_from(face, point_size);
}
