// fuzz-libs: vellmoor_session
// Keyed events, configuration commands, tagged data and game text of any
// bytes, against a window that checks what it is asked. The input is a list
// of records separated by line feeds; a record's first byte picks what it is:
//   0 keyed event  "key|value" (no "|": no value), the number from the byte
//   1 configuration command
//   2 tagged data  "tag|data"
//   3 game text
//   4 the popup windows close (as on a disconnect)
// Oracles: session states are 1, 2 or 3; walk directions 0 to 7; button
// numbers from 1; a title is "Vellmoor - Player " and one word of at most
// 5,999 bytes; experience values stay sorted; configuration switches stay 0
// or 1; no closed popup window is ever written to; nothing closes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "config/config_directory.h"
#include "config/system_config.h"
#include "config/tessel_config.h"
#include "core/log.h"
#include "session/dispatch.h"
#include "session/session_ports.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

class checked_display : public kesl_session_text_display {
 public:
  bool closed = false;
  void xdisplay_ansi_text(const char*, std::size_t) override { check(!closed); }
  void xdisplay_tilde_text(const char*, std::size_t) override { check(!closed); }
  void display_text(const char* text) override { check(!closed && text); }
  void reset_attributes() override { check(!closed); }
  void clear_all() override { check(!closed); }
  void suspend_updates() override { check(!closed); }
  void resume_updates() override { check(!closed); }
  void follow_end() override { check(!closed); }
  void refresh() override { check(!closed); }
  void parse_colorflash(const char* text) override { check(!closed && text); }
};

// The displays: the main one and three popups the server may name.
class checking_displays : public kesl_text_displays_port {
 public:
  checked_display main;
  std::map<std::string, std::unique_ptr<checked_display>> popups;
  std::vector<std::unique_ptr<checked_display>> closed_popups;

  checking_displays() { open_popups(); }
  void open_popups() {
    for (const char* name : {"score", "who", "a"}) popups[name] = std::make_unique<checked_display>();
  }
  void close_popups() {
    for (auto& [name, display] : popups) {
      display->closed = true;
      closed_popups.push_back(std::move(display));
    }
    popups.clear();
  }

  kesl_session_text_display* main_display() override { return &main; }
  kesl_session_text_display* find_popup_display(const char* name) override {
    auto it = popups.find(name);
    return it == popups.end() ? nullptr : it->second.get();
  }
};

class checking_window : public kesl_window_effects_port {
 public:
  void set_title(const char* title) override {
    const std::string prefix = "Vellmoor - Player ";
    check(std::strncmp(title, prefix.c_str(), prefix.size()) == 0);
    const char* name = title + prefix.size();
    check(*name != '\0');
    check(std::strlen(name) <= 5999);
    check(std::strpbrk(name, " \t\n") == nullptr);
  }
};

class checking_automap : public kesl_automap_view_port {
 public:
  void walk_fail(int direction) override { check(direction >= 0 && direction <= 7); }
};

class checking_buttons : public kesl_buttons_port {
 public:
  void setup_fkey_button(int n, const char* data, std::size_t length) override { check(n >= 1 && data[length] == 0); }
  void setup_hint_button(int n, const char* data, std::size_t length) override { check(n >= 1 && data[length] == 0); }
};

class checking_status : public kesl_status_view_port {
 public:
  void repaint_status_display(const kesl_status_values& v) override {
    for (int i = 1; i < 8; ++i) check(v.exp[i - 1] >= v.exp[i]);
  }
};

// A private configuration directory, emptied now and then, so that character
// names the fuzzer invents land in a folder of their own.
char directory[] = "/tmp/vellmoor_fuzz_keyed_XXXXXX";

void remove_directory() {
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

void set_up_directory() {
  check(mkdtemp(directory) != nullptr);
  std::atexit(remove_directory);
  setenv("APPDATA", directory, 1);
  unsetenv("USERPROFILE");
  check(kesl_client_set_up_config_directory("Vellmoor"));
}

void check_switches(const TesselConfig& config) {
  for (int value : {config.get_automap_display(), config.get_hint_button_enable(), config.get_fkey_button_display(),
                    config.get_hpbar_enable(), config.get_popup_display(), config.get_direction_button_enable(),
                    config.get_exp_display()})
    check(value == 0 || value == 1);
}

// Only the server's events move the state, and never back to "not logged in".
// `left_start` belongs to one input: each input has a dispatch of its own.
void check_state(kesl_session_state state, bool& left_start) {
  if (state != kesl_session_state::not_logged_in) left_start = true;
  check(!left_start || state != kesl_session_state::not_logged_in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int runs = 0;
  static const bool ready = [] {
    kesl_log_open("/dev/null");
    kesl_set_debug_level(3);
    set_up_directory();
    return true;
  }();
  (void)ready;
  if (++runs % 2000 == 0) {
    std::error_code ignored;
    std::filesystem::remove_all(std::string(kesl_client_get_config_directory()) + "/char_configs", ignored);
  }

  kesl_client_system_config system;
  // No main loop runs here to carry out a held save later: every change comes
  // a second after the one before, so each save happens at once.
  int64_t clock_ms = 0;
  system.set_save_timing([&clock_ms] { return clock_ms += 1000; }, [](int, std::function<void()>) { check(false); });
  TesselConfig config(system);
  checking_displays displays;
  checking_window window;
  checking_automap automap;
  checking_buttons buttons;
  checking_status status;
  kesl_session_ports ports;
  ports.displays = &displays;
  ports.window = &window;
  ports.automap = &automap;
  ports.buttons = &buttons;
  ports.status = &status;
  kesl_session_dispatch dispatch(ports, config, system);

  const std::string input(reinterpret_cast<const char*>(data), size);
  bool left_start = false;
  std::size_t at = 0;
  while (at < input.size()) {
    std::size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    const std::string record = input.substr(at, end - at);
    at = end + 1;
    if (record.empty()) continue;
    const unsigned char op = static_cast<unsigned char>(record[0]);
    const std::string body = record.substr(1);
    const std::size_t bar = body.find('|');
    const std::string head = body.substr(0, bar);
    const std::string tail = bar == std::string::npos ? std::string() : body.substr(bar + 1);
    switch (op % 5) {
      case 0:
        dispatch.process_rx_kv_pair(head.c_str(), bar == std::string::npos ? nullptr : tail.c_str(),
                                    static_cast<int8_t>(op) / 5);
        break;
      case 1:
        dispatch.config_cmd_process(body.c_str());
        break;
      case 2:
        dispatch.process_tagged_data(head.c_str(), tail.c_str(), tail.size());
        break;
      case 3:
        dispatch.process_game_text(body.data(), body.size());
        break;
      case 4:
        displays.close_popups();
        dispatch.popup_windows_closed();
        displays.open_popups();
        break;
    }
    check_switches(config);
    check_state(dispatch.state(), left_start);
    if (!dispatch.output_target().is_main()) check(displays.popups.count(dispatch.output_target().popup_name()) == 1);
  }
  // Whatever the popups did, closing them sends text to the main display.
  displays.close_popups();
  dispatch.popup_windows_closed();
  dispatch.process_game_text("end", 3);
  check(dispatch.output_target().is_main());
  return 0;
}
