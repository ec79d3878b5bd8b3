#include "session/telnet_protocol_parser.h"

#include <array>
#include <cstring>

#include "core/byte_scan.h"
#include "core/log.h"

namespace {

constexpr unsigned char telnet_iac = 0xFF;
constexpr unsigned char telnet_will = 0xFB;
constexpr unsigned char telnet_do = 0xFD;
constexpr unsigned char telnet_dont = 0xFE;
constexpr unsigned char telnet_echo_option = 0x01;
constexpr unsigned char bell = 0x07;

// Bytes that end a run of plain text: everything else is shown as it came.
constexpr std::array<bool, 256> ends_plain_text = [] {
  std::array<bool, 256> ends{};
  ends[0] = true;  // dropped
  ends[bell] = true;
  ends[';'] = true;
  ends[telnet_iac] = true;
  return ends;
}();

// Marks exactly the bytes of the table above.
constexpr auto may_end_plain_text = [](auto chunk) {
  using kesl_byte_scan::equal;
  return equal(chunk, 0) | equal(chunk, bell) | equal(chunk, ';') | equal(chunk, telnet_iac);
};

// Bytes that end a run of tagged data: its end, or a carriage return to drop.
constexpr std::array<bool, 256> ends_tag_data = [] {
  std::array<bool, 256> ends{};
  ends[';'] = true;
  ends['\r'] = true;
  return ends;
}();

// Marks exactly the bytes of the table above.
constexpr auto may_end_tag_data = [](auto chunk) {
  using kesl_byte_scan::equal;
  return equal(chunk, ';') | equal(chunk, '\r');
};

// A start or end tag begins while a name of its kind is still pending.
void warn_if_pending(const char* pending_name, const char* kind) {
  if (pending_name[0] != '\0')
    kesl_log_at(2,
                "Warning in telnet_protocol_parser::process_tagged_rx_text(), double %s tags?  Previous was "
                "'%s'.\n",
                kind, pending_name);
}

}  // namespace

telnet_protocol_parser::telnet_protocol_parser(kesl_tagged_text_sink* sink) : sink_(sink) {}

void telnet_protocol_parser::reset() {
  state_ = text;
  count_ = 0;
  clear_start_name();
  clear_end_name();
  data_[0] = '\0';
}

void telnet_protocol_parser::process_tagged_rx_text(const char* data, std::size_t length) {
  if (!sink_) return;
  if (!data) length = 0;
  sink_->clear_text_received_flags();
  std::size_t i = 0;
  while (i < length) {
    // Most of the stream is plain text: copy it in runs, not byte by byte.
    if (state_ == text) i = append_plain_run(data, i, length);
    else if (state_ == tag_data) i = append_tag_data_run(data, i, length);
    if (i < length) step(static_cast<unsigned char>(data[i++]), data, length);
  }
  flush();
  sink_->refresh_displays_with_new_text();
}

void telnet_protocol_parser::flush() {
  if (text_length_ == 0) return;
  const int length = text_length_;
  text_length_ = 0;
  sink_->show_game_text(text_, static_cast<std::size_t>(length));
}

void telnet_protocol_parser::append_text(char c) {
  text_[text_length_++] = c;
  if (text_length_ >= text_buffer) flush();
}

std::size_t telnet_protocol_parser::append_plain_run(const char* data, std::size_t from, std::size_t length) {
  const char* const stop = kesl_byte_scan::find_stop(data + from, data + length, ends_plain_text, may_end_plain_text);
  const std::size_t end = static_cast<std::size_t>(stop - data);
  std::size_t at = from;
  if (text_length_ == 0) {
    // Text that would be shown as it stands goes straight from the block, in
    // the same pieces: whole buffers of it, and the rest when what ends the
    // run (the block's end, a bell, a semicolon, a telnet command) shows the
    // text anyway. Only a dropped NUL lets the buffer fill on past it.
    while (end - at >= static_cast<std::size_t>(text_buffer)) {
      sink_->show_game_text(data + at, static_cast<std::size_t>(text_buffer));
      at += text_buffer;
    }
    if (at < end && (end == length || data[end] != 0)) {
      sink_->show_game_text(data + at, end - at);
      at = end;
    }
  }
  // Flushed whenever the buffer fills, exactly as byte by byte.
  while (at < end) {
    const std::size_t room = static_cast<std::size_t>(text_buffer - text_length_);
    const std::size_t take = end - at < room ? end - at : room;
    std::memcpy(text_ + text_length_, data + at, take);
    text_length_ += static_cast<int>(take);
    at += take;
    if (text_length_ >= text_buffer) flush();
  }
  return end;
}

// Tagged data is copied in runs up to its end, a carriage return or the
// limit; the byte there is handled on its own, as byte by byte.
std::size_t telnet_protocol_parser::append_tag_data_run(const char* data, std::size_t from, std::size_t length) {
  const std::size_t room = static_cast<std::size_t>(data_max - count_);
  const char* const limit = length - from > room ? data + from + room : data + length;
  const char* const stop = kesl_byte_scan::find_stop(data + from, limit, ends_tag_data, may_end_tag_data);
  const std::size_t take = static_cast<std::size_t>(stop - (data + from));
  std::memcpy(data_ + count_, data + from, take);
  count_ += static_cast<int>(take);
  return from + take;
}

void telnet_protocol_parser::step(unsigned char c, const char* block, std::size_t block_length) {
  switch (state_) {
    case text:
      read_text(c);
      return;
    case after_iac:
      read_telnet_command(c);
      return;
    case telnet_option:
      read_telnet_option(c);
      return;
    case after_semicolon:
      read_after_semicolon(c, block, block_length);
      return;
    case start_tag_name:
      if (c == ';')
        begin_tag_data();
      else
        collect_name(start_name_, c, "dcs");
      return;
    case tag_data:
      read_tag_data(c);
      return;
    case end_tag_name:
      if (c == ';')
        finish_tag();
      else
        collect_name(end_name_, c, "dce");
      return;
    case bare_tag_name:
      if (c == ';')
        deliver_bare_tag();
      else
        collect_name(start_name_, c, "dct");
      return;
    default:
      state_ = text;
      return;
  }
}

void telnet_protocol_parser::read_text(unsigned char c) {
  if (c == telnet_iac) {
    flush();
    state_ = after_iac;
  } else if (c == bell) {
    // Text before the bell is shown first, wherever the block boundaries fall.
    flush();
    sink_->alert_sound();
  } else if (c == ';') {
    flush();
    state_ = after_semicolon;
  } else if (c != 0) {
    append_text(static_cast<char>(c));
  }
}

void telnet_protocol_parser::read_telnet_command(unsigned char c) {
  if (c >= telnet_will && c <= telnet_dont) {
    command_ = c;
    state_ = telnet_option;
  } else {
    state_ = text;
  }
}

void telnet_protocol_parser::read_telnet_option(unsigned char c) {
  if (c == telnet_echo_option) {
    flush();
    // The server asks for hidden input before a password (0xFE) and
    // ends it afterwards (0xFD); 0xFB and 0xFC change nothing.
    if (command_ == telnet_dont)
      sink_->set_hidden_input(true);
    else if (command_ == telnet_do)
      sink_->set_hidden_input(false);
  }
  state_ = text;
}

void telnet_protocol_parser::read_after_semicolon(unsigned char c, const char* block, std::size_t block_length) {
  switch (c) {
    case ';':
      append_text(';');
      state_ = text;
      return;
    case 's':
      begin_tag();
      state_ = start_tag_name;
      return;
    case 't':
      begin_tag();
      state_ = bare_tag_name;
      return;
    case 'e':
      begin_end_tag();
      return;
    default:
      if (kesl_debug_level() >= 2) {
        kesl_log("Warning in telnet_protocol_parser::process_tagged_rx_text(), semicolon found?\n");
        const int shown = block_length > logged_block_max ? logged_block_max : static_cast<int>(block_length);
        kesl_log("Current string data ->%.*s<-\n", shown, block);
      }
      append_text(';');
      append_text(static_cast<char>(c));
      state_ = text;
      return;
  }
}

void telnet_protocol_parser::begin_tag() {
  warn_if_pending(start_name_, "start");
  count_ = 0;
  clear_start_name();
  clear_end_name();
}

void telnet_protocol_parser::begin_end_tag() {
  warn_if_pending(end_name_, "end");
  if (start_name_[0] == '\0')
    kesl_log_at(2,
                "Warning in telnet_protocol_parser::process_tagged_rx_text(), end tag '%s' without start "
                "tag.\n",
                end_name_);
  count_ = 0;
  clear_end_name();
  state_ = end_tag_name;
}

void telnet_protocol_parser::collect_name(char* name, unsigned char c, const char* kind) {
  name[count_++] = static_cast<char>(c);
  name[count_] = '\0';
  if (count_ <= name_max) return;
  kesl_log_at(2, "Warning in telnet_protocol_parser::process_tagged_rx_text(), %s tag '%s' too long?\n", kind,
              name);
  count_ = 0;
  name[0] = '\0';
  state_ = text;
}

void telnet_protocol_parser::begin_tag_data() {
  count_ = 0;
  state_ = tag_data;
}

void telnet_protocol_parser::read_tag_data(unsigned char c) {
  if (c == ';') {
    deliver_tag_data();
  } else if (c == '\r') {
    // Tagged data never keeps carriage returns.
  } else if (count_ >= data_max) {
    kesl_log_at(2,
                "Warning in telnet_protocol_parser::process_tagged_rx_text(), tagged data was too long, "
                "discarding.\n");
    count_ = 0;
    data_[0] = '\0';
    clear_end_name();
    state_ = text;
  } else {
    data_[count_++] = static_cast<char>(c);
  }
}

void telnet_protocol_parser::deliver_tag_data() {
  data_[count_] = '\0';
  const int length = count_;
  count_ = 0;
  // The end tag follows as ";e<name>;".
  state_ = after_semicolon;
  sink_->process_tagged_data(start_name_, data_, static_cast<std::size_t>(length));
  data_[0] = '\0';
}

void telnet_protocol_parser::finish_tag() {
  if (std::strcmp(end_name_, start_name_) != 0)
    kesl_log_at(2,
                "Warning telnet_protocol_parser::process_tagged_rx_text(), dce tag '%s' does not match dcs tag "
                "'%s'.\n",
                end_name_, start_name_);
  count_ = 0;
  clear_start_name();
  clear_end_name();
  state_ = text;
}

void telnet_protocol_parser::deliver_bare_tag() {
  count_ = 0;
  state_ = text;
  static const char no_data[] = "";
  sink_->process_tagged_data(start_name_, no_data, 0);
  clear_start_name();
}
