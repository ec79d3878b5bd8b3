#pragma once
// Text composed deep inside other code (for example while a server message is
// being dispatched) is collected here and shown by the next main-window tick.
// The buffer holds at most 5,999 characters; anything beyond is dropped.

class kesl_deferred_text {
 public:
  static constexpr int buffer_bytes = 6000;
  static constexpr int max_length = buffer_bytes - 1;

  // Appends as much of `text` as fits ("(null)" for a null text) and marks the
  // buffer pending, even when nothing more fitted.
  void append(const char* text);

  bool pending() const { return pending_; }
  const char* text() const { return text_; }
  int length() const { return length_; }
  // Empties the buffer and clears the pending flag.
  void clear();

 private:
  char text_[buffer_bytes] = {};
  int length_ = 0;
  bool pending_ = false;
};
