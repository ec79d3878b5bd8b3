/*
 * Runs the real client as a child process against an in-process demo world, and watches it through
 * a named pipe and the files the client writes. The constructor builds a private temporary tree
 * (appdata, home with a silent sound config, and a control FIFO). start_world and start_client
 * then launch both sides, and every wait loop calls pump so the world keeps serving while the
 * harness polls. The client is asked over the FIFO to write a dump or a screenshot file, which the
 * harness polls for, reads and deletes. The e2e_ helpers read a dump's header lines up to the
 * "text" line and search the text after it.
 */
#include "tests/e2e/client_harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <ftw.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Needed so start_client can copy the parent's environment into the one it hands to posix_spawn.
extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

// Start-up of the client under xvfb, TLS and the key handshake; then one
// exchange with the world.
constexpr int name_prompt_ms = 15000;
// Each wait in log_in_as, after the name and after the password, gets this long.
constexpr int login_step_ms = 8000;

// nftw callback; with FTW_DEPTH a directory's entries are visited before the directory itself, so
// remove() finds each directory already empty.
int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Everything after the "\ntext\n" marker (6 characters, hence +6); with no marker it is empty, so
// e2e_shows gives false and e2e_count gives 0.
std::string text_part(const std::string& dump) {
  const std::size_t at = dump.find("\ntext\n");
  return at == std::string::npos ? std::string() : dump.substr(at + 6);
}

}  // namespace

bool e2e_shows(const std::string& dump, const std::string& text) {
  return text_part(dump).find(text) != std::string::npos;
}

int e2e_count(const std::string& dump, const std::string& text) {
  const std::string body = text_part(dump);
  int count = 0;
  // The search resumes after the end of each match, so overlapping matches count once: "aa" in
  // "aaa" counts 1.
  for (std::size_t at = body.find(text); at != std::string::npos; at = body.find(text, at + text.size())) ++count;
  return count;
}

// Only header lines before the "text" line are searched, and the first one starting with the name
// and a space wins: "session_state 2" gives "2" for "session_state". A missing field gives an
// empty string.
std::string e2e_field(const std::string& dump, const std::string& name) {
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line) && line != "text") {
    if (line.rfind(name + " ", 0) == 0) return line.substr(name.size() + 1);
  }
  return {};
}

e2e_client_harness::e2e_client_harness() {
  // mkdtemp fills in the X's in place; if it fails, root_ stays empty and every later step that
  // checks root_ returns false or does nothing.
  char name[] = "/tmp/vellmoor_e2e_XXXXXX";
  if (!mkdtemp(name)) return;
  root_ = name;
  ::mkdir((root_ + "/appdata").c_str(), 0700);
  ::mkdir((root_ + "/home").c_str(), 0700);
  // A null default device, so any sound the client plays goes nowhere; the client's HOME is set to
  // this home folder in start_client.
  set_asoundrc("pcm.!default { type null }\n");
  control_path_ = root_ + "/control";
  // If the FIFO cannot be made, control_fd_ stays negative and start_client refuses to run.
  if (::mkfifo(control_path_.c_str(), 0600) != 0) return;
  // Held open read-write: writes never block or fail for want of a reader,
  // and wait in the pipe until the client starts reading.
  control_fd_ = ::open(control_path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

e2e_client_harness::~e2e_client_harness() {
  // The client is stopped before its output and log are read and the tree is removed.
  kill_client();
  // A failed test shows what the client said, sanitizer reports included.
  if (!root_.empty() && ::testing::Test::HasFailure()) {
    std::fprintf(stderr, "--- client output\n%s--- client debug log\n%s---\n",
                 read_file(root_ + "/client_output.txt").c_str(), read_config_file("tessel_log.txt").c_str());
  }
  if (world_) world_->stop(500);
  world_.reset();
  if (control_fd_ >= 0) ::close(control_fd_);
  // FTW_PHYS removes symbolic links themselves instead of following them out of the tree.
  if (!root_.empty()) nftw(root_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

// Port 0 lets the world pick a free port; the real one is read back into world_port_. On failure
// world_ is reset, so pump no longer drives it.
bool e2e_client_harness::start_world(int port, int clock_minute) {
  world_ = std::make_unique<kesl_demo_server>();
  kesl_demo_settings settings;
  settings.port = port;
  settings.clock_minute = clock_minute;
  std::string error;
  if (!world_->start(settings, &error)) {
    std::fprintf(stderr, "demo world did not start: %s\n", error.c_str());
    world_.reset();
    return false;
  }
  world_port_ = world_->port();
  return true;
}

void e2e_client_harness::stop_world() {
  if (!world_) return;
  world_->stop(2000);
  world_.reset();
}

// Replaces home/.asoundrc; a test can call it again before start_client to give the client a
// different sound setup.
bool e2e_client_harness::set_asoundrc(const std::string& text) {
  if (root_.empty()) return false;
  std::ofstream out(root_ + "/home/.asoundrc", std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

// skip_existing keeps files a test already placed; the error_code overloads turn failures into a
// false return instead of an exception.
bool e2e_client_harness::copy_demo_soundpack() const {
  std::error_code error;
  const std::filesystem::path pack = config_dir() + "/soundpack";
  std::filesystem::create_directories(pack, error);
  if (error) return false;
  std::filesystem::copy(VELLMOOR_DEMO_SOUNDPACK_DIR, pack,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing,
                        error);
  return !error;
}

bool e2e_client_harness::start_client(int port) {
  if (root_.empty() || control_fd_ < 0) return false;
  // A test that serves the pack itself watches the updater fetch it into an
  // empty folder; every other client gets the demo pack ready to play.
  const bool serves_pack = std::find(client_arguments_.begin(), client_arguments_.end(), "--soundpack-server") !=
                           client_arguments_.end();
  if (!serves_pack && !copy_demo_soundpack()) return false;
  const std::string server = "127.0.0.1:" + std::to_string(port);
  const std::string appdata = "APPDATA=" + root_ + "/appdata";
  const std::string control = "VELLMOOR_TEST_CONTROL=" + control_path_;
  const std::string home = "HOME=" + root_ + "/home";
  std::vector<std::string> environment;
  // Copies the parent's environment, dropping the four variables the harness sets itself and any
  // variable a test overrides in client_environment_, so that each name appears only once.
  for (char** entry = environ; *entry; ++entry) {
    const std::string value = *entry;
    if (value.rfind("APPDATA=", 0) == 0 || value.rfind("VELLMOOR_TEST_CONTROL=", 0) == 0 ||
        value.rfind("HOME=", 0) == 0 || value.rfind("ALSA_CONFIG_PATH=", 0) == 0)
      continue;
    bool replaced = false;
    for (const std::string& entry : client_environment_)
      replaced |= value.compare(0, entry.find('=') + 1, entry, 0, entry.find('=') + 1) == 0;
    if (replaced) continue;
    environment.push_back(value);
  }
  environment.push_back(appdata);
  environment.push_back(home);
  environment.push_back(control);
  // Fixes GTK's scale factor at 1, so window and screenshot sizes do not depend on the host's
  // display settings.
  environment.push_back("GDK_SCALE=1");
  // No accessibility bus unless a test asks for one.
  bool bridge_named = false;
  for (const std::string& entry : client_environment_) bridge_named |= entry.rfind("NO_AT_BRIDGE=", 0) == 0;
  if (!bridge_named) environment.push_back("NO_AT_BRIDGE=1");
  for (const std::string& entry : client_environment_) environment.push_back(entry);
  // These pointers point into the strings of environment, which must therefore outlive the
  // posix_spawn call; the same holds for arguments.
  std::vector<char*> env_pointers;
  for (std::string& value : environment) env_pointers.push_back(value.data());
  env_pointers.push_back(nullptr);

  const std::string output = root_ + "/client_output.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads from /dev/null, and its stdout and stderr both go to client_output.txt, which
  // the destructor prints when a test fails.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const char* path = VELLMOOR_CLIENT_EXECUTABLE;
  std::string server_flag = "--server";
  std::vector<char*> arguments{const_cast<char*>(path), server_flag.data(), const_cast<char*>(server.c_str())};
  // The sound pack updater stays on loopback too: a port where nothing
  // listens, unless the test serves a pack.
  std::string soundpack_flag = "--soundpack-server";
  std::string no_soundpack = "127.0.0.1:1";
  if (std::find(client_arguments_.begin(), client_arguments_.end(), soundpack_flag) == client_arguments_.end()) {
    arguments.push_back(soundpack_flag.data());
    arguments.push_back(no_soundpack.data());
  }
  for (std::string& argument : client_arguments_) arguments.push_back(argument.data());
  arguments.push_back(nullptr);
  const int result = posix_spawn(&client_, path, &actions, nullptr, arguments.data(), env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // -1 marks "no child"; every method tests client_ <= 0 before using the pid.
  if (result != 0) client_ = -1;
  return result == 0;
}

bool e2e_client_harness::client_running() {
  if (client_ <= 0) return false;
  int status = 0;
  // Once the child is reaped its pid is cleared, so it is never waited on or signalled again.
  if (::waitpid(client_, &status, WNOHANG) == client_) {
    client_ = -1;
    return false;
  }
  return true;
}

// status is written only when the exit is seen. Pumping keeps the world serving while the client
// winds down.
bool e2e_client_harness::wait_client_exit(int max_ms, int* status) {
  if (client_ <= 0) return false;
  const auto deadline = clock_type::now() + std::chrono::milliseconds(max_ms);
  while (clock_type::now() < deadline) {
    if (::waitpid(client_, status, WNOHANG) == client_) {
      client_ = -1;
      return true;
    }
    pump();
  }
  return false;
}

void e2e_client_harness::kill_client() {
  if (client_ <= 0) return;
  ::kill(client_, SIGTERM);
  int status = 0;
  // 100 polls of 10 ms each; after that the child is killed outright and reaped with a blocking
  // wait.
  for (int i = 0; i < 100; ++i) {  // up to a second for an orderly end
    if (::waitpid(client_, &status, WNOHANG) == client_) {
      client_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(client_, SIGKILL);
  ::waitpid(client_, &status, 0);
  client_ = -1;
}

bool e2e_client_harness::send_control(const std::string& line) {
  if (control_fd_ < 0) return false;
  const std::string whole = line + "\n";
  // The descriptor is non-blocking, so a full pipe makes this a short or failed write, reported as
  // false instead of hanging.
  return ::write(control_fd_, whole.data(), whole.size()) == static_cast<ssize_t>(whole.size());
}

// pumps_ holds extra per-pass steps a test adds; the 5 ms sleep keeps every polling loop from
// spinning.
void e2e_client_harness::pump() {
  if (world_) world_->run_pass();
  for (auto& step : pumps_) step();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::string e2e_client_harness::dump() {
  // A fresh name each time, so an old dump is never taken for a new one.
  const std::string path = root_ + "/dump" + std::to_string(++dump_serial_) + ".txt";
  if (!send_control("dump " + path)) return {};
  const auto deadline = clock_type::now() + std::chrono::milliseconds(3000);
  while (clock_type::now() < deadline) {
    pump();
    if (::access(path.c_str(), F_OK) == 0) {
      std::string text = read_file(path);
      ::remove(path.c_str());
      return text;
    }
    // If the client has exited, no dump can come, so the wait ends early with an empty string.
    if (!client_running()) break;
  }
  return {};
}

// Expects a binary PPM ("P6", maximum 255) with 3 bytes per pixel: a 400 x 200 shot needs 240000
// bytes after the header, and a shorter file gives false.
bool e2e_client_harness::shot(const std::string& window, e2e_picture* picture) {
  const std::string path = root_ + "/shot" + std::to_string(++shot_serial_) + ".ppm";
  if (!send_control("shot " + window + " " + path)) return false;
  const auto deadline = clock_type::now() + std::chrono::milliseconds(3000);
  while (clock_type::now() < deadline) {
    pump();
    if (::access(path.c_str(), F_OK) == 0) {
      const std::string data = read_file(path);
      ::remove(path.c_str());
      std::istringstream in(data);
      std::string magic;
      int maximum = 0;
      in >> magic >> picture->width >> picture->height >> maximum;
      in.get();  // the one blank after the header
      if (magic != "P6" || maximum != 255 || picture->width < 1 || picture->height < 1) return false;
      const std::size_t bytes = static_cast<std::size_t>(picture->width) * picture->height * 3;
      const auto at = static_cast<std::size_t>(in.tellg());
      if (data.size() < at + bytes) return false;
      picture->rgb = data.substr(at, bytes);
      return true;
    }
    if (!client_running()) break;
  }
  return false;
}

int e2e_picture::count(int r, int g, int b) const {
  int n = 0;
  // The i + 2 bound skips a trailing partial triple.
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    if (static_cast<unsigned char>(rgb[i]) == r && static_cast<unsigned char>(rgb[i + 1]) == g &&
        static_cast<unsigned char>(rgb[i + 2]) == b)
      ++n;
  }
  return n;
}

// Header lines read "window <shown> <x> <y> <width> <height> <name>". The rest after the height
// keeps its leading blank, so "window 1 0 0 640 480 main" matches the name "main", and names with
// blanks work.
bool e2e_window(const std::string& dump, const std::string& name, e2e_window_line* line) {
  std::istringstream in(dump);
  std::string text;
  while (std::getline(in, text) && text != "text") {
    if (text.rfind("window ", 0) != 0) continue;
    std::istringstream fields(text.substr(7));
    int shown = 0;
    fields >> shown >> line->x >> line->y >> line->width >> line->height;
    std::string rest;
    std::getline(fields, rest);
    if (rest == " " + name) {
      line->shown = shown != 0;
      return true;
    }
  }
  return false;
}

// Asks for dumps until one satisfies the predicate, the time runs out or the client exits; last
// receives the final dump, which may be empty.
bool e2e_client_harness::wait_dump(const std::function<bool(const std::string&)>& predicate, int max_ms,
                                   std::string* last) {
  const auto deadline = clock_type::now() + std::chrono::milliseconds(max_ms);
  std::string text;
  bool met = false;
  while (clock_type::now() < deadline && client_running()) {
    text = dump();
    if (!text.empty() && predicate(text)) {
      met = true;
      break;
    }
    for (int i = 0; i < 4; ++i) pump();
  }
  if (last) *last = text;
  return met;
}

// The predicate is checked once more after the deadline, so a condition met during the last pump
// still counts.
bool e2e_client_harness::wait_until(const std::function<bool()>& predicate, int max_ms) {
  const auto deadline = clock_type::now() + std::chrono::milliseconds(max_ms);
  while (clock_type::now() < deadline) {
    if (predicate()) return true;
    pump();
  }
  return predicate();
}

::testing::AssertionResult e2e_client_harness::start_at_name_prompt(std::string* dump, int clock_minute) {
  dump->clear();
  // Port 0: the world picks its own port, which start_client then gets through world_port_.
  if (!start_world(0, clock_minute)) return ::testing::AssertionFailure() << "the demo world did not start";
  if (!start_client(world_port_)) return ::testing::AssertionFailure() << "the client did not start";
  if (!wait_dump([](const std::string& d) { return e2e_shows(d, "By what name do you wish to be known?"); },
                 name_prompt_ms, dump))
    return ::testing::AssertionFailure() << "no name prompt within " << name_prompt_ms << " ms; last dump:\n"
                                         << *dump;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult e2e_client_harness::log_in_as(const std::string& name, const std::string& password,
                                                         std::string* dump) {
  // Login takes two waits: after the name, for the dump's hidden_input field to read "1"; after
  // the password, for session_state to read "2".
  if (!type(name)) return ::testing::AssertionFailure() << "the name could not be typed";
  if (!wait_dump([](const std::string& d) { return e2e_field(d, "hidden_input") == "1"; }, login_step_ms,
                 dump))
    return ::testing::AssertionFailure() << "the input line was not hidden for the password; last dump:\n"
                                         << *dump;
  if (!type(password)) return ::testing::AssertionFailure() << "the password could not be typed";
  if (!wait_dump([](const std::string& d) { return e2e_field(d, "session_state") == "2"; }, login_step_ms,
                 dump))
    return ::testing::AssertionFailure() << "the character did not start playing; last dump:\n" << *dump;
  return ::testing::AssertionSuccess();
}

std::string e2e_client_harness::read_config_file(const std::string& name) const {
  return read_file(config_dir() + "/" + name);
}
