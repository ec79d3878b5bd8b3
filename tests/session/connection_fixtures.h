/*
 * Gives the connection tests a window object, recording_owner, that appends one readable line to
 * `events` for each call the connection makes, so a test can check the order of effects. It also
 * keeps the latest state, title, input history and input flags in plain fields. Display writes
 * build up `screen`, with bright yellow text wrapped in <y>...</y>. disconnected_screen_text
 * builds the expected screen for a reason using the same marking. count, has and count_on_screen
 * query the records, and forget clears them between phases of a test.
 */
#pragma once
// Shared pieces of the connection tests: a capture of the debug log, and a
// window stand-in that records every effect the connection asks for.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/log_writer.h"
#include "session/connection_owner.h"
#include "support/log_capture.h"

// Records the window effects in order. `screen` is what the main display
// shows, bright yellow text marked as <y>...</y>; `events` lists every call.
class recording_owner : public kesl_connection_owner {
 public:
  std::vector<std::string> events;
  std::string screen;
  // The session state is kept as its number. set_session_state stores kesl_state_number of the
  // value and current_session_state casts it back, so the connection reads 0 until something sets
  // a state.
  int state = 0;
  int registrations = 0;
  std::string title = "Vellmoor - Player Someone";
  std::string history = "logged_in";
  bool hidden = true;
  bool keep_last = true;
  // Counts ping updates; last_ping stays -1 until the first update_ping_display.
  int pings = 0;
  int last_ping = -1;
  // What register_game_services does besides counting (tests add handlers).
  std::function<void(kesl_rpc_channel_interface*)> on_register;

  void display_follow_end() override { events.push_back("follow end"); }
  void display_reset_colours() override { events.push_back("reset colours"); }
  void display_write(const char* text, kesl_text_colour colour) override {
    bool yellow = colour == kesl_text_colour::bright_yellow;
    events.push_back(std::string(yellow ? "yellow " : "white ") + text);
    // Only the screen gets the markers; the event line says yellow or white instead.
    screen += yellow ? "<y>" + std::string(text) + "</y>" : std::string(text);
  }
  void display_refresh() override { events.push_back("refresh"); }
  void set_input_history(const char* name) override {
    history = name;
    events.push_back(std::string("history ") + name);
  }
  void set_input_keep_last_command(bool on) override {
    keep_last = on;
    events.push_back(on ? "keep last on" : "keep last off");
  }
  void set_hidden_input(bool on) override {
    hidden = on;
    events.push_back(on ? "hidden on" : "hidden off");
  }
  kesl_session_state current_session_state() const override { return static_cast<kesl_session_state>(state); }
  void set_session_state(kesl_session_state value) override {
    state = kesl_state_number(value);
    events.push_back("state " + std::to_string(state));
  }
  void set_title(const char* text) override {
    title = text;
    events.push_back(std::string("title ") + text);
  }
  void clear_hint_buttons() override { events.push_back("clear hint buttons"); }
  void reset_game_widgets() override { events.push_back("reset game widgets"); }
  void show_disconnected_controls() override { events.push_back("disconnected controls"); }
  void layout_and_refresh_now() override { events.push_back("layout now"); }
  void reset_tagged_text_parser() override { events.push_back("reset parser"); }
  void update_ping_display(int my_latency) override {
    ++pings;
    last_ping = my_latency;
    events.push_back("ping " + std::to_string(my_latency));
  }
  void run_menu_command(const char* text) override { events.push_back(std::string("command ") + text); }
  void show_disconnect_dialog(kesl_session_state session_state) override {
    events.push_back("disconnect dialog " + std::to_string(kesl_state_number(session_state)));
  }
  void register_game_services(kesl_rpc_channel_interface* services) override {
    ++registrations;
    events.push_back("register services");
    // Runs after the count and the event are recorded, so the handler already sees registrations
    // raised.
    if (on_register) on_register(services);
  }

  int count(const std::string& event) const {
    int n = 0;
    for (const auto& e : events) n += e == event;
    return n;
  }
  bool has(const std::string& event) const { return count(event) > 0; }
  int count_on_screen(const std::string& text) const {
    int n = 0;
    // Counts non-overlapping matches, because each search resumes after the previous match: "aa"
    // in "aaaa" counts 2, not 3.
    for (auto at = screen.find(text); at != std::string::npos; at = screen.find(text, at + text.size())) ++n;
    return n;
  }
  // Clears only the record of effects; state, title, history, input flags and ping counters keep
  // their values.
  void forget() {
    events.clear();
    screen.clear();
  }
};

// The disconnected screen's text for a reason, as recording_owner shows it.
inline std::string disconnected_screen_text(const std::string& reason) {
  // The two <y> parts match yellow writes in display_write; the reason itself appears unmarked.
  return "\n\n" + reason + "\n\nTo log in again, type '<y>connect</y>' or use the <y>File / Connect</y> menu option.\n\n";
}
