/*
 * Reads test commands line by line from a named pipe given by an environment variable and runs
 * them against the main window: typing into the input line, clicking or moving over embedded
 * windows, screenshots, stepping the sockets' once-a-second work, text dumps and quitting.
 * kesl_test_control_poll is called repeatedly with the main window; the first call checks the
 * environment, and every call reads whatever is waiting without blocking. Partial lines carry over
 * in one process-wide control_pipe. run_line offers each line to the menu, log-save and reading
 * handlers first and only then tries its own commands; files are written whole through a temporary
 * file and a rename.
 */
#include "app/wx/test_control.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

#include "app/main_loop.h"
#include "app/wx/kesl_mw.h"
#include "app/wx/mw_audio.h"
#include "audio/audio_output.h"
#include "app/wx/mw_status_widgets.h"
#include "app/wx/test_control_buttons.h"
#include "app/wx/test_control_menus.h"
#include "app/wx/test_control_channels.h"
#include "app/wx/test_control_log_save.h"
#include "app/wx/test_control_reading.h"
#include "core/log.h"
#include "display/wx/ansi_display.h"
#include "display/wx/command_line_input.h"
#include "widgets/wx/embedded_window.h"
#include "widgets/wx/group_display.h"
#include "widgets/wx/status_bar.h"
#include "widgets/wx/status_display.h"

namespace {

constexpr const char* control_variable = "VELLMOOR_TEST_CONTROL";
// Longer lines are dropped whole, so a runaway writer cannot grow the buffer.
constexpr std::size_t max_line_length = 8192;
// Upper bound for the seconds command's count.
constexpr int max_seconds_step = 600;

// fd stays -1 while the channel is off; pending keeps a partial line from one read to the next.
struct control_pipe {
  bool checked = false;  // the environment has been looked at
  int fd = -1;
  std::string pending;
  bool discarding = false;  // inside an overlong line
};

control_pipe& the_pipe() {
  // A function-local static, built on the first poll and kept for the rest of the process.
  static control_pipe pipe;
  return pipe;
}

// Opens the pipe the variable names; anything but an existing FIFO leaves
// the channel off.
void open_if_asked(control_pipe& pipe) {
  // Marked checked before anything else, so a missing or failed pipe is not looked for again on
  // every poll.
  pipe.checked = true;
  const char* path = std::getenv(control_variable);
  // An unset or empty variable leaves the channel off without a log line.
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
  // Writes to path plus ".part" and renames only after the write and the close both succeed, so
  // the target never holds a partial file; on any failure the temporary is removed and false
  // returned.
  const std::string temporary = path + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  // fclose is checked too, since buffered data can fail to be written only there.
  ok = std::fclose(file) == 0 && ok;
  if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

kesl_embedded_window* embedded_named(std::string_view name) {
  // Exact, case-sensitive match on the window name; the first match in the registry wins.
  for (kesl_embedded_window* window : kesl_embedded_window::registry_snapshot())
    if (std::string(window->GetName().utf8_str()) == name) return window;
  return nullptr;
}

// The name runs up to the last `words` blank-separated words of the line.
bool split_tail(std::string_view line, int words, std::string_view* name, std::vector<std::string>* tail) {
  // Walks back one blank per word: for "main status bar 10 20" with two words, the tail becomes
  // "10", "20" and the name "main status bar", so names may contain blanks. A line with too few
  // words, or whose name would be empty, fails.
  std::size_t end = line.size();
  for (int i = 0; i < words; ++i) {
    const std::size_t blank = line.rfind(' ', end == 0 ? 0 : end - 1);
    if (blank == std::string_view::npos || blank == 0) return false;
    tail->insert(tail->begin(), std::string(line.substr(blank + 1, end - blank - 1)));
    end = blank;
  }
  *name = line.substr(0, end);
  return !name->empty();
}

std::string ppm_of(const kesl_bitmap& bitmap) {
  // Produces a binary PPM: a text header with width, height and 255, then three bytes per pixel,
  // rows top to bottom; a 2 by 1 bitmap gives the header "P6\n2 1\n255\n" and six bytes.
  const int width = bitmap.GetWidth();
  const int height = bitmap.GetHeight();
  std::string out = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  out.reserve(out.size() + static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const kesl_pixel p = bitmap.GetPixel(x, y);
      out += static_cast<char>(p.r);
      out += static_cast<char>(p.g);
      out += static_cast<char>(p.b);
    }
  }
  return out;
}

void shot(std::string_view arguments) {
  std::string_view name;
  std::vector<std::string> tail;
  kesl_embedded_window* window = nullptr;
  // The last word is the output path and everything before it the window name.
  if (split_tail(arguments, 1, &name, &tail)) window = embedded_named(name);
  if (!window) {
    kesl_log_at(1, "test control: shot wants a window name and a path.\n");
    return;
  }
  // Renders into the back buffer first, so the shot shows the window's current state.
  window->render(window->back_buffer());
  if (!write_file_whole(tail[0], ppm_of(window->back_buffer())))
    kesl_log_at(1, "test control: cannot write the shot to '%s'.\n", tail[0].c_str());
}

void mouse(std::string_view arguments, bool click) {
  std::string_view name;
  std::vector<std::string> tail;
  kesl_embedded_window* window = nullptr;
  if (split_tail(arguments, 2, &name, &tail)) window = embedded_named(name);
  if (!window) {
    kesl_log_at(1, "test control: click and move want a window name, x and y.\n");
    return;
  }
  // Coordinates go through atoi, so a word that is not a number becomes 0.
  const int x = std::atoi(tail[0].c_str());
  const int y = std::atoi(tail[1].c_str());
  auto send = [&](wxEventType type, bool left_down) {
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetPosition(wxPoint(x, y));
    event.m_leftDown = left_down;
    // The event goes straight to the window's own handlers.
    window->ProcessWindowEvent(event);
  };
  // A click is a left press followed by a release at the same point; a move is one motion event
  // with the button up.
  if (click) {
    send(wxEVT_LEFT_DOWN, true);
    send(wxEVT_LEFT_UP, false);
  } else {
    send(wxEVT_MOTION, false);
  }
}

// `click <kind> <name>`: a press on a named part of a feature. A feature
// adds its kind here; any other click is `click <window name> <x> <y>`.
struct click_kind {
  std::string_view kind;
  bool (*click)(kesl_mw& window, std::string_view name);
};
// Matched against the first word after click.
constexpr click_kind click_kinds[] = {
    {"tab", &kesl_test_control_click_tab},
    {"popup", &kesl_test_control_click_popup},
    {"hint", &kesl_test_control_click_hint},
    {"fkey", &kesl_test_control_click_fkey},
    {"direction", &kesl_test_control_click_direction},
};

// True when the line named a kind (whether or not its part was found).
bool click_by_kind(kesl_mw& window, std::string_view arguments) {
  const std::size_t blank = arguments.find(' ');
  // A line with no blank cannot name a kind, so it falls through to the coordinate click.
  if (blank == std::string_view::npos) return false;
  for (const click_kind& kind : click_kinds) {
    if (arguments.substr(0, blank) != kind.kind) continue;
    if (!kind.click(window, arguments.substr(blank + 1)))
      kesl_log_at(1, "test control: no %.*s of that name to click.\n", static_cast<int>(kind.kind.size()),
                  kind.kind.data());
    return true;
  }
  return false;
}

void type_line(kesl_mw& window, std::string_view text) {
  kesl_input_window* input = window.input_window();
  if (!input || !input->editor()) {
    kesl_log_at(1, "test control: no input line to type into.\n");
    return;
  }
  kesl_command_line_input& editor = *input->editor();
  const wxString wide = wxString::FromUTF8(text.data(), text.size());
  // The text is converted from UTF-8 to the editor's wide string, and the caret is placed after
  // its last character before submitting.
  editor.set_text(wide.ToStdWstring());
  editor.set_caret(static_cast<long>(wide.length()));
  editor.submit();
}

void run_line(kesl_mw& window, std::string_view line) {
  // The feature handlers get the line first; a line one of them takes never reaches the commands
  // below.
  if (kesl_test_control_menu_line(window, line)) return;
  if (kesl_test_control_log_save_line(window, line)) return;
  if (kesl_test_control_reading_line(window, line)) return;
  // Prefixes include the trailing blank, so a bare "type" with nothing after it is an unknown
  // command.
  if (line.substr(0, 5) == "type ") {
    type_line(window, line.substr(5));
  } else if (line.substr(0, 5) == "dump ") {
    const std::string path(line.substr(5));
    if (!write_file_whole(path, kesl_test_control_dump_text(window)))
      kesl_log_at(1, "test control: cannot write the dump to '%s'.\n", path.c_str());
  } else if (line.substr(0, 8) == "seconds ") {
    // "seconds 3" runs every socket's once-a-second work three times in a row, without waiting; a
    // count outside 1 to max_seconds_step, or no sockets in the main loop, does nothing but log.
    const int count = std::atoi(std::string(line.substr(8)).c_str());
    kesl_main_loop_sockets* sockets = kesl_the_main_loop().sockets();
    if (count < 1 || count > max_seconds_step || !sockets) {
      kesl_log_at(1, "test control: seconds takes 1 to %d, with the sockets in the main loop.\n", max_seconds_step);
      return;
    }
    for (int i = 0; i < count; ++i) sockets->once_a_second_all();
  } else if (line.substr(0, 5) == "shot ") {
    shot(line.substr(5));
  } else if (line.substr(0, 6) == "click ") {
    // A click tries the named kinds first and only then reads the line as a window name with
    // coordinates.
    if (!click_by_kind(window, line.substr(6))) mouse(line.substr(6), true);
  } else if (line.substr(0, 5) == "move ") {
    mouse(line.substr(5), false);
  } else if (line == "quit") {
    window.system_shutdown_handler();
  } else {
    kesl_log_at(1, "test control: unknown command ignored.\n");
  }
}

}  // namespace

std::string kesl_test_control_dump_text(kesl_mw& window) {
  // One line per item, with the value after a key word; window lines give shown-on-screen flag, x,
  // y, width, height and name, and the line "text" is followed by every source line of the main
  // display.
  std::string out;
  out += "session_state " + std::to_string(kesl_state_number(window.session_state())) + "\n";
  out += "title " + std::string(window.GetTitle().utf8_str()) + "\n";
  const bool hidden = window.input_window() && window.input_window()->editor() &&
                      window.input_window()->editor()->hidden_input();
  out += std::string("hidden_input ") + kesl_test_control_flag(hidden) + "\n";
  kesl_mw_audio& audio = window.audio();
  out += std::string("audio_output ") + kesl_test_control_flag(audio_output_running()) + "\n";
  out += "sounds_queued " + std::to_string(audio.sounds_queued()) + "\n";
  for (const kesl_mw_audio::channel_state& channel : audio.music_channels())
    out += "music_channel " + channel.name + " " + (channel.current_file.empty() ? "-" : channel.current_file) + "\n";
  for (kesl_embedded_window* embedded : kesl_embedded_window::registry_snapshot()) {
    const wxRect r = embedded->GetRect();
    out += "window " + std::string(embedded->IsShownOnScreen() ? "1 " : "0 ") + std::to_string(r.x) + " " +
           std::to_string(r.y) + " " + std::to_string(r.width) + " " + std::to_string(r.height) + " " +
           std::string(embedded->GetName().utf8_str()) + "\n";
  }
  // The status lines appear only when the window has status widgets.
  if (const kesl_mw_status_widgets* status = window.status_widgets()) {
    out += "group_members " + std::to_string(status->group_display()->members().size()) + "\n";
    const kesl_status_display_values& values = status->status_display()->values();
    out += "status_enemy " + std::to_string(values.enemy_hp_percent) + " " + values.enemy_name + "\n";
    out += "status_icons ";
    for (bool icon : status->status_bar()->state().icons) out += icon ? '1' : '0';
    out += "\n";
  }
  out += kesl_test_control_menu_dump(window);
  out += kesl_test_control_dump_buttons(window);
  out += kesl_test_control_channel_dump(window);
  out += kesl_test_control_reading_dump(window);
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
  // The environment is looked at on the first poll only.
  if (!pipe.checked) open_if_asked(pipe);
  if (pipe.fd < 0) return;

  char buffer[4096];
  for (;;) {
    // The descriptor is non-blocking, so an empty pipe ends the loop at once instead of waiting.
    const ssize_t got = read(pipe.fd, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      const char c = buffer[i];
      // A newline runs the collected line unless it was overlong, and always ends discarding.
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
