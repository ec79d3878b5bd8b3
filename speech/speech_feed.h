#pragma once
// Game text on its way to the speech port. Lines are collected as they
// arrive and spoken once per main-loop pass (flush), in order, with the
// "text" priority. A flood is spoken once it is over, cut to its newest
// lines after the count of those skipped (one utterance, a line each), and
// first stops what is still queued: the player wants to hear where the game
// is now, not a minute behind it. While the flood goes on nothing is said
// (speaking each pass would only restart the count every few milliseconds,
// and cost the flood its pace), unless it goes on so long that the player
// would think the game silent.
//
// Collecting costs little: only the newest lines of a pass are kept, and
// their text is worked out at the flush.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "speech/speech_port.h"
#include "speech/speech_text.h"

struct kesl_speech_feed_limits {
  // More lines than this in one pass are a flood...
  size_t flood_lines = 40;
  // ...of which this many, the newest, are spoken.
  size_t spoken_of_flood = 8;
  // A flood is spoken at the first flush that finds no new lines, or after
  // it has been held over this many flushes (about a second of passes).
  size_t flood_held_flushes = 50;
};

// "12 lines skipped."
std::string kesl_speech_skipped_text(size_t count);

class kesl_speech_feed {
 public:
  explicit kesl_speech_feed(kesl_speech_port& port, kesl_speech_feed_limits limits = {});

  // Whether lines are collected at all; off drops what was collected.
  void set_enabled(bool on);
  bool enabled() const { return enabled_; }
  void set_reader_mode(bool on) { reader_mode_ = on; }
  void set_cut_on_typing(bool on) { cut_on_typing_ = on; }

  // One line of game text, without its line feed. A line that carries
  // hidden input is never spoken, nor counted.
  void add_line(std::string_view line, kesl_speech_source source, bool hidden_input = false);
  // Speaks what the pass brought. Returns the port's notice when the service
  // went away meanwhile (to be shown once), else empty.
  std::string flush();
  // The player sent a command: what is still queued is cut short when the
  // setting says so.
  void command_typed();

  size_t pending_lines() const { return count_; }

 private:
  void forget_collected();

  struct kept_line {
    std::string text;
    kesl_speech_source source;
  };

  kesl_speech_port& port_;
  kesl_speech_feed_limits limits_;
  bool enabled_ = false;
  bool reader_mode_ = false;
  bool cut_on_typing_ = true;
  // The newest lines of the pass, as a ring of flood_lines slots once full.
  std::vector<kept_line> ring_;
  size_t next_slot_ = 0;
  size_t count_ = 0;
  // A flood held back: how many flushes it was held over, and its count at
  // the last of them (more lines since then: it is still arriving).
  size_t held_flushes_ = 0;
  size_t count_when_held_ = 0;
};
