#pragma once
// A line the server has not finished (text after the last line feed) is shown
// anyway once three ticks in a row have seen it waiting, so prompts appear.

class kesl_unfinished_line_watch {
 public:
  static constexpr int ticks_before_flush = 3;

  // Called once per tick; returns true when the unfinished line is to be shown now.
  bool tick(bool has_unfinished_line) {
    if (!has_unfinished_line) {
      ticks_ = 0;
      return false;
    }
    if (++ticks_ < ticks_before_flush) return false;
    ticks_ = 0;
    return true;
  }
  int ticks() const { return ticks_; }

 private:
  int ticks_ = 0;
};
