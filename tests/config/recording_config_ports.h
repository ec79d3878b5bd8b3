/*
 * Fakes for each port of the configuration manager. Every fake except the menu one takes a shared
 * call_log at construction and turns each call into a text line, so a test can check both which
 * calls happened and their order across ports. Some fakes also hold fields that a test sets to
 * choose their answers: logged_in, accept_faces and device_works. recording_config_ports owns one
 * of each fake. It hands out a kesl_config_ports whose pointers refer to its own members, so it
 * must stay alive and in place while those ports are in use.
 */
#pragma once
// One small recording fake per port of the configuration manager. The fakes
// write their calls, as readable lines, into one shared list, so a test sees
// their order; check marks are kept apart, by menu item.

#include <map>
#include <string>
#include <vector>

#include "config/config_ports.h"
#include "support/call_log.h"

// Writes nothing to the shared call log, so check marks are checked through its own fields rather
// than by call order.
class recording_menu_marks : public kesl_menu_marks_port {
 public:
  std::map<int, bool> marks;       // last state of each menu item touched
  std::vector<int> checked_items;  // every item set to checked, in order

  void check_menu_item(int id, bool checked) override {
    marks[id] = checked;
    // Unchecking only updates marks. An item checked twice appears twice in checked_items.
    if (checked) checked_items.push_back(id);
  }
};

class recording_config_window : public kesl_config_window_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  // Read back unchanged by is_logged_in; a test sets it directly before driving the manager.
  bool logged_in = false;

  void request_relayout() override { record("relayout"); }
  bool is_logged_in() const override { return logged_in; }
  void show_main_scrollbar(bool on) override { record("scrollbar " + on_off(on)); }
  void show_status_bar(bool on) override { record("status bar " + on_off(on)); }
  void show_sky_bar(bool on) override { record("sky bar " + on_off(on)); }
  void show_status_display(bool on) override { record("status display " + on_off(on)); }
  void status_display_settings_changed() override { record("status parts"); }
  void hide_group_display() override { record("hide group"); }
  void apply_layout() override { record("layout"); }
  void show_channel_window(bool on) override { record("channel " + on_off(on)); }
};

class recording_input_options : public kesl_input_options_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  void set_keypad_walking(int v) override { record("keypad " + std::to_string(v)); }
  void reread_options() override { record("input options"); }
};

class recording_text_options : public kesl_text_options_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  void set_url_linking(bool on) override { record("url " + on_off(on)); }
  void select_ansi_palette(int p) override { record("palette " + std::to_string(p)); }
};

class recording_fonts_themes : public kesl_fonts_themes_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  // When false, both install calls fail. The main font then keeps its previous face and size, and
  // current_main_font goes on reporting them.
  bool accept_faces = true;
  std::string main_face = "Live Mono";
  int main_size = 11;

  // The attempt is recorded before the flag is checked, so a refused face still shows up in the
  // call log.
  bool install_main_font(const char* face, int size) override {
    record("main font '" + std::string(face) + "' " + std::to_string(size));
    if (accept_faces) {
      main_face = face;
      main_size = size;
    }
    return accept_faces;
  }
  // Needs no acceptance: the size is taken as given and reported by current_main_font.
  void set_main_font_size(int size) override {
    record("main size " + std::to_string(size));
    main_size = size;
  }
  // Accepted or refused by the same flag as the main font, but the face and size are not kept.
  bool install_button_font(const char* face, int size) override {
    record("button font '" + std::string(face) + "' " + std::to_string(size));
    return accept_faces;
  }
  void set_button_font_size(int size) override { record("button size " + std::to_string(size)); }
  // Always succeeds. It reports the last accepted or resized main font, starting from "Live Mono"
  // at size 11.
  bool current_main_font(std::string& face, int& size) const override {
    face = main_face;
    size = main_size;
    return true;
  }
  void apply_compact_mode(int v) override { record("compact " + std::to_string(v)); }
  void set_button_tooltips(bool on) override { record("tooltips " + on_off(on)); }
  void apply_button_theme(int code) override { record("button theme " + std::to_string(code)); }
  void apply_background_theme(int code, int style) override {
    record("background " + std::to_string(code) + " " + std::to_string(style));
  }
};

class recording_config_automap : public kesl_config_automap_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  void set_scale(int v) override { record("map scale " + std::to_string(v)); }
  void show(bool on) override { record("map " + on_off(on)); }
};

class recording_config_audio : public kesl_config_audio_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  bool device_works = true;
  bool is_running = false;

  bool running() const override { return is_running; }
  // running() then follows device_works. If device_works is false, start reports failure and
  // running() stays false; stop always clears it.
  bool start() override {
    record("start audio");
    is_running = device_works;
    return device_works;
  }
  void stop() override {
    record("stop audio");
    is_running = false;
  }
  void set_sound_effects_muted(bool m) override { record("effects muted " + on_off(m)); }
  void set_music_suspended(bool s) override { record("music suspended " + on_off(s)); }
};

// All of the above, wired into one set of ports.
struct recording_config_ports {
  // Declared first because members are built in declaration order, and the recorders below take
  // this log by reference.
  call_log calls;
  // Not given the log; its check marks stay apart from the ordered calls.
  recording_menu_marks menus;
  recording_config_window layout{calls};
  recording_input_options input{calls};
  recording_text_options text{calls};
  recording_fonts_themes fonts{calls};
  recording_config_automap automap{calls};
  recording_config_audio audio{calls};

  // Points every port at the members of this object.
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
  // Both helpers look only at the shared log; menu marks are read from menus directly.
  int count(const std::string& call) const { return count_calls(calls, call); }
  bool called(const std::string& call) const { return was_called(calls, call); }
};
