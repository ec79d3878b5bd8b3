#pragma once
// Separates the game text stream into what the player sees and what the
// client acts on. Besides ANSI colour codes (left to the display) the server
// embeds:
//   ;s<name>;<data>;e<name>;   tagged data (carriage returns in the data dropped)
//   ;t<name>;                  a tag without data
//   ;;                         one literal semicolon
//   0xFF 0xFE 0x01 / 0xFF 0xFD 0x01   hidden input on / off (telnet echo)
//   0x07                       the bell
// The state survives between blocks, so an item may be split anywhere; the
// owner resets the parser when the connection changes so that a tag cut off
// by a dropped connection cannot swallow the next connection's text. Nothing
// here stops the stream: malformed sequences are logged and skipped.

#include <cstddef>

// Where the parser's results go (the session dispatch in the client).
class kesl_tagged_text_sink {
 public:
  virtual ~kesl_tagged_text_sink() = default;
  // Plain game text for the current output target.
  virtual void show_game_text(const char* data, std::size_t length) = 0;
  virtual void set_hidden_input(bool on) = 0;
  virtual void alert_sound() = 0;
  // One tagged item; data is NUL-terminated after `length` bytes.
  virtual void process_tagged_data(const char* tag, const char* data, std::size_t length) = 0;
  // Around each block: forget, then act on, which displays received text.
  virtual void clear_text_received_flags() = 0;
  virtual void refresh_displays_with_new_text() = 0;
};

class telnet_protocol_parser {
 public:
  static constexpr int name_max = 63;         // characters of a tag name
  static constexpr int data_max = 14999;      // bytes of tagged data
  static constexpr int text_buffer = 10000;   // plain text collected before a flush
  static constexpr int logged_block_max = 5999;

  enum state : int {
    text = 1,
    after_iac = 10,
    telnet_option = 11,
    after_semicolon = 20,
    start_tag_name = 21,
    end_tag_name = 22,
    tag_data = 23,
    bare_tag_name = 30,
  };

  explicit telnet_protocol_parser(kesl_tagged_text_sink* sink);
  telnet_protocol_parser(const telnet_protocol_parser&) = delete;
  telnet_protocol_parser& operator=(const telnet_protocol_parser&) = delete;

  // Parses one block of the stream.
  void process_tagged_rx_text(const char* data, std::size_t length);
  // Back to plain text, forgetting any half-read tag.
  void reset();

  int current_state() const { return state_; }
  const char* pending_start_tag() const { return start_name_; }

 private:
  void flush();
  void append_text(char c);
  // Takes the plain text from `from` up to the next byte with a meaning of
  // its own, shown in the pieces byte-by-byte buffering would give; returns
  // where that run ends.
  std::size_t append_plain_run(const char* data, std::size_t from, std::size_t length);
  std::size_t append_tag_data_run(const char* data, std::size_t from, std::size_t length);
  // One byte in the current state; `block` is only quoted in a warning.
  void step(unsigned char c, const char* block, std::size_t block_length);
  void read_text(unsigned char c);
  void read_telnet_command(unsigned char c);
  void read_telnet_option(unsigned char c);
  void read_after_semicolon(unsigned char c, const char* block, std::size_t block_length);
  void begin_tag();
  void begin_end_tag();
  // Adds a byte to a start, end or bare tag name; a name longer than
  // name_max is dropped with its kind ("dcs", "dce", "dct") in the warning.
  void collect_name(char* name, unsigned char c, const char* kind);
  void begin_tag_data();
  void read_tag_data(unsigned char c);
  void deliver_tag_data();
  void finish_tag();
  void deliver_bare_tag();
  void clear_start_name() { start_name_[0] = '\0'; }
  void clear_end_name() { end_name_[0] = '\0'; }

  kesl_tagged_text_sink* sink_;
  int state_ = text;
  unsigned char command_ = 0;
  char start_name_[name_max + 2] = {};
  char end_name_[name_max + 2] = {};
  char data_[data_max + 1] = {};
  // Shared by whichever name or data is being collected.
  int count_ = 0;
  char text_[text_buffer + 2] = {};
  int text_length_ = 0;
};
