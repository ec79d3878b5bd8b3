#pragma once
// One small recording fake per port of the configuration manager. The fakes
// write their calls, as readable lines, into one shared list, so a test sees
// their order; check marks are kept apart, by menu item.

#include <map>
#include <string>
#include <vector>

#include "config/config_ports.h"

using config_calls = std::vector<std::string>;

inline std::string config_on_off(bool on) { return on ? "1" : "0"; }

class recording_menu_marks : public kesl_menu_marks_port {
 public:
  std::map<int, bool> marks;       // last state of each menu item touched
  std::vector<int> checked_items;  // every item set to checked, in order

  void check_menu_item(int id, bool checked) override {
    marks[id] = checked;
    if (checked) checked_items.push_back(id);
  }
};

class recording_config_window : public kesl_config_window_port {
 public:
  explicit recording_config_window(config_calls& calls) : calls_(calls) {}
  bool logged_in = false;

  void request_relayout() override { calls_.push_back("relayout"); }
  bool is_logged_in() const override { return logged_in; }
  void show_main_scrollbar(bool on) override { calls_.push_back("scrollbar " + config_on_off(on)); }
  void show_status_bar(bool on) override { calls_.push_back("status bar " + config_on_off(on)); }
  void show_sky_bar(bool on) override { calls_.push_back("sky bar " + config_on_off(on)); }
  void show_status_display(bool on) override { calls_.push_back("status display " + config_on_off(on)); }
  void status_display_settings_changed() override { calls_.push_back("status parts"); }
  void hide_group_display() override { calls_.push_back("hide group"); }
  void apply_layout() override { calls_.push_back("layout"); }
  void show_channel_window(bool on) override { calls_.push_back("channel " + config_on_off(on)); }

 private:
  config_calls& calls_;
};

class recording_input_options : public kesl_input_options_port {
 public:
  explicit recording_input_options(config_calls& calls) : calls_(calls) {}
  void set_keypad_walking(int v) override { calls_.push_back("keypad " + std::to_string(v)); }
  void reread_options() override { calls_.push_back("input options"); }

 private:
  config_calls& calls_;
};

class recording_text_options : public kesl_text_options_port {
 public:
  explicit recording_text_options(config_calls& calls) : calls_(calls) {}
  void set_url_linking(bool on) override { calls_.push_back("url " + config_on_off(on)); }
  void select_ansi_palette(int p) override { calls_.push_back("palette " + std::to_string(p)); }

 private:
  config_calls& calls_;
};

class recording_fonts_themes : public kesl_fonts_themes_port {
 public:
  explicit recording_fonts_themes(config_calls& calls) : calls_(calls) {}
  bool accept_faces = true;
  std::string main_face = "Live Mono";
  int main_size = 11;

  bool install_main_font(const char* face, int size) override {
    calls_.push_back("main font '" + std::string(face) + "' " + std::to_string(size));
    if (accept_faces) {
      main_face = face;
      main_size = size;
    }
    return accept_faces;
  }
  void set_main_font_size(int size) override {
    calls_.push_back("main size " + std::to_string(size));
    main_size = size;
  }
  bool install_button_font(const char* face, int size) override {
    calls_.push_back("button font '" + std::string(face) + "' " + std::to_string(size));
    return accept_faces;
  }
  void set_button_font_size(int size) override { calls_.push_back("button size " + std::to_string(size)); }
  bool current_main_font(std::string& face, int& size) const override {
    face = main_face;
    size = main_size;
    return true;
  }
  void apply_compact_mode(int v) override { calls_.push_back("compact " + std::to_string(v)); }
  void set_button_tooltips(bool on) override { calls_.push_back("tooltips " + config_on_off(on)); }
  void apply_button_theme(int code) override { calls_.push_back("button theme " + std::to_string(code)); }
  void apply_background_theme(int code, int style) override {
    calls_.push_back("background " + std::to_string(code) + " " + std::to_string(style));
  }

 private:
  config_calls& calls_;
};

class recording_config_automap : public kesl_config_automap_port {
 public:
  explicit recording_config_automap(config_calls& calls) : calls_(calls) {}
  void set_scale(int v) override { calls_.push_back("map scale " + std::to_string(v)); }
  void show(bool on) override { calls_.push_back("map " + config_on_off(on)); }

 private:
  config_calls& calls_;
};

class recording_config_audio : public kesl_config_audio_port {
 public:
  explicit recording_config_audio(config_calls& calls) : calls_(calls) {}
  bool device_works = true;
  bool is_running = false;

  bool running() const override { return is_running; }
  bool start() override {
    calls_.push_back("start audio");
    is_running = device_works;
    return device_works;
  }
  void stop() override {
    calls_.push_back("stop audio");
    is_running = false;
  }
  void set_sound_effects_muted(bool m) override { calls_.push_back("effects muted " + config_on_off(m)); }
  void set_music_suspended(bool s) override { calls_.push_back("music suspended " + config_on_off(s)); }

 private:
  config_calls& calls_;
};

// All of the above, wired into one set of ports.
struct recording_config_ports {
  config_calls calls;
  recording_menu_marks menus;
  recording_config_window layout{calls};
  recording_input_options input{calls};
  recording_text_options text{calls};
  recording_fonts_themes fonts{calls};
  recording_config_automap automap{calls};
  recording_config_audio audio{calls};

  kesl_config_ports ports() {
    kesl_config_ports p;
    p.menus = &menus;
    p.window = &layout;
    p.input = &input;
    p.text = &text;
    p.fonts = &fonts;
    p.automap = &automap;
    p.audio = &audio;
    return p;
  }
  int count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }
  bool called(const std::string& call) const { return count(call) > 0; }
};
