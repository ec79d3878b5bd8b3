#pragma once
// Runs the real client executable against a game world on loopback and
// watches it from both ends.
//
// The client gets a temporary APPDATA, a temporary HOME whose ".asoundrc"
// makes ALSA's default device the null device (so no test ever sounds on a
// real card), the demo world's sound pack in its configuration directory, and
// the test control pipe
// (VELLMOOR_TEST_CONTROL, see app/wx/test_control.h); it must find a display
// in DISPLAY (the suite runs under xvfb-run). The world is the demo world
// run in this process, driven by the harness's own waits, so the server's
// view (its roster, its log) can be checked directly. Every wait is bounded;
// the destructor kills and reaps the client and removes the folder.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/demo/demo_server.h"

// A binary PPM read back: width, height and the red, green, blue bytes.
struct e2e_picture {
  int width = 0;
  int height = 0;
  std::string rgb;
  // How many pixels have exactly this colour.
  int count(int r, int g, int b) const;
};

class e2e_client_harness {
 public:
  e2e_client_harness();
  ~e2e_client_harness();
  e2e_client_harness(const e2e_client_harness&) = delete;
  e2e_client_harness& operator=(const e2e_client_harness&) = delete;

  // The temporary folder (APPDATA is its "appdata" subfolder) and the
  // client's configuration directory inside it.
  const std::string& root() const { return root_; }
  std::string config_dir() const { return root_ + "/appdata/Vellmoor"; }

  // Starts the demo world on `port` (0: a free one), its game clock stopped
  // at `clock_minute` (0 to 1439) or running (-1). False when it cannot.
  bool start_world(int port = 0, int clock_minute = -1);
  // The world says goodbye and closes everything; it is then gone.
  void stop_world();
  kesl_demo_server* world() { return world_.get(); }
  int world_port() const { return world_port_; }

  // Something else in the loop of every wait (a proxy, a scripted peer).
  void add_pump(std::function<void()> pump) { pumps_.push_back(std::move(pump)); }

  // Replaces the ".asoundrc" of the client's HOME (before start_client).
  bool set_asoundrc(const std::string& text);

  // Starts the client pointed at 127.0.0.1:`port`, with the extra
  // arguments and environment entries ("NAME=value") added below. Without a
  // "--soundpack-server" among the arguments the demo sound pack's files are
  // copied to the configuration directory's "soundpack" first, where
  // missing, and the sound pack updater is given a loopback port where
  // nothing listens; with one, the updater fetches the pack into an empty
  // folder.
  bool start_client(int port);
  void add_client_argument(const std::string& argument) { client_arguments_.push_back(argument); }
  void add_client_environment(const std::string& entry) { client_environment_.push_back(entry); }
  bool client_running();
  // Waits up to `max_ms` for the client to end by itself; its exit status.
  bool wait_client_exit(int max_ms, int* status);

  // One control line to the client ("type ...", "dump ...", "quit").
  bool send_control(const std::string& line);
  // Types a line into the client's input line and presses Enter.
  bool type(const std::string& text) { return send_control("type " + text); }
  // The client's dump (see app/wx/test_control.h); empty when none came.
  std::string dump();
  // A shot of the embedded window of that name (see app/wx/test_control.h),
  // read back; false when none came.
  bool shot(const std::string& window, e2e_picture* picture);
  // Dumps until `predicate` holds or `max_ms` passes; the last dump.
  bool wait_dump(const std::function<bool(const std::string&)>& predicate, int max_ms, std::string* last);
  // Runs the world (and pumps) until `predicate` holds or `max_ms` passes.
  bool wait_until(const std::function<bool()>& predicate, int max_ms);

  // Starts the demo world (its game clock as in start_world) and the client
  // pointed at it, and waits until the client shows the world's name prompt.
  // `dump` is the last dump either way; a failure says which step failed.
  ::testing::AssertionResult start_at_name_prompt(std::string* dump, int clock_minute = -1);
  // At the name prompt: types the name, waits for the password prompt to hide
  // the input line, types the password and waits until the character plays.
  ::testing::AssertionResult log_in_as(const std::string& name, const std::string& password,
                                       std::string* dump);

  // One pass of the world and every pump, then a short sleep.
  void pump();

  // A file of the client's configuration directory ("" when missing).
  std::string read_config_file(const std::string& name) const;

 private:
  void kill_client();
  bool copy_demo_soundpack() const;

  std::string root_;
  std::string control_path_;
  int control_fd_ = -1;
  pid_t client_ = -1;
  std::unique_ptr<kesl_demo_server> world_;
  int world_port_ = 0;
  std::vector<std::function<void()>> pumps_;
  std::vector<std::string> client_arguments_;
  std::vector<std::string> client_environment_;
  int dump_serial_ = 0;
  int shot_serial_ = 0;
};

// Whether the dump's main display text contains `text`.
bool e2e_shows(const std::string& dump, const std::string& text);
// A line of the dump's header ("session_state", "title", "hidden_input",
// "group_members", "status_enemy", "status_icons").
std::string e2e_field(const std::string& dump, const std::string& name);
// How many times `text` appears in the dump's main display text.
int e2e_count(const std::string& dump, const std::string& text);

// The dump's line for the embedded window of that name: shown, x, y, width,
// height; false when the dump has none.
struct e2e_window_line {
  bool shown = false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
bool e2e_window(const std::string& dump, const std::string& name, e2e_window_line* line);
