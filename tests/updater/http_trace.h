#pragma once
// A processor wired to a recorder: every callback appends to a trace
// ("received 200;data;complete;close;"), body bytes are collected, and the
// recorder can be told to refuse one kind of callback.

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "updater/http_processor.h"

struct http_trace {
  std::string events;
  std::string body;
  bool refuse_received = false;
  bool refuse_data = false;
  std::string tx_body;  // what the tx-data callback hands out
  std::size_t tx_at = 0;

  static kesl_http_data_processor_oline::callbacks handlers() {
    kesl_http_data_processor_oline::callbacks h;
    h.close_connection = [](kesl_http_data_processor_oline*, void* user) {
      static_cast<http_trace*>(user)->events += "close;";
    };
    h.message_received = [](kesl_http_data_processor_oline* p, void* user) {
      auto* self = static_cast<http_trace*>(user);
      self->events += p->status_code() > 0 ? "received " + std::to_string(p->status_code()) + ";" : "request;";
      return !self->refuse_received;
    };
    h.message_complete = [](kesl_http_data_processor_oline*, void* user) {
      static_cast<http_trace*>(user)->events += "complete;";
      return true;
    };
    h.content_data_received = [](kesl_http_data_processor_oline*, void* user, const char* data, int length) {
      auto* self = static_cast<http_trace*>(user);
      self->body.append(data, static_cast<std::size_t>(length));
      return !self->refuse_data;
    };
    h.content_body_get_tx_data = [](kesl_http_data_processor_oline*, void* user, char* buffer, int max, bool* end) {
      auto* self = static_cast<http_trace*>(user);
      std::size_t n = std::min(static_cast<std::size_t>(max), self->tx_body.size() - self->tx_at);
      self->tx_body.copy(buffer, n, self->tx_at);
      self->tx_at += n;
      *end = self->tx_at == self->tx_body.size();
      return static_cast<int>(n);
    };
    return h;
  }
};

// Everything the processor has queued for sending.
inline std::string drain_output(kesl_http_data_processor_oline& processor) {
  std::string out;
  char piece[3000];
  for (int guard = 0; guard < 100000; ++guard) {
    int n = processor.get_output(piece, sizeof piece);
    if (n <= 0) break;
    out.append(piece, static_cast<std::size_t>(n));
  }
  return out;
}

// How a test delivers a byte stream: whole, one byte at a time, or in random pieces.
enum class split_mode { whole, bytewise, random };

inline std::vector<std::string> split_input(const std::string& input, split_mode mode, unsigned seed) {
  std::vector<std::string> pieces;
  if (mode == split_mode::whole) {
    pieces.push_back(input);
  } else if (mode == split_mode::bytewise) {
    for (char c : input) pieces.emplace_back(1, c);
  } else {
    std::mt19937 generator(seed);
    for (std::size_t at = 0; at < input.size();) {
      std::size_t n = std::uniform_int_distribution<std::size_t>(1, 9)(generator);
      pieces.push_back(input.substr(at, n));
      at += n;
    }
  }
  return pieces;
}

// Feeds every piece the way an owner does: call again with the rest until
// it is used up, stop at 0 (finished) or -1 (failed). False on failure.
inline bool feed(kesl_http_data_processor_oline& processor, const std::string& piece) {
  std::size_t at = 0;
  for (int guard = 0; at < piece.size() && guard < 1000000; ++guard) {
    int n = processor.process_input(piece.data() + at, static_cast<int>(piece.size() - at));
    if (n < 0) return false;
    if (n == 0) return true;
    at += static_cast<std::size_t>(n);
  }
  return true;
}
