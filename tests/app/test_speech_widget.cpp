// The main window's speech under a real toolkit (run under xvfb-run), with a
// recording speech port: game text spoken pass by pass under the settings,
// prompts, a typed command cutting speech short, a service that is missing
// or goes away, announcements from the session, the review cursor and the
// find line.

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/wx.h>

#include <memory>
#include <string>
#include <vector>

#include "app/wx/mw_speech.h"
#include "config/system_config.h"
#include "config/tessel_config.h"
#include "display/wx/ansi_display.h"
#include "display/wx/find_line.h"
#include "speech/recording_speech_port.h"

#include "support/wx_test_environment.h"

namespace {

// Registering at static initialisation puts the toolkit environment in place before any test runs,
// and gtest owns the environment object.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new wx_test_environment);

using lines = std::vector<std::string>;

// Each test gets a frame, a 500 by 300 main display, and a kesl_mw_speech that owns a recording
// port. The session view reads and writes this fixture's fields. A test steers the session by
// changing session and channel_window_shown, then reads focus_returns and shown.
class speech_widget : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "speech test", wxDefaultPosition, wxSize(600, 400));
    display = new kesl_main_ansi_display(frame, wxID_ANY, wxPoint(0, 0), wxSize(500, 300));
    frame->Show(true);
    display->set_size(500, 300);
    display->reset_attributes();
    auto recording = std::make_unique<kesl_recording_speech_port>();
    // The raw pointer is taken before ownership moves into speech, and it stays usable while
    // speech lives.
    port = recording.get();
    kesl_mw_speech::session_view view;
    view.snapshot = [this] { return session; };
    view.channel_window_shown = [this] { return channel_window_shown; };
    view.focus_input = [this] { ++focus_returns; };
    view.show_line = [this](const std::string& line) { shown.push_back(line); };
    speech = std::make_unique<kesl_mw_speech>(config, *display, std::move(view), std::move(recording));
  }
  void TearDown() override {
    // speech goes first, while the display it was built on still exists; destroying the frame
    // takes the display with it.
    speech.reset();
    frame->Destroy();
  }

  // Feeds raw bytes, escape sequences included, into the display.
  void show(const std::string& text) { display->xdisplay_ansi_text(text.data(), text.size()); }
  // Turns speech on and empties the port's log, so checks see only what the test itself causes.
  void speech_on() {
    speech->start();
    config.set_speech_output(1);
    ASSERT_TRUE(port->running());
    port->clear();
  }

  kesl_client_system_config system;
  TesselConfig config{system};
  wxFrame* frame = nullptr;
  kesl_main_ansi_display* display = nullptr;
  kesl_recording_speech_port* port = nullptr;
  std::unique_ptr<kesl_mw_speech> speech;
  kesl_session_snapshot session;
  bool channel_window_shown = false;
  int focus_returns = 0;
  lines shown;
};

}  // namespace

// Speech starts only when the setting turns on, and text shown before that is never spoken. Escape
// codes are stripped and runs of spaces collapse ("The   end." becomes "The end."). Each line goes
// out at text priority, and only at after_pass. Reader mode drops the line of tildes and joins the
// spaced letters.
TEST_F(speech_widget, speaks_new_game_text_once_a_pass_only_while_speech_is_on) {
  speech->start();
  show("Before speech.\n");
  speech->after_pass();
  EXPECT_FALSE(port->running());
  EXPECT_TRUE(port->spoken().empty());

  config.set_speech_output(1);
  EXPECT_TRUE(port->running());
  show("\x1b[1m\x1b[33mA lantern\x1b[0m glows.\n~~~~~~~~~~\nThe   end.\n");
  EXPECT_TRUE(port->spoken().empty());  // nothing before the pass ends
  speech->after_pass();
  EXPECT_EQ(port->spoken_texts(), (lines{"A lantern glows.", "~~~~~~~~~~", "The end."}));
  for (const auto& u : port->spoken()) EXPECT_EQ(u.priority, kesl_speech_priority::text);

  port->clear();
  config.set_reader_mode(1);
  show("~~~~~~~~~~\nV E L L M O O R\n");
  speech->after_pass();
  EXPECT_EQ(port->spoken_texts(), lines{"VELLMOOR"});

  config.set_speech_output(0);
  EXPECT_FALSE(port->running());
  port->clear();
  show("After speech.\n");
  speech->after_pass();
  EXPECT_TRUE(port->log().empty());
  EXPECT_TRUE(shown.empty());
}

TEST_F(speech_widget, a_waiting_prompt_is_spoken_once_and_a_typed_command_cuts_speech_short) {
  // A prompt with no newline is spoken once, and the next pass, with nothing new, adds nothing.
  // command_typed cancels speech; when the prompt's line then ends, only the text after it is new.
  speech_on();
  show("Welcome.\nPassword: ");
  speech->after_pass();
  speech->after_pass();  // still waiting: not said again
  EXPECT_EQ(port->spoken_texts(), (lines{"Welcome.", "Password:"}));

  port->clear();
  speech->command_typed();
  EXPECT_EQ(port->log(), lines{"cancel"});
  show("\nYou are in.\n");  // the prompt's line ends; only what follows is new
  speech->after_pass();
  EXPECT_EQ(port->spoken_texts(), lines{"You are in."});

  // With cut-on-typing off, a typed command cancels nothing.
  config.set_speech_cut_on_typing(0);
  port->clear();
  speech->command_typed();
  EXPECT_EQ(port->cancels(), 0);
}

// An unreachable service shows one notice, and a switch in the same pass does not try again. Once
// the service is reachable, the next pass and a switch connect. A drop while speaking shows the
// lost notice once and stops speaking. Later text is neither spoken nor noticed until the setting
// goes off and on, after which the port has spoken only "Four.".
TEST_F(speech_widget, a_missing_or_lost_service_costs_one_line_and_is_tried_again_when_switched_on) {
  port->set_reachable(false);
  speech->start();
  config.set_speech_output(1);
  EXPECT_EQ(shown, lines{kesl_speech_unreachable_notice});
  speech->speech_switched(true);  // "//speech on" in the same pass: not tried twice
  EXPECT_EQ(shown.size(), 1u);
  show("Nobody hears this.\n");
  speech->after_pass();
  speech->after_pass();
  EXPECT_EQ(shown.size(), 1u);

  port->set_reachable(true);
  speech->after_pass();
  speech->speech_switched(true);  // "//speech on" while the setting is on already
  EXPECT_TRUE(port->running());
  EXPECT_TRUE(speech->speaking());

  port->drop_at_next_speak();
  show("One.\nTwo.\n");
  speech->after_pass();
  EXPECT_EQ(shown, (lines{kesl_speech_unreachable_notice, kesl_speech_lost_notice}));
  EXPECT_FALSE(speech->speaking());
  show("Three.\n");
  speech->after_pass();
  EXPECT_EQ(shown.size(), 2u);

  config.set_speech_output(0);
  config.set_speech_output(1);  // the next switch connects again
  show("Four.\n");
  speech->after_pass();
  EXPECT_EQ(port->spoken_texts(), lines{"Four."});
}

// Session announcements and channel messages go out at message priority. "Health low" is said
// once, though two passes see it. The channel message flagged false is spoken with its codes
// removed; the one flagged true is not.
TEST_F(speech_widget, announces_what_the_session_does) {
  speech_on();
  session = {true, kesl_session_state::logged_in, 100, 100, "Aria"};
  speech->after_pass();
  session.hp = 20;
  speech->after_pass();
  speech->after_pass();
  channel_window_shown = true;
  speech->announcements_port().channel_message("gossip", "~Yhello~O", false);
  speech->announcements_port().channel_message("gossip", "also in the main display", true);
  session.connected = false;
  speech->after_pass();
  EXPECT_EQ(port->spoken_texts(),
            (lines{"Logged in as Aria.", "Health low: 20 of 100.", "gossip: hello", "Connection lost."}));
  for (const auto& u : port->spoken()) EXPECT_EQ(u.priority, kesl_speech_priority::message);
}

TEST_F(speech_widget, the_review_cursor_speaks_highlights_and_locks_until_bottom) {
  speech_on();
  show("First paragraph.\nStill the first.\n\nSecond paragraph.\nLast line.\n");
  speech->after_pass();
  port->clear();

  speech->review(kesl_review_move::previous_line);
  EXPECT_EQ(port->log(), (lines{"cancel", "say message Second paragraph."}));
  EXPECT_FALSE(display->is_following());
  EXPECT_TRUE(display->model().is_locked());
  EXPECT_EQ(speech->review_cursor().line(), 3u);
  // The reviewed line carries the mark.
  std::vector<kesl_text_highlight> marks;
  for (const kesl_text_highlighter* h : display->model().highlighters()) h->highlights(3, 0, 17, marks);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].background, kesl_line_highlighter::line_background);

  port->clear();
  speech->review(kesl_review_move::previous_paragraph);
  speech->review(kesl_review_move::next_line);
  speech->review(kesl_review_move::next_line);
  speech->review(kesl_review_move::top);
  speech->review(kesl_review_move::previous_line);
  EXPECT_EQ(port->spoken_texts(),
            (lines{"First paragraph.", "Still the first.", "Blank.", "First paragraph.", "Top."}));

  // A flood does not move the locked view.
  const size_t view = display->model().view_position();
  // While locked, 200 new lines leave the view position unchanged.
  for (int i = 0; i < 200; ++i) show("flood\n");
  EXPECT_EQ(display->model().view_position(), view);

  port->clear();
  // Moving to the bottom speaks the newest line, resumes following and clears the mark.
  speech->review(kesl_review_move::bottom);
  EXPECT_EQ(port->spoken_texts(), lines{"flood"});
  EXPECT_TRUE(display->is_following());
  marks.clear();
  for (const kesl_text_highlighter* h : display->model().highlighters()) h->highlights(0, 0, 16, marks);
  EXPECT_TRUE(marks.empty());

  // Whatever else lets the view follow (Escape) sends the cursor back to the
  // bottom: the next review starts there.
  speech->review(kesl_review_move::top);
  EXPECT_FALSE(display->is_following());
  // A follow_end from elsewhere is picked up at the next pass: the cursor returns to following,
  // the mark goes, and the next move up starts from the bottom.
  display->follow_end();
  speech->after_pass();
  EXPECT_TRUE(speech->review_cursor().following());
  marks.clear();
  for (const kesl_text_highlighter* h : display->model().highlighters()) h->highlights(0, 0, 16, marks);
  EXPECT_TRUE(marks.empty());
  port->clear();
  speech->review(kesl_review_move::previous_line);
  EXPECT_EQ(port->spoken_texts(), lines{"flood"});
}

TEST_F(speech_widget, the_find_line_speaks_what_it_finds_and_gives_the_focus_back) {
  speech_on();
  show("A brass key.\nA locked door.\n");
  speech->after_pass();
  port->clear();
  // The search ignores case, and the hit is spoken at message level after a cancel. A search with
  // no match speaks the not-found notice. Closing returns focus once and lets the display follow
  // again.
  speech->open_find("KEY", "");
  EXPECT_TRUE(speech->find_line().is_open());
  EXPECT_EQ(port->log(), (lines{"cancel", "say message A brass key."}));
  speech->find_line().field()->SetValue("silver");
  EXPECT_EQ(port->spoken_texts().back(), kesl_find_line::not_found_notice);
  speech->find_line().close();
  EXPECT_EQ(focus_returns, 1);
  EXPECT_TRUE(display->is_following());
}

TEST_F(speech_widget, a_find_typed_as_a_command_starts_above_its_own_echo) {
  struct echo_case {
    const char* name;
    const char* echo;  // as the command line writes it after the world's text
  };
  const echo_case cases[] = {
      {"echo the newest line", "\n>//find key<"},
      {"echo followed by a separator", "\n>//find key<\n--------"},
  };
  speech_on();
  // Given the command's text, the search starts above that command's echo, so it finds "A brass
  // key." rather than the echo, whether or not a separator follows.
  for (const echo_case& c : cases) {
    SCOPED_TRACE(c.name);
    display->clear_all();
    show(std::string("A brass key.\nA locked door.\n> ") + c.echo);
    speech->after_pass();
    port->clear();
    speech->open_find("key", "//find key");
    ASSERT_FALSE(port->spoken_texts().empty());
    EXPECT_EQ(port->spoken_texts().back(), "A brass key.");
    speech->find_line().close();
  }
  // Opened by its key, the find line searches everything from the newest
  // line, the echo of the last command included.
  port->clear();
  // With no command text, the search starts at the newest line, so the echo itself is the first
  // hit.
  speech->open_find("", "");
  speech->find_line().field()->SetValue("key");
  ASSERT_FALSE(port->spoken_texts().empty());
  EXPECT_EQ(port->spoken_texts().back(), ">//find key<");
  speech->find_line().close();
}
