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

using call_log = std::vector<std::string>;

inline std::string on_off(bool on) { return on ? "1" : "0"; }

// A display: game text in `ansi`, everything shown (game and plain text) in
// `text`, its other calls in `calls`; colour codes go to the shared log.
class recording_display_port : public kesl_session_text_display {
 public:
  recording_display_port(call_log& log, std::string name) : log_(log), name_(std::move(name)) {}
  std::string ansi;
  std::string text;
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
    std::snprintf(code, sizeof code, "%x", value);
    log_.push_back(name_ + " m " + code);
  }
  void reset_attributes() override { calls.push_back("reset"); }
  void clear_all() override { calls.push_back("clear"); }
  void suspend_updates() override { calls.push_back("suspend"); }
  void resume_updates() override { calls.push_back("resume"); }
  void follow_end() override { calls.push_back("follow end"); }
  void refresh() override { calls.push_back("refresh"); }
  void parse_colorflash(const char* t) override { calls.push_back("colorflash " + std::string(t)); }

 private:
  call_log& log_;
  std::string name_;
};

class recording_displays : public kesl_text_displays_port {
 public:
  explicit recording_displays(call_log& log) : log_(log), main(log, "main") {}
  recording_display_port& add_popup(const std::string& name) {
    auto& slot = popups[name];
    slot = std::make_unique<recording_display_port>(log_, name);
    return *slot;
  }
  void close_popup(const std::string& name) { popups.erase(name); }

  kesl_session_text_display* main_display() override { return &main; }
  kesl_session_text_display* find_popup_display(const char* name) override {
    auto it = popups.find(name);
    return it == popups.end() ? nullptr : it->second.get();
  }
  void clear_text_received_flags() override { log_.push_back("clear received"); }
  void refresh_displays_with_new_text() override { log_.push_back("refresh received"); }

 private:
  call_log& log_;

 public:
  recording_display_port main;
  std::map<std::string, std::unique_ptr<recording_display_port>> popups;
};

class recording_input_line : public kesl_input_line_port {
 public:
  explicit recording_input_line(call_log& log) : log_(log) {}
  void set_history(const char* name) override { log_.push_back(std::string("history ") + name); }
  void set_keep_last_command(bool on) override { log_.push_back("keep last " + on_off(on)); }
  void set_hidden(bool on) override { log_.push_back("hidden " + on_off(on)); }

 private:
  call_log& log_;
};

class recording_window_effects : public kesl_window_effects_port {
 public:
  explicit recording_window_effects(call_log& log) : log_(log) {}
  std::string title;  // the last title set

  void set_title(const char* t) override {
    title = t;
    log_.push_back("title " + title);
  }
  void request_relayout() override { log_.push_back("relayout"); }
  void layout_and_refresh_now() override { log_.push_back("layout now"); }
  void alert_sound() override { log_.push_back("bell"); }
  void flash_widget(kesl_session_widget which) override {
    static const char* const names[] = {"automap",       "hint buttons", "status display",
                                        "popup buttons", "main display", "input window"};
    log_.push_back(std::string("flash ") + names[static_cast<int>(which)]);
  }
  void update_map_menu_items() override { log_.push_back("map menu"); }
  void run_menu_command(const char* text) override { log_.push_back(std::string("menu command ") + text); }
  void confirm_disconnect(kesl_session_state state) override {
    log_.push_back("confirm disconnect " + std::to_string(kesl_state_number(state)));
  }

 private:
  call_log& log_;
};

class recording_status_view : public kesl_status_view_port {
 public:
  explicit recording_status_view(call_log& log) : log_(log) {}
  kesl_status_values painted;  // the values of the last repaint

  void show_status_bar(bool on) override { log_.push_back("status bar " + on_off(on)); }
  void show_sky_bar(bool on) override { log_.push_back("sky bar " + on_off(on)); }
  void show_status_display(bool on) override { log_.push_back("status display " + on_off(on)); }
  void status_display_settings_changed() override { log_.push_back("status parts"); }
  void hide_opponent_bar() override { log_.push_back("hide opponent"); }
  void repaint_status_display(const kesl_status_values& values) override {
    painted = values;
    log_.push_back("repaint status display");
  }
  void set_sky_and_time(const tessel_rpc::sky_and_time& sky) override {
    log_.push_back("sky " + std::to_string(sky.minute_of_day()) + " " + sky.printed_time_of_day_string());
  }
  void set_status_icons(const int (&icons)[5]) override {
    std::string line = "icons";
    for (int v : icons) line += " " + std::to_string(v);
    log_.push_back(line);
  }
  void repaint_status_bar() override { log_.push_back("repaint status bar"); }
  void show_ping(int my_latency) override { log_.push_back("ping " + std::to_string(my_latency)); }
  void reset() override { log_.push_back("status reset"); }

 private:
  call_log& log_;
};

class recording_automap_view : public kesl_automap_view_port {
 public:
  explicit recording_automap_view(call_log& log) : log_(log) {}
  void show(bool on) override { log_.push_back("show automap " + on_off(on)); }
  void parse_map(const char* data, std::size_t length) override { log_.push_back("map " + std::string(data, length)); }
  void set_exits(int mask) override { log_.push_back("map exits " + std::to_string(mask)); }
  void set_area_name(const char* name) override { log_.push_back(std::string("area ") + name); }
  void walk_fail(int direction) override { log_.push_back("walkfail " + std::to_string(direction)); }
  void set_combat(bool on) override { log_.push_back("combat " + on_off(on)); }
  void set_terrain(const tessel_rpc::room_terrain_metadata& terrain) override {
    log_.push_back("terrain " + std::to_string(terrain.terrain_list_1_size()));
  }
  void clear() override { log_.push_back("automap clear"); }

 private:
  call_log& log_;
};

class recording_popups : public kesl_popups_port {
 public:
  explicit recording_popups(call_log& log) : log_(log) {}
  void create(const tessel_rpc::popup_window& popup) override { log_.push_back("popup " + popup.name()); }
  void record_geometry() override { log_.push_back("popups record geometry"); }
  void close_all() override { log_.push_back("popups close all"); }

 private:
  call_log& log_;
};

class recording_buttons : public kesl_buttons_port {
 public:
  explicit recording_buttons(call_log& log) : log_(log) {}
  void enable_direction_buttons(bool on) override { log_.push_back("dir buttons " + on_off(on)); }
  void light_direction_buttons(int mask) override { log_.push_back("light " + std::to_string(mask)); }
  void enable_fkey_buttons(bool on) override { log_.push_back("fkey buttons " + on_off(on)); }
  void clear_hint_buttons() override { log_.push_back("clear hints"); }
  void setup_fkey_button(int n, const char* data, std::size_t length) override {
    log_.push_back("fkey " + std::to_string(n) + " " + std::string(data, length));
  }
  void setup_hint_button(int n, const char* data, std::size_t length) override {
    log_.push_back("hint " + std::to_string(n) + " " + std::string(data, length));
  }
  void show_disconnected() override { log_.push_back("buttons disconnected"); }

 private:
  call_log& log_;
};

class recording_channel_view : public kesl_channel_view_port {
 public:
  explicit recording_channel_view(call_log& log) : log_(log) {}
  void tilde_text(const std::string& channel, const char* data, std::size_t length) override {
    log_.push_back("channel " + channel + " " + std::string(data, length));
  }
  void repaint_tabs_with_new_text() override { log_.push_back("repaint tabs"); }

 private:
  call_log& log_;
};

class recording_group_view : public kesl_group_view_port {
 public:
  explicit recording_group_view(call_log& log) : log_(log) {}
  void parse(const char* data, std::size_t length) override { log_.push_back("group " + std::string(data, length)); }
  void clear() override { log_.push_back("group clear"); }

 private:
  call_log& log_;
};

class recording_audio : public kesl_audio_port {
 public:
  explicit recording_audio(call_log& log) : log_(log) {}
  bool fails = false;  // every music operation fails

  void play_sound(const std::string& name) override { log_.push_back("sound " + name); }
  bool music_operation(const kesl_soundpack_rpc::music_playout_data& operation, std::string* reason) override {
    log_.push_back("music " + operation.channel_name());
    if (fails) *reason = "no such channel";
    return !fails;
  }

 private:
  call_log& log_;
};

// Kept apart from the shared log: what is announced is not what is shown.
class recording_announcements : public kesl_announcements_port {
 public:
  std::vector<std::string> channel_messages;  // "<channel> <text> main|window only"
  void channel_message(const std::string& channel, const std::string& text, bool in_main_display) override {
    channel_messages.push_back(channel + " " + text + (in_main_display ? " main" : " window only"));
  }
};

// All of the above, wired into one set of ports.
struct recording_ports {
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
  bool logged(const std::string& line) const {
    for (const std::string& l : log)
      if (l == line) return true;
    return false;
  }
};
