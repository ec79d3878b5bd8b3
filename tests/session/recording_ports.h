/*
 * Implements each port of kesl_session_ports with a recorder that turns every call into a readable
 * line, so a test can check what a session asked for and in what order across features. Most
 * recorders derive from call_recorder and write through record into the one call_log owned by
 * recording_ports. The text displays instead keep their own calls, game text and shown text, and
 * pass only colour codes to the shared log. recording_ports owns one recorder of each kind and
 * hands out a kesl_session_ports of pointers to them; announcements are kept in a list of their
 * own.
 */
#pragma once
// One small recording fake per port of the game session. Every fake writes
// its calls, as readable lines, into one shared log, so a test sees the order
// across features; each text display also keeps what it was asked to show.

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "session/session_ports.h"
#include "support/call_log.h"

// A display: game text in `ansi`, everything shown (game and plain text) in
// `text`, its other calls in `calls`; colour codes go to the shared log.
class recording_display_port : public kesl_session_text_display, public call_recorder {
 public:
  // name_ prefixes this display's colour-code lines in the shared log, which tells the main
  // display apart from each popup.
  recording_display_port(call_log& log, std::string name) : call_recorder(log), name_(std::move(name)) {}
  std::string ansi;
  // Game text from xdisplay_ansi_text and plain text from display_text both land here in arrival
  // order; tilde text does not.
  std::string text;
  // A per-display list, separate from the shared log passed to the constructor.
  call_log calls;

  void xdisplay_ansi_text(const char* data, std::size_t length) override {
    ansi.append(data, length);
    text.append(data, length);
  }
  void xdisplay_tilde_text(const char* data, std::size_t length) override {
    calls.push_back("tilde " + std::string(data, length));
  }
  void display_text(const char* t) override {
    text += t;
    calls.push_back("text " + std::string(t));
  }
  void process_ansi_m_code(uint32_t value) override {
    char code[16];
    // Prints the value in lowercase hex with no prefix, so 31 on the main display is recorded as
    // "main m 1f". A 32-bit value needs at most 8 digits, which fit in the 16 bytes.
    std::snprintf(code, sizeof code, "%x", value);
    record(name_ + " m " + code);
  }
  void reset_attributes() override { calls.push_back("reset"); }
  void clear_all() override { calls.push_back("clear"); }
  void suspend_updates() override { calls.push_back("suspend"); }
  void resume_updates() override { calls.push_back("resume"); }
  void follow_end() override { calls.push_back("follow end"); }
  void refresh() override { calls.push_back("refresh"); }
  void parse_colorflash(const char* t) override { calls.push_back("colorflash " + std::string(t)); }

 private:
  std::string name_;
};

class recording_displays : public kesl_text_displays_port, public call_recorder {
 public:
  explicit recording_displays(call_log& log) : call_recorder(log), main(log, "main") {}
  // Creates the popup, or replaces one of the same name. Replacing destroys the earlier display,
  // so any pointer find_popup_display returned for it is no longer valid.
  recording_display_port& add_popup(const std::string& name) {
    auto& slot = popups[name];
    slot = std::make_unique<recording_display_port>(log(), name);
    return *slot;
  }
  // After this, find_popup_display returns null for that name.
  void close_popup(const std::string& name) { popups.erase(name); }

  kesl_session_text_display* main_display() override { return &main; }
  kesl_session_text_display* find_popup_display(const char* name) override {
    auto it = popups.find(name);
    // Null when no popup of that name was added, or when it has been closed.
    return it == popups.end() ? nullptr : it->second.get();
  }
  // These two go to the shared log, not to any display's own calls.
  void clear_text_received_flags() override { record("clear received"); }
  void refresh_displays_with_new_text() override { record("refresh received"); }

  recording_display_port main;
  std::map<std::string, std::unique_ptr<recording_display_port>> popups;
};

class recording_input_line : public kesl_input_line_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  void set_history(const char* name) override { record(std::string("history ") + name); }
  void set_keep_last_command(bool on) override { record("keep last " + on_off(on)); }
  void set_hidden(bool on) override { record("hidden " + on_off(on)); }
};

class recording_window_effects : public kesl_window_effects_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  // Overwritten by each set_title; the full history is in the shared log.
  std::string title;  // the last title set

  void set_title(const char* t) override {
    title = t;
    record("title " + title);
  }
  void request_relayout() override { record("relayout"); }
  void layout_and_refresh_now() override { record("layout now"); }
  void alert_sound() override { record("bell"); }
  void flash_widget(kesl_session_widget which) override {
    // The names are listed in the order of kesl_session_widget's integer values, because a widget
    // is looked up by its number; recording_session_owner uses the same list.
    static const char* const names[] = {"automap",       "hint buttons", "status display",
                                        "popup buttons", "main display", "input window"};
    record(std::string("flash ") + names[static_cast<int>(which)]);
  }
  void update_map_menu_items() override { record("map menu"); }
  void run_menu_command(const char* text) override { record(std::string("menu command ") + text); }
  void confirm_disconnect(kesl_session_state state) override {
    record("confirm disconnect " + std::to_string(kesl_state_number(state)));
  }
};

class recording_status_view : public kesl_status_view_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  // Assigned on each repaint, so a test can still read the values after the call returns.
  kesl_status_values painted;  // the values of the last repaint

  void show_status_bar(bool on) override { record("status bar " + on_off(on)); }
  void show_sky_bar(bool on) override { record("sky bar " + on_off(on)); }
  void show_status_display(bool on) override { record("status display " + on_off(on)); }
  void status_display_settings_changed() override { record("status parts"); }
  void hide_opponent_bar() override { record("hide opponent"); }
  void repaint_status_display(const kesl_status_values& values) override {
    painted = values;
    record("repaint status display");
  }
  void set_sky_and_time(const tessel_rpc::sky_and_time& sky) override {
    // Records the minute of the day in decimal, followed by the printed time string as given.
    record("sky " + std::to_string(sky.minute_of_day()) + " " + sky.printed_time_of_day_string());
  }
  void set_status_icons(const int (&icons)[5]) override {
    std::string line = "icons";
    // Prints the five values in array order, so {1, 0, 2, 0, 0} is recorded as "icons 1 0 2 0 0".
    for (int v : icons) line += " " + std::to_string(v);
    record(line);
  }
  void repaint_status_bar() override { record("repaint status bar"); }
  void show_ping(int my_latency) override { record("ping " + std::to_string(my_latency)); }
  void reset() override { record("status reset"); }
};

class recording_automap_view : public kesl_automap_view_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  void show(bool on) override { record("show automap " + on_off(on)); }
  void parse_map(const char* data, std::size_t length) override { record("map " + std::string(data, length)); }
  void set_exits(int mask) override { record("map exits " + std::to_string(mask)); }
  void set_area_name(const char* name) override { record(std::string("area ") + name); }
  void walk_fail(int direction) override { record("walkfail " + std::to_string(direction)); }
  void set_combat(bool on) override { record("combat " + on_off(on)); }
  void set_terrain(const tessel_rpc::room_terrain_metadata& terrain) override {
    // Only the number of entries in terrain_list_1 is recorded, not the terrain itself.
    record("terrain " + std::to_string(terrain.terrain_list_1_size()));
  }
  void clear() override { record("automap clear"); }
};

class recording_popups : public kesl_popups_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  void create(const tessel_rpc::popup_window& popup) override { record("popup " + popup.name()); }
  void record_geometry() override { record("popups record geometry"); }
  void close_all() override { record("popups close all"); }
};

class recording_buttons : public kesl_buttons_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  void enable_direction_buttons(bool on) override { record("dir buttons " + on_off(on)); }
  void light_direction_buttons(int mask) override { record("light " + std::to_string(mask)); }
  void enable_fkey_buttons(bool on) override { record("fkey buttons " + on_off(on)); }
  void clear_hint_buttons() override { record("clear hints"); }
  void setup_fkey_button(int n, const char* data, std::size_t length) override {
    record("fkey " + std::to_string(n) + " " + std::string(data, length));
  }
  void setup_hint_button(int n, const char* data, std::size_t length) override {
    record("hint " + std::to_string(n) + " " + std::string(data, length));
  }
  void set_hint_tooltip(int n, const char* data, std::size_t length) override {
    record("hint tooltip " + std::to_string(n) + " " + std::string(data, length));
  }
  void show_disconnected() override { record("buttons disconnected"); }
};

class recording_channel_view : public kesl_channel_view_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  void tilde_text(const std::string& channel, const char* data, std::size_t length) override {
    record("channel " + channel + " " + std::string(data, length));
  }
  void repaint_tabs_with_new_text() override { record("repaint tabs"); }
};

class recording_group_view : public kesl_group_view_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  void parse(const char* data, std::size_t length) override { record("group " + std::string(data, length)); }
  void clear() override { record("group clear"); }
};

class recording_audio : public kesl_audio_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  bool fails = false;  // every music operation fails

  void play_sound(const std::string& name) override { record("sound " + name); }
  bool music_operation(const kesl_soundpack_rpc::music_playout_data& operation, std::string* reason) override {
    // The call is recorded whether or not it then fails.
    record("music " + operation.channel_name());
    // reason is written only on failure; on success it keeps whatever the caller put there.
    if (fails) *reason = "no such channel";
    return !fails;
  }
};

// Kept apart from the shared log: what is announced is not what is shown.
class recording_announcements : public kesl_announcements_port {
 public:
  std::vector<std::string> channel_messages;  // "<channel> <text> main|window only"
  // For example, channel "trade" with text "hi" shown in the main display is stored as "trade hi
  // main".
  void channel_message(const std::string& channel, const std::string& text, bool in_main_display) override {
    channel_messages.push_back(channel + " " + text + (in_main_display ? " main" : " window only"));
  }
};

// All of the above, wired into one set of ports.
struct recording_ports {
  // Declared first so that it is built before the recorders below, which take it by reference in
  // their initialisers.
  call_log log;
  recording_displays displays{log};
  recording_input_line input{log};
  recording_window_effects window{log};
  recording_status_view status{log};
  recording_automap_view automap{log};
  recording_popups popups{log};
  recording_buttons buttons{log};
  recording_channel_view channels{log};
  recording_group_view group{log};
  recording_audio audio{log};
  recording_announcements announcements;

  // Sets each of these eleven fields to a pointer into this object. The result is therefore usable
  // only while this recording_ports lives at the same address.
  kesl_session_ports ports() {
    kesl_session_ports p;
    p.displays = &displays;
    p.input = &input;
    p.window = &window;
    p.status = &status;
    p.automap = &automap;
    p.popups = &popups;
    p.buttons = &buttons;
    p.channels = &channels;
    p.group = &group;
    p.audio = &audio;
    p.announcements = &announcements;
    return p;
  }
  // Asks was_called about the shared log only; per-display calls and announcements are not
  // searched.
  bool logged(const std::string& line) const { return was_called(log, line); }
};
