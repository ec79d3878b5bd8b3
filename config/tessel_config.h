#pragma once
// The one place through which the client reads and changes preferences. It
// owns the character configurations: a default record (never saved) and at
// most one named record loaded for a character; the active one is what every
// getter and setter uses. Setters store the value and then have the window
// show it through the ports of config/config_ports.h (check marks,
// re-layout, fonts, themes, palette); the two system-wide audio switches live in the system
// configuration and start or stop the audio output.
//
// Start-up calls setup_default_config with the system configuration's
// curr_config; a login calls select_character_config. The main window
// hands over its ports with set_ports once it exists.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "config/character_config.h"
#include "config/config_keys.h"
#include "config/config_ports.h"
#include "config/config_subscriber.h"

class kesl_client_system_config;

class TesselConfig {
 public:
  // The process-wide manager, bound to kesl_client_system_config::instance().
  static TesselConfig& instance();

  explicit TesselConfig(kesl_client_system_config& system, const kesl_config_ports& ports = kesl_config_ports());
  ~TesselConfig();
  TesselConfig(const TesselConfig&) = delete;
  TesselConfig& operator=(const TesselConfig&) = delete;

  // A slot left at its default does nothing.
  void set_ports(const kesl_config_ports& ports);
  const kesl_config_ports& ports() const { return ports_; }
  // Every change of a setting of the active record (including a switch to
  // another record) is told to each subscriber, once, after the operation
  // that made it. A subscriber must unsubscribe before it is destroyed.
  void subscribe(kesl_config_subscriber& subscriber);
  void unsubscribe(kesl_config_subscriber& subscriber);

  // The record for a name: the default for null or empty, the loaded one when
  // it has that name, else a new one read from its file or copied from the
  // previous (or default) record. The previous named record is saved first.
  // A character file that is there but cannot be loaded is never written
  // over: it is moved aside (see kesl_keep_unreadable_character_file) and a
  // notice for the player is kept until take_player_notice.
  character_config* get_or_load(const char* name);
  void save_character_config_file();
  // Everything that is due to be written: the loaded character's file and a
  // change of the system configuration still held back by its once-a-second
  // limit. The periodic save and the exit path call this.
  void save_all_settings();
  // Text for the player about settings that could not be read, once; empty
  // when there is nothing to tell.
  std::string take_player_notice();
  void setup_default_config(const char* previous_name);
  void select_character_config(const char* name);
  void reset_to_defaults();
  void apply_settings();
  void apply_fonts();
  void refresh_preference_menu();

  single_popup_window find_popup_window(const char* name) const { return active_->find_popup_window(name); }
  void store_popup_window(const single_popup_window& record) { active_->store_popup_window(record); }

  character_config& active() { return *active_; }
  const character_config& active() const { return *active_; }
  character_config& default_config() { return *default_; }
  const character_config* loaded() const { return loaded_.get(); }

#define KESL_CONFIG_KEY_GETTER(key, value) \
  int get_##key() const { return active_->get(kesl_config_key::key); }
  KESL_CHARACTER_CONFIG_INT_KEYS(KESL_CONFIG_KEY_GETTER)
#undef KESL_CONFIG_KEY_GETTER

  void set_keypad_walking(int value);
  void set_url_hotlinking(int value);
  void set_compact_mode(int value);
  void set_cmd_pushthrough(int value);
  void set_cmd_separator(int value);
  void set_local_echo(int value);
  void set_button_tooltips(int value);
  void set_colorflash_enable(int value);
  void set_group_status_inverted_bars(int value);
  void set_locking_scrollback_enable(int value);
  void set_hint_button_enable(int value);
  void set_direction_button_enable(int value);
  void set_fkey_button_display(int value);
  void set_popup_display(int value);
  void set_mw_scrollbar_enable(int value);
  void set_status_bar(int value);
  void set_sky_bar(int value);
  void set_exp_display(int value);
  void set_hpbar_enable(int value);
  void set_enemy_hpbar_enable(int value);
  void set_group_status_display(int value);
  void set_current_layout(int value);
  void set_channel_window_enable(int value);
  void set_channel_window_height(int value);
  void set_channel_window_dupe(int value);
  void set_input_height(int value);
  void set_automap_display(int value);
  void set_automap_docked(int value);
  void set_automap_size(int value);
  void set_current_theme(int value);
  void set_current_background_theme(int value);
  void set_theme_bg_setting(int value);
  void set_font_colors_setting(int value);
  // Speech output, reader mode and whether a typed command cuts speech short.
  void set_speech_output(int value);
  void set_reader_mode(int value);
  void set_speech_cut_on_typing(int value);

  // The "Enable Sounds" / "Enable Music" switches (and the start-up check).
  void SetSystemAudio(int flag);
  void SetSystemMusic(int flag);
  // Once the main window exists: switches audio off when it cannot start,
  // then mutes effects or suspends music as configured.
  void start_audio_at_startup();

  // The fixed steps of the client's own keys and menu items.
  void change_channel_window_height(int delta);  // within 10..80
  void change_input_height(int delta);           // at least 24
  void bigger_font();                            // main font one point larger (at most 150)
  void smaller_font();                           // one point smaller, never below 3
  // A font the player chose in a font dialog: face name and point size.
  void set_main_font(const char* face, int point_size);
  void set_button_font(const char* face, int point_size);

 private:
  // Stores the value; with `mark`, the item of that setting follows it.
  bool store(kesl_config_key key, int value, bool on_change_only, bool mark = true);
  void check(int menu_id, int value);
  void check_radio(kesl_config_key key, int value, bool with_fallback);
  void show_status_parts_changed();
  void resize_main_font(int size);
  void set_system_switch(bool music, int flag);
  void keep_unreadable_file(character_config& record);

  // Every public operation that may change a setting holds one: the values
  // are read when the outermost one begins, and the differences told when it ends.
  class change_scope {
   public:
    explicit change_scope(TesselConfig& config);
    ~change_scope();
    change_scope(const change_scope&) = delete;
    change_scope& operator=(const change_scope&) = delete;

   private:
    TesselConfig& config_;
  };
  struct setting_values {
    std::array<int, kesl_setting_count> numbers{};
    std::string font_face;
    std::string button_font_face;
  };
  setting_values current_values() const;
  void tell_differences(const setting_values& before);

  std::vector<kesl_config_subscriber*> subscribers_;
  int change_depth_ = 0;
  setting_values before_;

  kesl_client_system_config& system_;
  kesl_config_ports ports_;
  std::unique_ptr<character_config> default_;
  std::unique_ptr<character_config> loaded_;
  character_config* active_;
  std::string player_notice_;
};
