#include "session/telnet_protocol_parser.h"

#include <cstring>

#include "core/log.h"

namespace {

constexpr unsigned char telnet_iac = 0xFF;
constexpr unsigned char telnet_will = 0xFB;
constexpr unsigned char telnet_do = 0xFD;
constexpr unsigned char telnet_dont = 0xFE;
constexpr unsigned char telnet_echo_option = 0x01;
constexpr unsigned char bell = 0x07;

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
  for (std::size_t i = 0; i < length; ++i) step(static_cast<unsigned char>(data[i]), data, length);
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

void telnet_protocol_parser::begin_tag() {
  if (start_name_[0] != '\0')
    kesl_log_at(2,
                "Warning in telnet_protocol_parser::process_tagged_rx_text(), double start tags?  Previous was "
                "'%s'.\n",
                start_name_);
  count_ = 0;
  clear_start_name();
  clear_end_name();
}

void telnet_protocol_parser::step(unsigned char c, const char* block, std::size_t block_length) {
  switch (state_) {
    case text:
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
      return;

    case after_iac:
      if (c >= telnet_will && c <= telnet_dont) {
        command_ = c;
        state_ = telnet_option;
      } else {
        state_ = text;
      }
      return;

    case telnet_option:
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
      return;

    case after_semicolon:
      if (c == ';') {
        append_text(';');
        state_ = text;
      } else if (c == 's') {
        begin_tag();
        state_ = start_tag_name;
      } else if (c == 't') {
        begin_tag();
        state_ = bare_tag_name;
      } else if (c == 'e') {
        if (end_name_[0] != '\0')
          kesl_log_at(2,
                      "Warning in telnet_protocol_parser::process_tagged_rx_text(), double end tags?  Previous was "
                      "'%s'.\n",
                      end_name_);
        if (start_name_[0] == '\0')
          kesl_log_at(2,
                      "Warning in telnet_protocol_parser::process_tagged_rx_text(), end tag '%s' without start "
                      "tag.\n",
                      end_name_);
        count_ = 0;
        clear_end_name();
        state_ = end_tag_name;
      } else {
        if (kesl_debug_level() >= 2) {
          kesl_log("Warning in telnet_protocol_parser::process_tagged_rx_text(), semicolon found?\n");
          const int shown = block_length > logged_block_max ? logged_block_max : static_cast<int>(block_length);
          kesl_log("Current string data ->%.*s<-\n", shown, block);
        }
        append_text(';');
        append_text(static_cast<char>(c));
        state_ = text;
      }
      return;

    case start_tag_name:
      if (c == ';') {
        count_ = 0;
        state_ = tag_data;
        return;
      }
      start_name_[count_++] = static_cast<char>(c);
      start_name_[count_] = '\0';
      if (count_ > name_max) {
        kesl_log_at(2, "Warning in telnet_protocol_parser::process_tagged_rx_text(), dcs tag '%s' too long?\n",
                    start_name_);
        count_ = 0;
        clear_start_name();
        state_ = text;
      }
      return;

    case tag_data:
      if (c == ';') {
        data_[count_] = '\0';
        const int length = count_;
        count_ = 0;
        state_ = after_semicolon;
        sink_->process_tagged_data(start_name_, data_, static_cast<std::size_t>(length));
        data_[0] = '\0';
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
      return;

    case end_tag_name:
      if (c == ';') {
        if (std::strcmp(end_name_, start_name_) != 0)
          kesl_log_at(2,
                      "Warning telnet_protocol_parser::process_tagged_rx_text(), dce tag '%s' does not match dcs tag "
                      "'%s'.\n",
                      end_name_, start_name_);
        count_ = 0;
        clear_start_name();
        clear_end_name();
        state_ = text;
        return;
      }
      end_name_[count_++] = static_cast<char>(c);
      end_name_[count_] = '\0';
      if (count_ > name_max) {
        kesl_log_at(2, "Warning in telnet_protocol_parser::process_tagged_rx_text(), dce tag '%s' too long?\n",
                    end_name_);
        count_ = 0;
        clear_end_name();
        state_ = text;
      }
      return;

    case bare_tag_name:
      if (c == ';') {
        count_ = 0;
        state_ = text;
        static const char no_data[] = "";
        sink_->process_tagged_data(start_name_, no_data, 0);
        clear_start_name();
        return;
      }
      start_name_[count_++] = static_cast<char>(c);
      start_name_[count_] = '\0';
      if (count_ > name_max) {
        kesl_log_at(2, "Warning in telnet_protocol_parser::process_tagged_rx_text(), dct tag '%s' too long?\n",
                    start_name_);
        count_ = 0;
        clear_start_name();
        state_ = text;
      }
      return;

    default:
      state_ = text;
      return;
  }
}
