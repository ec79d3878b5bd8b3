/*
 * Turns the main display's text into speech through one speech port, a speechd port unless another
 * is given. The constructor wires the find line's hooks, a review highlighter and a line listener
 * into the display and subscribes to the configuration. start and stop switch speech by the
 * settings; after_pass clears the per-pass retry flag, brings review back to the bottom when the
 * view follows again, queues the open prompt and flushes. A failure notice from the port stops
 * collection and is shown as a player line. create_speech at the end builds the view of the
 * session and registers this object.
 */
#include "app/wx/mw_speech.h"

#include "app/wx/kesl_mw.h"
#include "app/wx/mw_session_ports.h"
#include "app/wx/mw_soundpack_updater.h"
#include "config/tessel_config.h"
#include "session/game_session.h"
#include "display/wx/ansi_display.h"
#include "display/wx/find_line.h"
#include "speech/speech_text.h"
#include "speech/speechd_port.h"

class kesl_mw_speech::announcements : public kesl_announcements_port {
 public:
  explicit announcements(kesl_mw_speech& owner) : owner_(owner) {}
  void channel_message(const std::string& channel, const std::string& text, bool in_main_display) override {
    // A missing callback counts as the channel window not shown.
    const bool shown = owner_.session_.channel_window_shown && owner_.session_.channel_window_shown();
    owner_.watch_.channel_message(channel, text, shown, in_main_display);
  }

 private:
  kesl_mw_speech& owner_;
};

kesl_mw_speech::kesl_mw_speech(TesselConfig& config, kesl_main_ansi_display& display, session_view session,
                               std::unique_ptr<kesl_speech_port> port)
    : config_(config),
      display_(display),
      session_(std::move(session)),
      port_(port ? std::move(port) : std::make_unique<kesl_speechd_port>()),
      feed_(*port_),
      announcer_(*port_),
      watch_(announcer_),
      lines_(display.model()),
      review_(lines_),
      find_line_(new kesl_find_line(display)),
      announcements_(std::make_unique<announcements>(*this)) {
  kesl_find_line::hooks hooks;
  hooks.found = [this](std::string_view line) {
    const std::string spoken = kesl_speech_text(line, kesl_speech_source::plain);
    // A found line whose speech text is empty is spoken as "Blank." so the player still hears that
    // a line was found.
    say_now(spoken.empty() ? "Blank." : spoken);
  };
  hooks.not_found = [this](const std::string& notice) { say_now(notice); };
  hooks.closed = [this] {
    if (session_.focus_input) session_.focus_input();
  };
  find_line_->set_hooks(std::move(hooks));
  display_.model().add_highlighter(&review_mark_);
  // Each completed line passes through open_line_ and is queued only while the feed is enabled, so
  // lines shown with speech off are not queued.
  display_.set_line_listener([this](const char* line) {
    if (feed_.enabled()) feed_.add_line(open_line_.completed(line), kesl_speech_source::plain);
  });
  config_.subscribe(*this);
}

kesl_mw_speech::~kesl_mw_speech() {
  config_.unsubscribe(*this);
  // The listener and the highlighter refer to this object, so they leave the display before it is
  // destroyed.
  display_.set_line_listener(nullptr);
  display_.model().remove_highlighter(&review_mark_);
  // The find line is the display's child and may outlive this object.
  find_line_->set_hooks({});
  // The port is stopped last, once nothing here can feed it.
  port_->stop();
}

void kesl_mw_speech::start() {
  started_ = true;
  feed_.set_reader_mode(config_.get_reader_mode() != 0);
  feed_.set_cut_on_typing(config_.get_speech_cut_on_typing() != 0);
  switch_speech(config_.get_speech_output() != 0);
}

void kesl_mw_speech::stop() {
  started_ = false;
  switch_speech(false);
}

void kesl_mw_speech::setting_changed(const kesl_setting_change& change) {
  switch (change.setting) {
    case kesl_setting::speech_output:
      // Before start or after stop the change is ignored here; start reads the setting again.
      if (started_) switch_speech(change.value != 0);
      break;
    case kesl_setting::reader_mode:
      // Reader mode and cutting on typing take effect at once, started or not.
      feed_.set_reader_mode(change.value != 0);
      break;
    case kesl_setting::speech_cut_on_typing:
      feed_.set_cut_on_typing(change.value != 0);
      break;
    default:
      break;
  }
}

void kesl_mw_speech::switch_speech(bool on) {
  if (!on) {
    feed_.set_enabled(false);
    port_->stop();
    return;
  }
  // Marks the attempt so that speech_switched does not retry within the same pass.
  tried_this_pass_ = true;
  std::string notice;
  // On failure the port fills notice; show_notice disables the feed and shows it, and does nothing
  // with an empty notice.
  if (!port_->start(&notice)) {
    feed_.set_enabled(false);
    show_notice(notice);
    return;
  }
  feed_.set_enabled(true);
}

void kesl_mw_speech::speech_switched(bool on) {
  // Speech is turned on only when started, the port is not running and no attempt was made since
  // the last after_pass, so a second request in a pass after a failure is dropped.
  if (on && started_ && !port_->running() && !tried_this_pass_) switch_speech(true);
}

void kesl_mw_speech::after_pass() {
  tried_this_pass_ = false;
  // The view follows the newest text again (Escape, a typed command): the
  // next review starts from the bottom, and the old line loses its mark.
  if (!review_.following() && display_.is_following()) {
    review_.move(kesl_review_move::bottom);
    review_mark_.set_line(kesl_line_highlighter::no_line);
  }
  if (session_.snapshot) watch_.observe(session_.snapshot());
  if (feed_.enabled()) {
    // open_line_ gives the text of the unfinished line to queue, empty when there is nothing to
    // add; the same object completes lines in the display listener.
    const std::string prompt = open_line_.open_line(display_.unfinished_line());
    if (!prompt.empty()) feed_.add_line(prompt, kesl_speech_source::plain);
  }
  // flush returns a notice, empty when all went well; a non-empty one disables the feed and is
  // shown.
  show_notice(feed_.flush());
}

void kesl_mw_speech::show_notice(const std::string& notice) {
  if (notice.empty()) return;
  // The service is gone: nothing more is collected until speech is switched on again.
  feed_.set_enabled(false);
  if (session_.show_line) session_.show_line(notice);
}

void kesl_mw_speech::say_now(const std::string& text) {
  // Nothing is said while speech is off or for empty text; otherwise speech in progress is
  // cancelled so this answer comes at once.
  if (!speaking() || text.empty()) return;
  port_->cancel();
  port_->speak(text, kesl_speech_priority::message);
  show_notice(port_->take_notice());
}

void kesl_mw_speech::command_typed() { feed_.command_typed(); }

namespace {

// The line just above the echo of `typed_line` (">//find word<"), which is
// among the newest few (a separator line may follow it): where a search
// opened by that command starts. The end of the scrollback when there is no
// echo, as with local echo off.
size_t line_above_echo(const kesl_source_lines& lines, const std::string& typed_line) {
  const std::string echo = ">" + typed_line + "<";
  const size_t count = lines.line_count();
  // With 100 lines, an echo at index 98 and a separator at 99, back=2 matches and the search
  // starts at 97. Only the newest three lines are checked, and back stays below count so the index
  // never goes below 1.
  for (size_t back = 1; back <= 3 && back < count; ++back)
    if (lines.line_text(count - back) == echo) return count - back - 1;
  return kesl_scrollback_search::end_of_scrollback;
}

}  // namespace

void kesl_mw_speech::open_find(const std::string& text, const std::string& typed_line) {
  // Without this, "//find word" would first find the command's own echo.
  find_line_->open(text, typed_line.empty() ? kesl_scrollback_search::end_of_scrollback
                                            : line_above_echo(lines_, typed_line));
}

void kesl_mw_speech::review(kesl_review_move move) {
  const kesl_review_result result = review_.move(move);
  // A move that ends at the bottom lets the display follow new text and removes the mark;
  // otherwise the view locks on the reviewed line, which is marked.
  if (review_.following()) {
    review_mark_.set_line(kesl_line_highlighter::no_line);
    display_.follow_end();
  } else {
    review_mark_.set_line(result.line);
    display_.lock_on_source(result.line, 0);
  }
  display_.refresh();
  const std::string spoken = kesl_speech_text(result.spoken, kesl_speech_source::plain);
  // Falls back to the raw line when the speech text is empty, so say_now still has something
  // unless the line itself is empty.
  say_now(spoken.empty() ? result.spoken : spoken);
}

kesl_announcements_port& kesl_mw_speech::announcements_port() { return *announcements_; }

// ---- the main window's part: what speech sees of the session ----

void kesl_mw::create_speech() {
  kesl_mw_speech::session_view view;
  view.snapshot = [this] {
    kesl_session_snapshot now;
    // Without a session the snapshot keeps its default values.
    if (!session_) return now;
    now.connected = session_->connection().is_connected();
    now.state = session_->state();
    now.hp = session_->status().hp;
    now.max_hp = session_->status().max_hp;
    now.character_name = TesselConfig::instance().active().name();
    return now;
  };
  view.channel_window_shown = [this] {
    // Counts as shown only while logged in with the channel window enabled in the configuration.
    return session_ && session_->state() == kesl_session_state::logged_in &&
           TesselConfig::instance().get_channel_window_enable() != 0;
  };
  view.focus_input = [this] { focus_input_window(); };
  view.show_line = [this](const std::string& line) { kesl_show_player_line(session_ports_->main_display(), line); };
  speech_ = std::make_unique<kesl_mw_speech>(TesselConfig::instance(), *main_display_, std::move(view));
  // As a component its start and stop follow the window's; its announcements and reading ports
  // then go into the session ports.
  components_.add(*speech_);
  session_ports_->use_speech(speech_->announcements_port(), *speech_);
}
