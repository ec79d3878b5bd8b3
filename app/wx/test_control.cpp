#include "app/wx/test_control.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <wx/string.h>

#include "app/main_loop.h"
#include "app/wx/kesl_mw.h"
#include "app/wx/mw_audio.h"
#include "audio/audio_output.h"
#include "core/log.h"
#include "display/wx/ansi_display.h"
#include "display/wx/command_line_input.h"

namespace {

constexpr const char* control_variable = "VELLMOOR_TEST_CONTROL";
// Longer lines are dropped whole, so a runaway writer cannot grow the buffer.
constexpr std::size_t max_line_length = 8192;
constexpr int max_seconds_step = 600;

struct control_pipe {
  bool checked = false;  // the environment has been looked at
  int fd = -1;
  std::string pending;
  bool discarding = false;  // inside an overlong line
};

control_pipe& the_pipe() {
  static control_pipe pipe;
  return pipe;
}

// Opens the pipe the variable names; anything but an existing FIFO leaves
// the channel off.
void open_if_asked(control_pipe& pipe) {
  pipe.checked = true;
  const char* path = std::getenv(control_variable);
  if (!path || !*path) return;
  struct stat info {};
  if (stat(path, &info) != 0 || !S_ISFIFO(info.st_mode)) {
    kesl_log_at(1, "test control: '%s' is not a named pipe; the control channel stays off.\n", path);
    return;
  }
  // Read-write, so the pipe never reads as ended between writers.
  pipe.fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (pipe.fd < 0) {
    kesl_log_at(1, "test control: cannot open '%s' (errno %d).\n", path, errno);
    return;
  }
  kesl_log_at(2, "test control: reading commands from '%s'.\n", path);
}

bool write_file_whole(const std::string& path, const std::string& content) {
  const std::string temporary = path + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  ok = std::fclose(file) == 0 && ok;
  if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

void type_line(kesl_mw& window, std::string_view text) {
  kesl_input_window* input = window.input_window();
  if (!input || !input->editor()) {
    kesl_log_at(1, "test control: no input line to type into.\n");
    return;
  }
  kesl_command_line_input& editor = *input->editor();
  const wxString wide = wxString::FromUTF8(text.data(), text.size());
  editor.set_text(wide.ToStdWstring());
  editor.set_caret(static_cast<long>(wide.length()));
  editor.submit();
}

void run_line(kesl_mw& window, std::string_view line) {
  if (line.substr(0, 5) == "type ") {
    type_line(window, line.substr(5));
  } else if (line.substr(0, 5) == "dump ") {
    const std::string path(line.substr(5));
    if (!write_file_whole(path, kesl_test_control_dump_text(window)))
      kesl_log_at(1, "test control: cannot write the dump to '%s'.\n", path.c_str());
  } else if (line.substr(0, 8) == "seconds ") {
    const int count = std::atoi(std::string(line.substr(8)).c_str());
    kesl_main_loop_sockets* sockets = kesl_the_main_loop().sockets();
    if (count < 1 || count > max_seconds_step || !sockets) {
      kesl_log_at(1, "test control: seconds takes 1 to %d, with the sockets in the main loop.\n", max_seconds_step);
      return;
    }
    for (int i = 0; i < count; ++i) sockets->once_a_second_all();
  } else if (line == "quit") {
    window.system_shutdown_handler();
  } else {
    kesl_log_at(1, "test control: unknown command ignored.\n");
  }
}

}  // namespace

std::string kesl_test_control_dump_text(kesl_mw& window) {
  std::string out;
  out += "session_state " + std::to_string(kesl_state_number(window.session_state())) + "\n";
  out += "title " + std::string(window.GetTitle().utf8_str()) + "\n";
  const bool hidden = window.input_window() && window.input_window()->editor() &&
                      window.input_window()->editor()->hidden_input();
  out += std::string("hidden_input ") + (hidden ? "1" : "0") + "\n";
  kesl_mw_audio& audio = window.audio();
  out += std::string("audio_output ") + (audio_output_running() ? "1" : "0") + "\n";
  out += "sounds_queued " + std::to_string(audio.sounds_queued()) + "\n";
  for (const kesl_mw_audio::channel_state& channel : audio.music_channels())
    out += "music_channel " + channel.name + " " + (channel.current_file.empty() ? "-" : channel.current_file) + "\n";
  out += "text\n";
  if (kesl_main_ansi_display* display = window.main_display()) {
    const kesl_text_model& model = display->model();
    for (std::size_t line = 0; line < model.source_line_count(); ++line) {
      out += model.source_line_text(line);
      out += '\n';
    }
  }
  return out;
}

void kesl_test_control_poll(kesl_mw& window) {
  control_pipe& pipe = the_pipe();
  if (!pipe.checked) open_if_asked(pipe);
  if (pipe.fd < 0) return;

  char buffer[4096];
  for (;;) {
    const ssize_t got = read(pipe.fd, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      const char c = buffer[i];
      if (c == '\n') {
        if (!pipe.discarding) run_line(window, pipe.pending);
        pipe.pending.clear();
        pipe.discarding = false;
        // A command may close the window; the rest waits for the next tick.
        if (kesl_main_window() != &window) return;
      } else if (pipe.discarding) {
        continue;
      } else if (pipe.pending.size() >= max_line_length) {
        kesl_log_at(1, "test control: overlong line ignored.\n");
        pipe.pending.clear();
        pipe.discarding = true;
      } else {
        pipe.pending += c;
      }
    }
  }
}
