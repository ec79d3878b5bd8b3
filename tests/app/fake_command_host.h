/*
 * A fake main window records each call as a short string in calls. It tracks the colour set
 * through process_ansi_m_code, so display_text can write a mark into transcript whenever that
 * colour has changed. A fake connection records connects, disconnects and sent commands, and a
 * fixture bundles both with settings. Tests read transcript, calls and called() after driving a
 * command.
 */
#pragma once
// Recording stand-ins for the main window and the game connection, for tests
// of the client commands and keyboard shortcuts.
//
// The transcript holds the displayed text with a colour mark wherever the
// colour of the text changes: {Y} bright yellow, {W} plain white, {BW}
// bright white, {?xx} anything else (bold flag and colour in hex).

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_host.h"
#include "app/connection_commands.h"
#include "config/system_config.h"
#include "config/tessel_config.h"

class fake_command_host : public kesl_command_host {
 public:
  std::string transcript;
  // Each entry is the fixed string its method pushes, such as "up 3" or "wrap off"; called() tests
  // only for an exact match, not for order or count.
  std::vector<std::string> calls;
  bool locked = false;
  bool display_selection = false;
  bool input_selection = false;
  bool hidden = false;
  bool channel_following = true;
  int rows = 21;
  kesl_session_state state = kesl_session_state::not_logged_in;
  std::string launcher;
  std::string history_text = "\nRecent Command History:\n 1 - look\n";

  bool called(const std::string& call) const {
    for (const std::string& c : calls)
      if (c == call) return true;
    return false;
  }
  std::string color_mark() const {
    // Bold 0x33 is {Y}, plain 0x37 is {W} and bold 0x37 is {BW}; plain 0x33 falls through to the
    // general mark.
    if (bold_ && color_ == 0x33) return "{Y}";
    if (!bold_ && color_ == 0x37) return "{W}";
    if (bold_ && color_ == 0x37) return "{BW}";
    char mark[16];
    // The bold flag as 0 or 1, then the colour in hex: bold 0x31 gives "{?131}". Sixteen bytes
    // hold any flag with a 32-bit colour.
    std::snprintf(mark, sizeof mark, "{?%d%x}", bold_ ? 1 : 0, color_);
    return mark;
  }
  // Ends in plain white, as every client message must.
  bool plain_white() const { return !bold_ && color_ == 0x37; }

  void display_text(const char* text) override {
    const std::string mark = color_mark();
    // The mark is taken when text is shown, so colour changes with no text between them leave no
    // trace. last_mark_ starts as "{W}", so text in the starting colour gets no leading mark.
    if (mark != last_mark_) transcript += mark;
    last_mark_ = mark;
    transcript += text;
  }
  void process_ansi_m_code(uint32_t value) override {
    // Only 0x1 (bold on), 0x22 (bold off) and 0x31..0x37 (colour) are understood; any other value
    // is recorded as "bad sgr" so a test can catch it.
    if (value == 0x1) bold_ = true;
    else if (value == 0x22) bold_ = false;
    else if (value >= 0x31 && value <= 0x37) color_ = value;
    else calls.push_back("bad sgr");
  }
  void refresh_display() override { calls.push_back("refresh"); }
  void follow_end() override {
    // Following the end also unlocks, so display_locked() reports false afterwards.
    locked = false;
    calls.push_back("follow end");
  }
  void lock_scroll() override {
    locked = true;
    calls.push_back("lock");
  }
  bool display_locked() const override { return locked; }
  void scroll_up(int lines) override { calls.push_back("up " + std::to_string(lines)); }
  void scroll_down(int lines) override { calls.push_back("down " + std::to_string(lines)); }
  int visible_rows() const override { return rows; }
  bool display_has_selection() const override { return display_selection; }
  void clear_display_selection() override {
    display_selection = false;
    calls.push_back("clear display selection");
  }
  void clear_display() override { calls.push_back("clear display"); }
  void set_line_wrap(bool on) override { calls.push_back(std::string("wrap ") + (on ? "on" : "off")); }
  void suspend_updates() override { calls.push_back("suspend"); }
  void resume_updates() override { calls.push_back("resume"); }
  void debug_fill() override { calls.push_back("debug fill"); }
  void parse_colorflash(const char* list) override { calls.push_back(std::string("flash ") + list); }
  bool input_hidden() const override { return hidden; }
  void erase_input() override { calls.push_back("erase input"); }
  bool input_has_selection() const override { return input_selection; }
  void copy_input_selection() override { calls.push_back("copy input selection"); }
  void paste_into_input() override { calls.push_back("paste"); }
  std::string input_history_text() const override { return history_text; }
  kesl_session_state session_state() const override { return state; }
  void system_shutdown_handler() override { calls.push_back("shutdown"); }
  // Returns a pointer into launcher, valid until that string changes.
  const char* launcher_version() const override { return launcher.c_str(); }
  const char* config_directory() const override { return "/home/p/.config/Vellmoor"; }
  void clear_channel_tabs() override { calls.push_back("clear channel tabs"); }
  bool channel_tab_following() const override { return channel_following; }
  void channel_tab_follow_end() override { calls.push_back("channel follow end"); }
  void clear_channel_tab_selection() override { calls.push_back("clear channel selection"); }
  void automap_smaller() override { calls.push_back("automap smaller"); }
  void automap_larger() override { calls.push_back("automap larger"); }
  void toggle_popup_button(int number) override { calls.push_back("popup " + std::to_string(number)); }

 private:
  bool bold_ = false;
  uint32_t color_ = 0x37;
  std::string last_mark_ = "{W}";
};

class fake_connection : public kesl_connection_commands {
 public:
  bool is_connected = false;
  std::vector<std::string> sent;
  std::vector<int> connects;
  std::vector<std::string> disconnects;
  // The four values latency_figures writes out, in the order of its parameters.
  int figures[4] = {0, 0, 0, 0};

  bool connected() const override { return is_connected; }
  // Every attempt is recorded and reported as a success; is_connected is left unchanged.
  bool connect(int port) override {
    connects.push_back(port);
    return true;
  }
  void disconnect(const char* reason) override { disconnects.emplace_back(reason); }
  // All four outputs are written even when not connected; the result reports only is_connected.
  bool latency_figures(int* mine, int* my_average, int* peer, int* peer_average) const override {
    *mine = figures[0];
    *my_average = figures[1];
    *peer = figures[2];
    *peer_average = figures[3];
    return is_connected;
  }
  bool send_command(const char* text) override {
    sent.emplace_back(text);
    return true;
  }
};

// The pieces every command test needs: a window, a connection, settings.
struct command_fixture {
  fake_command_host host;
  fake_connection connection;
  kesl_client_system_config system;
  // Declared after system so that system is constructed first, since config is built from it.
  TesselConfig config{system};
};
