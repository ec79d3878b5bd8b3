// The command line inside the real main window (run under xvfb-run): the
// input window sits under the main display, Enter runs the line through
// process_command into the main display, deferred text lands there, the
// sound pack's lines for the player land there without moving a scrolled-back
// view, and the focus comes back from child windows but not from other
// top-level windows.

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include <optional>
#include <string>

#include "support/log_capture.h"
#include "app/main_loop.h"
#include "app/window_layout.h"
#include "app/wx/kesl_mw.h"
#include "app/wx/kesl_wx.h"
#include "app/wx/main_window_commands.h"
#include "app/wx/mw_soundpack_updater.h"
#include "app/wx/startup_sequence.h"
#include "config/tessel_config.h"
#include "display/wx/ansi_display.h"
#include "display/wx/command_line_input.h"

namespace {

// Starts the toolkit once for the whole binary, using the main window's application class and
// registering the PNG decoder. argc and argv are static so they stay valid after SetUp returns
// while the toolkit runs.
class toolkit_environment : public ::testing::Environment {
 public:
  void SetUp() override {
    wxApp::SetInstance(new kesl_wx);
    static int argc = 1;
    static char name[] = "test_main_window_command";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(wxEntryStart(argc, argv));
    startup_register_png_decoder();
  }
  void TearDown() override { wxEntryCleanup(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new toolkit_environment);

class main_window_command_test : public ::testing::Test {
 protected:
  void SetUp() override {
    window = new kesl_mw("Vellmoor", wxDefaultPosition, wxSize(kesl_mw::start_width, kesl_mw::start_height));
    window->Show(true);
    // watched is a weak reference, so TearDown destroys the window only if no test has already
    // destroyed it.
    watched = window;
    window->notify_of_resize();
    // Start-up writes its own lines first. Their length is kept here so that shown() returns only
    // the text produced during the test.
    start_ = all_shown().size();
  }
  void TearDown() override {
    if (watched) watched->Destroy();
    // Top-level windows are deleted at idle time, so idle processing runs a few times to finish
    // the destruction before the next test starts.
    for (int i = 0; i < 5; i++) wxTheApp->ProcessIdle();
  }

  // What the main display has shown since the test began, without colours
  // (start-up writes its own lines first).
  std::string all_shown() {
    std::string text;
    // Walks the render list from its first run through each next pointer and joins only the text
    // of each run, so no colour codes appear in the result.
    for (const kesl_render_list* r = window->main_display()->render_list().first(); r; r = r->next)
      text.append(r->text, r->length);
    return text;
  }
  std::string shown() { return all_shown().substr(start_); }
  void enter_line(const char* line) {
    kesl_command_line_input* input = window->input_window()->editor();
    // ChangeValue sets the text without sending a change event, and the caret is moved to the end.
    // Return is then sent down and up straight to the editor's handlers, as a real key press would
    // be.
    input->ChangeValue(line);
    input->SetInsertionPointEnd();
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = WXK_RETURN;
    input->ProcessWindowEvent(down);
    wxKeyEvent up(wxEVT_KEY_UP);
    up.m_keyCode = WXK_RETURN;
    input->ProcessWindowEvent(up);
  }

  kesl_mw* window = nullptr;
  wxWeakRef<kesl_mw> watched;
  size_t start_ = 0;
};

TEST_F(main_window_command_test, the_input_window_sits_under_the_main_display) {
  ASSERT_NE(window->main_display(), nullptr);
  ASSERT_NE(window->input_window(), nullptr);
  const int input_height = TesselConfig::instance().get_input_height();
  const kesl_layout::result tiles = kesl_layout::layout(window->layout_input());
  const wxRect input = window->input_window()->GetRect();
  const wxRect main = window->main_display()->GetRect();
  EXPECT_EQ(input, wxRect(tiles.input_window.r.x, tiles.input_window.r.y, tiles.input_window.r.width,
                          tiles.input_window.r.height));
  EXPECT_EQ(main, wxRect(tiles.main_display.r.x, tiles.main_display.r.y, tiles.main_display.r.width,
                         tiles.main_display.r.height));
  // One column: the input line under the main display, as wide as it.
  EXPECT_EQ(input.x, main.x);
  EXPECT_EQ(input.width, main.width);
  EXPECT_LT(main.GetBottom(), input.y);
  EXPECT_EQ(input.height, input_height);
  EXPECT_EQ(window->input_window()->editor()->GetName(), "main input window");
}

TEST_F(main_window_command_test, enter_runs_the_line_and_echoes_it) {
  TesselConfig::instance().set_local_echo(1);
  TesselConfig::instance().set_cmd_separator(0);
  enter_line("//echo hello there");
  // With local echo on, the line appears between > and < on a new line, followed by the echo
  // command's own output.
  EXPECT_EQ(shown(), "\n>//echo hello there<\nhello there");
  enter_line("//linewrap");
  EXPECT_NE(shown().find("\nLine wrap disabled.\n"), std::string::npos);
  // linewrap toggles, so the second call turns wrapping back on.
  enter_line("//linewrap");
  EXPECT_NE(shown().find("\nLine wrap enabled.\n"), std::string::npos);
}

TEST_F(main_window_command_test, hidden_input_is_run_without_echo) {
  TesselConfig::instance().set_local_echo(1);
  window->input_window()->editor()->set_hidden_input();
  log_capture log(1);
  enter_line("hunter2");
  // Hidden input is neither echoed to the display nor kept in the history.
  EXPECT_EQ(shown().find("hunter2"), std::string::npos);
  EXPECT_EQ(window->input_window()->editor()->list_history().find("hunter2"), std::string::npos);
}

TEST_F(main_window_command_test, server_supplied_text_does_not_run_client_commands) {
  // The same echo sent with server origin shows nothing, while the one sent by the player runs.
  window->process_command("//echo from a button", false, kesl_command_origin::server);
  EXPECT_EQ(shown().find("from a button"), std::string::npos);
  window->process_command("//echo from the player", false);
  EXPECT_NE(shown().find("from the player"), std::string::npos);
}

TEST_F(main_window_command_test, deferred_text_appears_in_the_main_display) {
  window->append_deferred_text("composed elsewhere");
  // A timer event carrying the main loop timer is sent straight to the window, so one loop pass
  // runs and moves the deferred text into the display.
  wxTimerEvent tick(window->main_loop_timer());
  window->ProcessWindowEvent(tick);
  EXPECT_EQ(shown(), "\ncomposed elsewhere");
}

TEST_F(main_window_command_test, focus_returns_from_child_windows_only) {
  log_capture log(2);
  // A null window is refused with an error line in the log. The main display, a child of the main
  // window, takes the focus back.
  EXPECT_FALSE(transfer_focus_main(nullptr));
  EXPECT_TRUE(log.contains("Error in transfer_focus_main() - null w?\n"));
  EXPECT_TRUE(transfer_focus_main(window->main_display()));
  EXPECT_TRUE(log.contains("transfer_focus_main()\n"));

  auto* other = new wxFrame(nullptr, wxID_ANY, "popup");
  auto* child = new wxPanel(other);
  // A panel inside another top-level frame is refused.
  EXPECT_FALSE(transfer_focus_main(child));
  other->Destroy();
}

TEST_F(main_window_command_test, player_lines_keep_a_scrolled_back_view_where_it_is) {
  kesl_main_ansi_display& display = *window->main_display();
  for (int i = 0; i < 300; ++i) display.display_text(("line " + std::to_string(i) + "\n").c_str());
  // Scrolling up 50 leaves following mode; the view position is saved here to compare against
  // afterwards.
  display.scroll_up(50);
  ASSERT_FALSE(display.is_following());
  const size_t view = display.model().view_position();

  kesl_show_player_line(*window->command_ports()->display, "Sound pack: 7 files updated.");

  EXPECT_FALSE(display.is_following());
  EXPECT_EQ(display.model().view_position(), view);
  const std::string text = all_shown();
  // 29 is the length of the expected line including its newline, so this checks that it is the
  // last text shown.
  EXPECT_EQ(text.substr(text.size() - 29), "Sound pack: 7 files updated.\n");
}

TEST_F(main_window_command_test, a_player_line_starts_below_a_waiting_prompt_and_directly_below_a_finished_line) {
  const std::string prompt = "What is your name? ";
  window->main_display()->xdisplay_ansi_text(prompt.data(), prompt.size());
  kesl_show_player_line(*window->command_ports()->display, "Sound pack: downloading 1 file (0.0 MB).");
  kesl_show_player_line(*window->command_ports()->display, "Sound pack: 1 file updated.");
  // After a prompt with no newline, the first player line starts on a new line. After a line that
  // ends in a newline, the next player line follows directly.
  EXPECT_EQ(shown(), prompt + "\nSound pack: downloading 1 file (0.0 MB).\nSound pack: 1 file updated.\n");
}

TEST(soundpack_test_first_delay, only_whole_milliseconds_in_bounds_count) {
  const struct {
    const char* value;
    std::optional<int64_t> expected;
  } cases[] = {
      {nullptr, std::nullopt}, {"", std::nullopt},     {"0", 0},           {"250", 250},
      {"5000", 5000},          {"5001", std::nullopt}, {"-1", std::nullopt}, {"12ms", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  // Only whole numbers from 0 to 5000 come back. Null, empty, negative values, values above 5000,
  // trailing letters and values too large for int64 all give nullopt.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    EXPECT_EQ(kesl_soundpack_test_first_delay(c.value), c.expected);
  }
}

}  // namespace
