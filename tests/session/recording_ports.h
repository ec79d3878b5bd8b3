#pragma once
// One small recording fake per port of the game session. Every fake writes
// its calls, as readable lines, into one shared log, so a test sees the order
// across features.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "session/session_ports.h"

using call_log = std::vector<std::string>;

class recording_display_port : public kesl_session_text_display {
 public:
  recording_display_port(call_log& log, std::string name) : log_(log), name_(std::move(name)) {}
  std::string text;  // what display_text and game text wrote, in order

  void xdisplay_ansi_text(const char* data, std::size_t length) override { text.append(data, length); }
  void display_text(const char* t) override { text += t; }
  void process_ansi_m_code(uint32_t value) override {
    char code[8];
    std::snprintf(code, sizeof code, "%x", value);
    log_.push_back(name_ + " m " + code);
  }
  void follow_end() override { log_.push_back(name_ + " follow end"); }
  void refresh() override { log_.push_back(name_ + " refresh"); }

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

  kesl_session_text_display* main_display() override { return &main; }
  kesl_session_text_display* find_popup_display(const char* name) override {
    auto it = popups.find(name);
    return it == popups.end() ? nullptr : it->second.get();
  }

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
  void set_keep_last_command(bool on) override { log_.push_back(std::string("keep last ") + (on ? "1" : "0")); }
  void set_hidden(bool on) override { log_.push_back(std::string("hidden ") + (on ? "1" : "0")); }

 private:
  call_log& log_;
};

class recording_window_effects : public kesl_window_effects_port {
 public:
  explicit recording_window_effects(call_log& log) : log_(log) {}
  void set_title(const char* title) override { log_.push_back(std::string("title ") + title); }
  void request_relayout() override { log_.push_back("relayout"); }
  void layout_and_refresh_now() override { log_.push_back("layout now"); }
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
  void repaint_status_display(const kesl_status_values& values) override {
    log_.push_back("status hp " + std::to_string(values.hp) + "/" + std::to_string(values.max_hp));
  }
  void show_ping(int my_latency) override { log_.push_back("ping " + std::to_string(my_latency)); }
  void reset() override { log_.push_back("status reset"); }

 private:
  call_log& log_;
};

class recording_popups : public kesl_popups_port {
 public:
  explicit recording_popups(call_log& log) : log_(log) {}
  void record_geometry() override { log_.push_back("popups record geometry"); }
  void close_all() override { log_.push_back("popups close all"); }

 private:
  call_log& log_;
};

class recording_buttons : public kesl_buttons_port {
 public:
  explicit recording_buttons(call_log& log) : log_(log) {}
  void enable_fkey_buttons(bool on) override { log_.push_back(std::string("fkeys ") + (on ? "1" : "0")); }
  void clear_hint_buttons() override { log_.push_back("clear hints"); }
  void show_disconnected() override { log_.push_back("buttons disconnected"); }

 private:
  call_log& log_;
};

// All of the above, wired into one set of ports.
struct recording_ports {
  call_log log;
  recording_displays displays{log};
  recording_input_line input{log};
  recording_window_effects window{log};
  recording_status_view status{log};
  recording_popups popups{log};
  recording_buttons buttons{log};

  kesl_session_ports ports() {
    kesl_session_ports p;
    p.displays = &displays;
    p.input = &input;
    p.window = &window;
    p.status = &status;
    p.popups = &popups;
    p.buttons = &buttons;
    return p;
  }
  bool logged(const std::string& line) const {
    for (const std::string& l : log)
      if (l == line) return true;
    return false;
  }
};
