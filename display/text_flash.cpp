/*
 * Parses colour-flash commands into flashes. Each flash has a start colour and steps that fade
 * towards a target over a number of ticks. tick() advances every running flash, mixes them by the
 * largest value of each channel and returns the base colour once none is left. ticks_remaining()
 * counts the tick() calls until that happens.
 */
#include "display/text_flash.h"

#include <algorithm>
#include <string>

#include "core/log.h"
#include "core/words.h"

namespace {

// Copies the next blank-separated word of *cursor and moves past it.
bool next_word(const char*& cursor, std::string* word) {
  const char* p = cursor;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  // At the end of the text the cursor rests on the terminating byte and false is returned.
  if (!*p) {
    cursor = p;
    return false;
  }
  const char* start = p;
  while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') ++p;
  word->assign(start, p);
  cursor = p;
  return true;
}

bool read_duration(const char*& cursor, int* duration) {
  std::string word;
  if (!next_word(cursor, &word)) return false;
  return parse_integer(word.c_str(), duration) != 0;
}

kesl_color read_color(const char*& cursor) {
  std::string word;
  next_word(cursor, &word);
  return GetColorFromHexString(word.c_str());
}

int64_t blend(int64_t from, int64_t to, int64_t remaining, int64_t elapsed, int64_t duration) {
  return (from * remaining + to * elapsed) / duration;
}

}  // namespace

bool kesl_color_flash_list::parse_colorflash(const char* text, const kesl_color& base,
                                             kesl_color* shown) {
  if (!text) return false;
  const char* cursor = text;
  flash added;
  added.color = read_color(cursor);
  step first;
  first.target = read_color(cursor);
  int duration = 0;
  // The first step's duration is required; without it nothing is added.
  if (!read_duration(cursor, &duration)) {
    kesl_log_at(2, "Warning in kesl_textctrl::parse_colorflash() - bad duration.\n");
    return false;
  }
  first.duration = duration;
  added.steps.push_back(first);

  std::string word;
  for (;;) {
    // The next word is only peeked at to see whether another step follows; the cursor goes back so
    // read_color reads it.
    const char* before = cursor;
    if (!next_word(cursor, &word)) break;
    cursor = before;
    step next;
    next.target = read_color(cursor);
    if (!read_duration(cursor, &duration)) {
      kesl_log_at(2, "Warning in kesl_textctrl::parse_colorflash() - bad subsequent duration.\n");
      // A bad later duration ends the step list, but the steps read so far are kept and the flash
      // is still added.
      break;
    }
    next.duration = duration;
    added.steps.push_back(next);
  }
  flashes_.push_back(std::move(added));
  // One tick runs at once, so the returned colour already shows the new flash.
  const kesl_color now = tick(base);
  if (shown) *shown = now;
  return true;
}

kesl_color kesl_color_flash_list::tick(const kesl_color& base) {
  int64_t red = 0, green = 0, blue = 0;
  bool any = false;
  // Newest first; finished flashes leave the list and the walk goes on, so
  // an ending flash never cuts the others short.
  for (size_t i = flashes_.size(); i-- > 0;) {
    flash& f = flashes_[i];
    if (f.current >= f.steps.size()) {
      flashes_.erase(flashes_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    step& s = f.steps[f.current];
    const int64_t d = s.duration == 0 ? 1 : s.duration;
    const int64_t remaining = s.duration - s.elapsed;
    // Linear mix by elapsed ticks: from 255 to 0 over 4 ticks with 1 elapsed gives (255*3 + 0*1) /
    // 4 = 191.
    red = std::max(red, blend(f.color.r, s.target.r, remaining, s.elapsed, d));
    green = std::max(green, blend(f.color.g, s.target.g, remaining, s.elapsed, d));
    blue = std::max(blue, blend(f.color.b, s.target.b, remaining, s.elapsed, d));
    any = true;
    // A step shows its exact target for one tick before the next step starts.
    if (remaining < 1) {
      f.color = s.target;
      ++f.current;
    } else {
      ++s.elapsed;
    }
  }
  if (!any) return base;
  auto channel = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 255)); };
  return kesl_color(channel(red), channel(green), channel(blue));
}

int64_t kesl_color_flash_list::ticks_remaining() const {
  int64_t longest = 0;
  for (const flash& f : flashes_) {
    int64_t ticks = 1;  // the tick that finds it finished and restores the base
    for (size_t k = f.current; k < f.steps.size(); ++k) {
      const step& s = f.steps[k];
      // Each step costs its remaining ticks plus the tick that reaches its target. One fresh step
      // of 2 ticks gives 3, plus the final tick makes 4, and the sum stops at INT64_MAX.
      const int64_t left = std::max<int64_t>(s.duration - s.elapsed, 0) + 1;
      ticks = ticks > INT64_MAX - left ? INT64_MAX : ticks + left;
    }
    longest = std::max(longest, ticks);
  }
  return longest;
}
