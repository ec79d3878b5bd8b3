/*
 * There is one recording fake per command port, each constructed on the shared call_log of
 * recording_command_ports, so a test reads the calls of all ports in one sequence. ports() hands
 * their addresses to the commands as a kesl_command_ports. The main display also turns colour
 * codes and shown text into a transcript. fake_connection records connects, disconnects and sent
 * commands, and command_fixture bundles everything with settings.
 */
#pragma once
// Recording stand-ins for what the client commands and keyboard shortcuts act
// on, one small fake per port, and for the game connection. Every port fake
// writes its calls into one shared list, so a test sees their order.
//
// The main display's transcript holds the displayed text with a colour mark
// wherever the colour of the text changes: {Y} bright yellow, {W} plain
// white, {BW} bright white, {?xx} anything else (bold flag and colour in hex).

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_ports.h"
#include "app/connection_commands.h"
#include "config/system_config.h"
#include "config/tessel_config.h"
#include "support/call_log.h"

class recording_main_display : public kesl_main_display_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  // Holds shown text with its colour marks. has_unfinished_line looks only at its last character,
  // so a mark alone at the end also counts as unfinished.
  std::string transcript;
  bool scroll_locked = false;
  bool selection = false;
  int rows = 21;

  std::string color_mark() const {
    // Bold 0x33 is {Y}, plain 0x37 is {W} and bold 0x37 is {BW}; every other combination, plain
    // 0x33 included, gets the general mark.
    if (bold_ && color_ == 0x33) return "{Y}";
    if (!bold_ && color_ == 0x37) return "{W}";
    if (bold_ && color_ == 0x37) return "{BW}";
    char mark[16];
    // The bold flag as 0 or 1, then the colour in hex: plain 0x32 gives "{?032}".
    std::snprintf(mark, sizeof mark, "{?%d%x}", bold_ ? 1 : 0, color_);
    return mark;
  }
  // Ends in plain white, as every client message must.
  bool plain_white() const { return !bold_ && color_ == 0x37; }

  void display_text(const char* text) override {
    const std::string mark = color_mark();
    // A mark is written only when the colour differs from that of the last shown text, so several
    // colour changes between two texts leave at most one mark. The starting "{W}" means text in
    // the default colour gets none.
    if (mark != last_mark_) transcript += mark;
    last_mark_ = mark;
    transcript += text;
  }
  void process_ansi_m_code(uint32_t value) override {
    // Values other than 0x1, 0x22 and 0x31..0x37 land in the shared log as "bad sgr", in order
    // with the other ports' calls.
    if (value == 0x1) bold_ = true;
    else if (value == 0x22) bold_ = false;
    else if (value >= 0x31 && value <= 0x37) color_ = value;
    else record("bad sgr");
  }
  void refresh() override { record("refresh"); }
  void follow_end() override {
    // Following the end unlocks, so locked() is false afterwards.
    scroll_locked = false;
    record("follow end");
  }
  void lock_scroll() override {
    scroll_locked = true;
    record("lock");
  }
  bool locked() const override { return scroll_locked; }
  void scroll_up(int lines) override { record("up " + std::to_string(lines)); }
  void scroll_down(int lines) override { record("down " + std::to_string(lines)); }
  int visible_rows() const override { return rows; }
  bool has_selection() const override { return selection; }
  void clear_selection() override {
    // Clearing also resets selection, so has_selection() is false afterwards.
    selection = false;
    record("clear display selection");
  }
  void clear_all() override { record("clear display"); }
  void set_line_wrap(bool on) override { record(std::string("wrap ") + (on ? "on" : "off")); }
  void suspend_updates() override { record("suspend"); }
  void resume_updates() override { record("resume"); }
  void debug_fill() override { record("debug fill"); }
  void parse_colorflash(const char* list) override { record(std::string("flash ") + list); }
  // Like a display: whatever was shown after the last line feed.
  bool has_unfinished_line() const override { return !transcript.empty() && transcript.back() != '\n'; }

 private:
  bool bold_ = false;
  uint32_t color_ = 0x37;
  std::string last_mark_ = "{W}";
};

class recording_command_input : public kesl_input_line_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  bool is_hidden = false;
  bool selection = false;
  std::string history = "\nRecent Command History:\n 1 - look\n";

  bool hidden() const override { return is_hidden; }
  void erase() override { record("erase input"); }
  bool has_selection() const override { return selection; }
  void copy_selection() override { record("copy input selection"); }
  void paste() override { record("paste"); }
  std::string history_text() const override { return history; }
};

class recording_command_window : public kesl_command_window_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  kesl_session_state state = kesl_session_state::not_logged_in;
  std::string launcher;

  kesl_session_state session_state() const override { return state; }
  void system_shutdown_handler() override { record("shutdown"); }
  // Points into launcher and is valid until that string changes.
  const char* launcher_version() const override { return launcher.c_str(); }
  const char* config_directory() const override { return "/home/p/.config/Vellmoor"; }
};

class recording_command_channels : public kesl_channel_view_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  bool is_following = true;

  void clear_tabs() override { record("clear channel tabs"); }
  bool following() const override { return is_following; }
  void follow_end() override { record("channel follow end"); }
  void clear_selection() override { record("clear channel selection"); }
};

class recording_command_automap : public kesl_automap_view_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  void smaller() override { record("automap smaller"); }
  void larger() override { record("automap larger"); }
};

class recording_command_popups : public kesl_popups_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  void toggle_button(int number) override { record("popup " + std::to_string(number)); }
};

class recording_command_reading : public kesl_reading_port, public call_recorder {
 public:
  using call_recorder::call_recorder;
  // Only the first argument is recorded, in quotes: "find 'x'".
  void open_find(const std::string& text, const std::string&) override { record("find '" + text + "'"); }
  // The move is recorded as its underlying integer.
  void review(kesl_review_move move) override { record("review " + std::to_string(static_cast<int>(move))); }
  void command_typed() override { record("command typed"); }
  void speech_switched(bool on) override { record(on ? "speech switched on" : "speech switched off"); }
};

// All of the above, wired into one set of command ports.
struct recording_command_ports {
  // Declared before the fakes, because members are built in declaration order and each fake is
  // given this log when it is built.
  call_log calls;
  recording_main_display display{calls};
  recording_command_input input{calls};
  recording_command_window window{calls};
  recording_command_channels channels{calls};
  recording_command_automap automap{calls};
  recording_command_popups popups{calls};
  recording_command_reading reading{calls};

  kesl_command_ports ports() {
    // The pointers lead into this object, so the returned set is valid only while this object
    // lives.
    kesl_command_ports p;
    p.display = &display;
    p.input = &input;
    p.window = &window;
    p.channels = &channels;
    p.automap = &automap;
    p.popups = &popups;
    p.reading = &reading;
    return p;
  }
  // Asks the shared log, so it finds a call made on any of the ports.
  bool called(const std::string& call) const { return was_called(calls, call); }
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
  bool connect(int port) override {
    // Every attempt is recorded and succeeds; is_connected stays as the test set it.
    connects.push_back(port);
    return true;
  }
  void disconnect(const char* reason) override { disconnects.emplace_back(reason); }
  // Writes all four outputs even when not connected; the result reports only is_connected.
  bool latency_figures(int* mine, int* my_average, int* peer, int* peer_average) const override {
    *mine = figures[0];
    *my_average = figures[1];
    *peer = figures[2];
    *peer_average = figures[3];
    return is_connected;
  }
  bool send_command(const char* text) override {
    // Always succeeds, and sent keeps every command in order.
    sent.emplace_back(text);
    return true;
  }
};

// The pieces every command test needs: the ports, a connection, settings.
struct command_fixture {
  recording_command_ports screen;
  fake_connection connection;
  kesl_client_system_config system;
  // Declared after system, which is built first and passed to it.
  TesselConfig config{system};
};
