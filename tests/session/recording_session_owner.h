/*
 * Implements kesl_session_owner as a single object that turns each session call into one readable
 * line appended to `calls`, in call order. It covers every area of the window together: title,
 * state, input line, status, buttons, automap, popups, groups, channels and audio. Flags print as
 * 1 or 0, and numbers and masks print in decimal. Text displays are separate
 * recording_text_display objects, the main one plus popups added and closed by name, which keep
 * game text apart from their other calls. Title and state also keep their latest values in fields.
 */
#pragma once
// A main window stand-in for session tests: every call the session makes is
// recorded as one readable line, in order, and the displays (main and any
// number of popups) record what they were asked to show.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "session/session_owner.h"

class recording_text_display : public kesl_session_text_display {
 public:
  explicit recording_text_display(std::string name) : name_(std::move(name)) {}

  std::string ansi;                // all game text, in order
  std::vector<std::string> calls;  // everything else

  void xdisplay_ansi_text(const char* data, std::size_t length) override { ansi.append(data, length); }
  void xdisplay_tilde_text(const char* data, std::size_t length) override {
    calls.push_back("tilde " + std::string(data, length));
  }
  // Plain text is recorded only as a call, so ansi holds game text alone.
  void display_text(const char* text) override { calls.push_back("text " + std::string(text)); }
  void reset_attributes() override { calls.push_back("reset"); }
  void clear_all() override { calls.push_back("clear"); }
  void suspend_updates() override { calls.push_back("suspend"); }
  void resume_updates() override { calls.push_back("resume"); }
  void follow_end() override { calls.push_back("follow end"); }
  void refresh() override { calls.push_back("refresh"); }
  void parse_colorflash(const char* text) override { calls.push_back("colorflash " + std::string(text)); }

 private:
  std::string name_;
};

class recording_session_owner : public kesl_session_owner {
 public:
  std::vector<std::string> calls;
  // main_display always returns this member, so its address stays the same for the owner's
  // lifetime.
  recording_text_display main{"main"};
  std::map<std::string, std::unique_ptr<recording_text_display>> popups;
  // Holds kesl_state_number of the last set_session_state, or 0 before any call.
  int state = 0;
  std::string title;
  // While true, every music_operation returns false with a reason.
  bool music_fails = false;

  // Replaces any popup of the same name, which destroys the previous display and invalidates
  // pointers to it.
  recording_text_display& add_popup(const std::string& name) {
    auto& slot = popups[name];
    slot = std::make_unique<recording_text_display>(name);
    return *slot;
  }
  // After this, find_popup_display returns null for the name.
  void close_popup(const std::string& name) { popups.erase(name); }

  // Linear search for an exact match; the order and number of repeats are not checked.
  bool called(const std::string& call) const {
    for (const std::string& c : calls)
      if (c == call) return true;
    return false;
  }

  void set_title(const char* text) override {
    title = text;
    calls.push_back("title " + title);
  }
  void set_session_state(kesl_session_state s) override {
    state = kesl_state_number(s);
    calls.push_back("state " + std::to_string(state));
  }
  void set_input_history(const char* name) override { calls.push_back(std::string("history ") + name); }
  // Flags print as 1 or 0 here, so this call records "keep last 1" or "keep last 0".
  void set_input_keep_last_command(bool on) override { calls.push_back(std::string("keep last ") + (on ? "1" : "0")); }
  void set_hidden_input(bool on) override { calls.push_back(std::string("hidden ") + (on ? "1" : "0")); }
  void alert_sound() override { calls.push_back("bell"); }
  void update_map_menu_items() override { calls.push_back("map menu"); }
  void request_relayout() override { calls.push_back("relayout"); }
  void flash_widget(kesl_session_widget which) override {
    // The names follow the integer values of kesl_session_widget, since the widget's number
    // indexes this array.
    static const char* const names[] = {"automap", "hint buttons", "status display",
                                        "popup buttons", "main display", "input window"};
    calls.push_back(std::string("flash ") + names[static_cast<int>(which)]);
  }

  kesl_session_text_display* main_display() override { return &main; }
  kesl_session_text_display* find_popup_display(const char* name) override {
    auto it = popups.find(name);
    return it == popups.end() ? nullptr : it->second.get();
  }
  void clear_text_received_flags() override { calls.push_back("clear received"); }
  void refresh_displays_with_new_text() override { calls.push_back("refresh received"); }

  void show_status_bar(bool on) override { calls.push_back(std::string("status bar ") + (on ? "1" : "0")); }
  void show_sky_bar(bool on) override { calls.push_back(std::string("sky bar ") + (on ? "1" : "0")); }
  void show_status_display(bool on) override { calls.push_back(std::string("status display ") + (on ? "1" : "0")); }
  void status_display_settings_changed() override { calls.push_back("status parts"); }
  void hide_opponent_bar() override { calls.push_back("hide opponent"); }
  // Records only that a repaint happened; this interface passes no values.
  void repaint_status_display() override { calls.push_back("repaint status display"); }
  void set_sky_and_time(const tessel_rpc::sky_and_time& sky) override {
    calls.push_back("sky " + std::to_string(sky.minute_of_day()) + " " + sky.printed_time_of_day_string());
  }
  // Prints the five icons in array order, so {1, 0, 2, 0, 0} becomes "icons 1 0 2 0 0".
  void set_status_icons(const int (&icons)[5]) override {
    std::string line = "icons";
    for (int v : icons) line += " " + std::to_string(v);
    calls.push_back(line);
  }
  void repaint_status_bar() override { calls.push_back("repaint status bar"); }

  void enable_direction_buttons(bool on) override { calls.push_back(std::string("dir buttons ") + (on ? "1" : "0")); }
  void light_direction_buttons(int mask) override { calls.push_back("light " + std::to_string(mask)); }
  void enable_fkey_buttons(bool on) override { calls.push_back(std::string("fkey buttons ") + (on ? "1" : "0")); }
  void clear_hint_buttons() override { calls.push_back("clear hints"); }
  void setup_fkey_button(int n, const char* data, std::size_t length) override {
    calls.push_back("fkey " + std::to_string(n) + " " + std::string(data, length));
  }
  void setup_hint_button(int n, const char* data, std::size_t length) override {
    calls.push_back("hint " + std::to_string(n) + " " + std::string(data, length));
  }

  void show_automap(bool on) override { calls.push_back(std::string("show automap ") + (on ? "1" : "0")); }
  void automap_parse_map(const char* data, std::size_t length) override {
    calls.push_back("map " + std::string(data, length));
  }
  void automap_set_exits(int mask) override { calls.push_back("map exits " + std::to_string(mask)); }
  void automap_set_area_name(const char* name) override { calls.push_back(std::string("area ") + name); }
  void automap_walk_fail(int direction) override { calls.push_back("walkfail " + std::to_string(direction)); }
  void automap_set_combat(bool on) override { calls.push_back(std::string("combat ") + (on ? "1" : "0")); }
  // Only the number of terrain_list_1 entries is recorded.
  void automap_set_terrain(const tessel_rpc::room_terrain_metadata& terrain) override {
    calls.push_back("terrain " + std::to_string(terrain.terrain_list_1_size()));
  }

  void create_popup_window(const tessel_rpc::popup_window& popup) override {
    calls.push_back("popup " + popup.name());
  }
  void group_parse(const char* data, std::size_t length) override {
    calls.push_back("group " + std::string(data, length));
  }
  void channel_tilde_text(const std::string& channel, const char* data, std::size_t length) override {
    calls.push_back("channel " + channel + " " + std::string(data, length));
  }
  void repaint_channel_tabs_with_new_text() override { calls.push_back("repaint tabs"); }

  void play_sound(const std::string& name) override { calls.push_back("sound " + name); }
  // The call is recorded first; reason is written only when music_fails is set.
  bool music_operation(const kesl_soundpack_rpc::music_playout_data& operation, std::string* reason) override {
    calls.push_back("music " + operation.channel_name());
    if (music_fails) *reason = "no such channel";
    return !music_fails;
  }
};
