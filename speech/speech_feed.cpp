/*
 * Counts every added line but keeps only the newest flood_lines of them in a ring; flush reads the
 * ring back in arrival order and speaks each line, or, for a flood, cancels the queue and speaks
 * one summary utterance. A flood that is still growing is held for up to flood_held_flushes
 * flushes. forget_collected resets the ring, the count and the hold state after each spoken flush
 * and on switching off.
 */
#include "speech/speech_feed.h"

#include <algorithm>

std::string kesl_speech_skipped_text(size_t count) {
  // One is singular and every other count plural: 1 gives "1 line skipped.", 12 gives "12 lines
  // skipped.".
  return std::to_string(count) + (count == 1 ? " line skipped." : " lines skipped.");
}

kesl_speech_feed::kesl_speech_feed(kesl_speech_port& port, kesl_speech_feed_limits limits)
    : port_(port), limits_(limits) {
  // The ring index and the newest-lines loop rely on these bounds: a flood_lines of 0 would divide
  // by zero in the ring index, and a spoken_of_flood above flood_lines would underflow the loop
  // start.
  limits_.flood_lines = std::max<size_t>(1, limits_.flood_lines);
  limits_.spoken_of_flood = std::clamp<size_t>(limits_.spoken_of_flood, 1, limits_.flood_lines);
}

void kesl_speech_feed::set_enabled(bool on) {
  enabled_ = on;
  if (!on) forget_collected();
}

void kesl_speech_feed::forget_collected() {
  ring_.clear();
  next_slot_ = 0;
  count_ = 0;
  held_flushes_ = 0;
  count_when_held_ = 0;
}

void kesl_speech_feed::add_line(std::string_view line, kesl_speech_source source, bool hidden_input) {
  if (!enabled_ || hidden_input) return;
  ++count_;
  if (ring_.size() < limits_.flood_lines) {
    ring_.push_back({std::string(line), source});
    return;
  }
  kept_line& slot = ring_[next_slot_];
  slot.text.assign(line);
  slot.source = source;
  next_slot_ = (next_slot_ + 1) % ring_.size();
}

std::string kesl_speech_feed::flush() {
  if (count_ == 0) return port_.take_notice();
  const bool flood = count_ > limits_.flood_lines;
  // A flood is held only while lines keep coming: 100 lines held at one flush and still 100 at the
  // next are spoken at that next flush.
  if (flood && count_ > count_when_held_ && held_flushes_ < limits_.flood_held_flushes) {
    ++held_flushes_;
    count_when_held_ = count_;
    return port_.take_notice();
  }
  const kesl_speech_text_options options{reader_mode_, false};
  // In arrival order: the ring's oldest slot is next_slot_ once it is full.
  std::vector<const kept_line*> order;
  order.reserve(ring_.size());
  for (size_t k = 0; k < ring_.size(); ++k) order.push_back(&ring_[(next_slot_ + k) % ring_.size()]);
  if (flood) {
    // One utterance, one line each: every utterance is a round trip to the
    // service, which a flood can spare least.
    port_.cancel();
    // With 100 lines and 8 spoken, the utterance is "92 lines skipped." followed by the newest 8
    // lines.
    std::string summary = kesl_speech_skipped_text(count_ - limits_.spoken_of_flood);
    for (size_t k = order.size() - limits_.spoken_of_flood; k < order.size(); ++k) {
      const std::string text = kesl_speech_text(order[k]->text, order[k]->source, options);
      if (!text.empty()) summary += "\n" + text;
    }
    port_.speak(summary, kesl_speech_priority::text);
  } else {
    for (const kept_line* line : order) {
      const std::string text = kesl_speech_text(line->text, line->source, options);
      // A failed speak has already stopped the port, so the rest of the lines are dropped and the
      // port's notice is returned below.
      if (!text.empty() && !port_.speak(text, kesl_speech_priority::text)) break;
    }
  }
  forget_collected();
  return port_.take_notice();
}

void kesl_speech_feed::command_typed() {
  if (enabled_ && cut_on_typing_) port_.cancel();
}
