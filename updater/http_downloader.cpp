/*
 * Fetches one HTTP GET answer over a socket. set_connection must succeed first: it reads a dotted
 * IPv4 address directly or resolves the name to an IPv4 address, and records port and TLS. Each
 * download resets the transfer state, connects, sends the request built by the HTTP processor and
 * feeds the reply back to it; the processor's callbacks check the status and body limit, write the
 * body to the destination file or hand it to the data callback, and report progress. A transfer
 * succeeds only when the message completed; otherwise a file it opened is removed.
 */
#include "updater/http_downloader.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <chrono>
#include <cinttypes>
#include <cstring>

#include "core/log.h"
#include "kesl_rpc/network_socket.h"

namespace {

void notify(const char* text, unsigned flags) { library_code_notify(text, flags, KESL_MOD_HTTP_DOWNLOAD); }

// The steady clock keeps the write deadline and idle time-out unaffected by wall-clock changes.
int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Four decimal parts of at most 255, three dots, 4 to 12 digits in all.
bool parse_dotted_ipv4(const char* host, in_addr* out) {
  // A part is checked after each digit, so it never exceeds 2559 and cannot overflow.
  uint32_t parts[4] = {0, 0, 0, 0};
  int part = 0, digits_in_part = 0, digits = 0;
  for (const char* p = host; *p; ++p) {
    if (*p == '.') {
      // A dot needs digits before it and may not start a fifth part: ".1.2.3", "1..2.3" and
      // "1.2.3.4.5" fail here.
      if (digits_in_part == 0 || ++part > 3) return false;
      digits_in_part = 0;
    } else if (*p >= '0' && *p <= '9') {
      parts[part] = parts[part] * 10 + static_cast<uint32_t>(*p - '0');
      if (++digits_in_part > 3 || parts[part] > 255) return false;
      ++digits;
    } else {
      return false;
    }
  }
  // "1.2.3" ends in part 2 and "1.2.3." has no digits in its last part; both are refused.
  if (part != 3 || digits_in_part == 0 || digits < 4 || digits > 12) return false;
  out->s_addr = htonl((parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3]);
  return true;
}

// The checks both download forms make first.
bool host_and_path_given(const char* host, const char* path) {
  if (host == nullptr) {
    notify("Error in kesl_http_downloader::download(), NULL host.", KESL_SANITY);
    return false;
  }
  if (path == nullptr) {
    notify("Error in kesl_http_downloader::download(), NULL path.", KESL_SANITY);
    return false;
  }
  return true;
}

}  // namespace

// A file still open after an interrupted transfer is closed here.
kesl_http_downloader::~kesl_http_downloader() {
  if (output_file_ != nullptr) std::fclose(output_file_);
  socket_.close();
}

bool kesl_http_downloader::set_connection(const char* host, int port, bool use_tls) {
  if (host == nullptr) {
    notify("Error in kesl_http_downloader::set_connection(), NULL host name.", KESL_SANITY);
    return false;
  }
  check_socket_stack_startup();
  port_ = port;
  use_tls_ = use_tls;
  // resolved_ is cleared first, so a failed resolve leaves no earlier address in use; transfer
  // refuses to connect without it.
  resolved_ = false;
  if (parse_dotted_ipv4(host, &address_)) {
    resolved_ = true;
    return true;
  }
  addrinfo hints{};
  // Only IPv4 results are asked for and the first is used, which is what makes the cast to
  // sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* results = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &results) != 0 || results == nullptr) {
    library_code_notifyf(KESL_PWARN, KESL_MOD_HTTP_DOWNLOAD,
                         "Error in kesl_http_downloader::set_connection(), unable to resolve '%s'.", host);
    return false;
  }
  address_ = reinterpret_cast<const sockaddr_in*>(results->ai_addr)->sin_addr;
  freeaddrinfo(results);
  resolved_ = true;
  return true;
}

bool kesl_http_downloader::download(const char* host, const char* path, const char* destination) {
  if (!host_and_path_given(host, path)) return false;
  if (destination == nullptr) {
    notify("Error in kesl_http_downloader::download(), NULL destination file name.", KESL_SANITY);
    return false;
  }
  // A downloader with a data callback set cannot do a file download.
  if (data_callback_ != nullptr) {
    notify("Error in kesl_http_downloader::download(), attempt to do file based download after setting data "
           "callback.",
           KESL_SANITY);
    return false;
  }
  destination_ = destination;
  file_mode_ = true;
  return transfer(host, path);
}

// The callback form needs data_callback_, which transfer checks.
bool kesl_http_downloader::download(const char* host, const char* path) {
  if (!host_and_path_given(host, path)) return false;
  destination_.clear();
  file_mode_ = false;
  return transfer(host, path);
}

bool kesl_http_downloader::transfer(const char* host, const char* path) {
  if (!file_mode_ && data_callback_ == nullptr) {
    notify("Error in kesl_http_downloader::download(), NULL destination file name and NULL download data callback.",
           KESL_SANITY);
    return false;
  }
  // The socket's TLS setting is brought in line with set_connection's choice before each transfer.
  if (use_tls_ && !socket_.ssl_wanted()) socket_.enable_ssl();
  if (!use_tls_ && socket_.ssl_wanted()) socket_.disable_ssl();
  socket_.set_ssl_peer_name(host);
  // Per-transfer state is reset so one downloader can serve several transfers; expected_ of -1
  // means no length known yet.
  expected_ = -1;
  received_ = 0;
  file_opened_ = false;
  body_started_ = false;
  message_done_ = false;

  if (cancelled()) return false;
  // Only a result of 1 from nonblocking_connect counts as connected.
  if (!resolved_ || socket_.nonblocking_connect(address_.s_addr, port_, connect_timeout_ms) != 1) {
    notify("Error in kesl_http_downloader::download(), connect failed.", KESL_PWARN);
    return false;
  }
  kesl_http_data_processor_oline::callbacks handlers;
  handlers.close_connection = on_close;
  handlers.message_received = on_message_received;
  handlers.message_complete = on_message_complete;
  handlers.content_data_received = on_content_data;
  handlers.content_body_get_tx_data = on_tx_data;
  // The processor gets this object as the user pointer its static callbacks cast back.
  kesl_http_data_processor_oline processor(handlers, this);
  if (!processor.start_http_GET(host, path)) {
    notify("Error in kesl_http_downloader::download(), unable to start HTTP GET?", KESL_SOFTFAIL);
    socket_.close();
    return false;
  }
  // message_done_ is set only by on_message_complete, so a connection that ends early fails even
  // when reading ended without error; finish_file then removes the partial file.
  const bool ok = send_request(processor) && receive_answer(processor) && message_done_;
  socket_.close();
  finish_file(ok);
  return ok;
}

bool kesl_http_downloader::send_request(kesl_http_data_processor_oline& processor) {
  char piece[8192];
  // Pieces are taken from the processor until it has no more output or the socket is no longer
  // connected.
  while (socket_.state() == kesl_tcp_socket::connected) {
    const int count = processor.get_output(piece, sizeof piece);
    if (count <= 0) break;
    // Each piece must go out within the write time-out; a write that makes
    // no progress is tried again until then.
    const int64_t deadline = now_ms() + write_timeout_ms;
    for (int sent = 0; sent < count;) {
      const int64_t left = deadline - now_ms();
      const int n = left > 0 ? socket_.write(piece + sent, count - sent, static_cast<int>(left)) : -1;
      if (n < 0) {
        notify("Error in kesl_http_downloader::download(), blocking write failed.", KESL_SOFTFAIL);
        return false;
      }
      sent += n;
    }
  }
  return true;
}

bool kesl_http_downloader::receive_answer(kesl_http_data_processor_oline& processor) {
  // A read_size of 0 or less falls back to 8192 bytes.
  std::string buffer(static_cast<std::size_t>(read_size > 0 ? read_size : 8192), '\0');
  int64_t last_byte_at = now_ms();
  while (socket_.state() == kesl_tcp_socket::connected && !message_done_) {
    if (cancelled()) {
      notify("Error in kesl_http_downloader::download(), cancelled.", KESL_INFO);
      return false;
    }
    // The idle limit counts from the last byte received, not from the start, so a slow but steady
    // body does not time out.
    const int64_t idle_left = last_byte_at + idle_limit_ms - now_ms();
    if (idle_left <= 0) {
      library_code_notifyf(KESL_SOFTFAIL, KESL_MOD_HTTP_DOWNLOAD,
                           "Error in kesl_http_downloader::download(), no data for %d ms, giving up.", idle_limit_ms);
      return false;
    }
    // Each read waits at most the idle time left and the read time-out, and with a cancel flag at
    // most cancel_poll_ms, so a cancel is seen soon: 1000 ms idle left, a 5000 ms time-out and a
    // poll of 200 ms would give 200.
    int wait = static_cast<int>(idle_left < read_timeout_ms ? idle_left : read_timeout_ms);
    if (cancel != nullptr && wait > cancel_poll_ms) wait = cancel_poll_ms;
    const int n = socket_.read(buffer.data(), static_cast<int>(buffer.size()), wait);
    // 0 is a read time-out; the loop goes round to check cancel and idle time again.
    if (n == 0) continue;
    if (n > 0) {
      last_byte_at = now_ms();
      for (int at = 0; at < n;) {
        // The processor may take only part of the bytes, so feeding goes on from where it stopped;
        // a negative result aborts.
        const int used = processor.process_input(buffer.data() + at, n - at);
        if (used < 0) {
          notify("Error in kesl_http_downloader::download(), http data fetch failed.", KESL_SOFTFAIL);
          return false;
        }
        if (used == 0) break;
        at += used;
      }
      continue;
    }
    // A negative read with no error code is taken as the peer's orderly close.
    if (socket_.last_error() == 0) {
      // An orderly close ends a body that runs until the close, and cuts any other.
      if (processor.process_connection_closed() < 0) {
        notify("Error in kesl_http_downloader::download(), http data fetch failed.", KESL_SOFTFAIL);
        return false;
      }
      break;
    }
    // Other read errors only choose the message; the partial file is removed by finish_file once
    // transfer sees the failure.
    if (!file_mode_) {
      notify(received_ == expected_
                 ? "Error in kesl_http_downloader::download(), blocking read failed but all data received."
                 : "Error in kesl_http_downloader::download(), blocking read failed, not all bytes read.",
             KESL_SOFTFAIL);
    } else {
      notify("Error in kesl_http_downloader::download(), blocking read failed, unknown file state.  Deleting file.",
             KESL_SOFTFAIL);
    }
    return false;
  }
  // Leaving the loop because the socket closed is not success by itself; transfer also requires
  // message_done_.
  return true;
}

bool kesl_http_downloader::cancelled() const { return cancel != nullptr && cancel->load(); }

// The file is removed only when this transfer opened it, so a failed status or open never deletes
// an existing file.
void kesl_http_downloader::finish_file(bool keep) {
  if (output_file_ != nullptr) {
    std::fclose(output_file_);
    output_file_ = nullptr;
  }
  if (!keep && file_opened_) std::remove(destination_.c_str());
  file_opened_ = false;
}

// Closing the socket ends both transfer loops, which run only while it is connected.
void kesl_http_downloader::on_close(kesl_http_data_processor_oline*, void* user) {
  static_cast<kesl_http_downloader*>(user)->socket_.close();
}

bool kesl_http_downloader::on_message_received(kesl_http_data_processor_oline* processor, void* user) {
  auto* self = static_cast<kesl_http_downloader*>(user);
  // Length, count and the first-chunk flag are reset for each message the processor reports.
  self->expected_ = processor->content_length();
  self->received_ = 0;
  self->body_started_ = false;
  const int status = processor->status_code();
  if (!self->file_mode_ && self->data_callback_ == nullptr) {
    notify("Error in kesl_http_downloader::callback_message_received(), NULL destination file name and NULL download "
           "data callback.",
           KESL_SANITY);
    return false;
  }
  // The announced length is checked only for status 200: with body_limit 1000, a length of 1200
  // aborts before any file is opened. The running count in on_content_data holds the limit for any
  // body that gets past this check.
  if (status == 200 && self->body_limit >= 0 && self->expected_ > self->body_limit) {
    library_code_notifyf(KESL_SOFTFAIL, KESL_MOD_HTTP_DOWNLOAD,
                         "Warning in kesl_http_downloader::callback_message_received(), announced body of %" PRId64
                         " bytes exceeds the limit of %" PRId64 " bytes.  Aborting download.",
                         self->expected_, self->body_limit);
    return false;
  }
  // In callback mode only a 200 answer goes on, and no file is opened.
  if (!self->file_mode_) {
    if (status == 200) return true;
    notify("Warning in kesl_http_downloader::callback_message_received(), download failed in callback mode.",
           KESL_SOFTFAIL);
    return false;
  }
  if (status != 200) {
    library_code_notifyf(KESL_SOFTFAIL, KESL_MOD_HTTP_DOWNLOAD,
                         "Warning in kesl_http_downloader::callback_message_received(), download failed for file "
                         "'%s'.  Aborting download.",
                         self->destination_.c_str());
    return false;
  }
  // "wb" truncates an existing destination; from here finish_file removes it if the transfer
  // fails.
  self->output_file_ = std::fopen(self->destination_.c_str(), "wb");
  if (self->output_file_ == nullptr) {
    library_code_notifyf(KESL_SOFTFAIL, KESL_MOD_HTTP_DOWNLOAD,
                         "Warning in kesl_http_downloader::callback_message_received(), unable to open output file "
                         "'%s'.  Aborting download.",
                         self->destination_.c_str());
    return false;
  }
  self->file_opened_ = true;
  return true;
}

bool kesl_http_downloader::on_message_complete(kesl_http_data_processor_oline*, void* user) {
  auto* self = static_cast<kesl_http_downloader*>(user);
  if (self->output_file_ != nullptr) {
    // fclose's result is checked because buffered data is written at close, and a failure there
    // leaves the body incomplete on disk.
    const bool closed = std::fclose(self->output_file_) == 0;
    self->output_file_ = nullptr;
    if (!closed) {
      notify("Warning in kesl_http_downloader::callback_content_data_received(), unable to write all data to disk.  "
             "Bailing.",
             KESL_SOFTFAIL);
      return false;
    }
  }
  self->message_done_ = true;
  return true;
}

bool kesl_http_downloader::on_content_data(kesl_http_data_processor_oline*, void* user, const char* data,
                                           int length) {
  auto* self = static_cast<kesl_http_downloader*>(user);
  // The first chunk of each message reports progress 0 before any bytes count.
  if (!self->body_started_) {
    self->body_started_ = true;
    if (self->progress_callback_) self->progress_callback_(self->user_, 0, self->expected_);
  }
  // The limit is checked before the chunk is used: with limit 1000 and 900 received, a 200-byte
  // chunk is refused, so no more than the limit ever reaches the file or callback.
  if (self->body_limit >= 0 && self->received_ + length > self->body_limit) {
    library_code_notifyf(KESL_SOFTFAIL, KESL_MOD_HTTP_DOWNLOAD,
                         "Warning in kesl_http_downloader::callback_content_data_received(), body grows past the "
                         "limit of %" PRId64 " bytes.  Bailing.",
                         self->body_limit);
    return false;
  }
  if (!self->file_mode_) {
    // A data callback returning false aborts the transfer.
    if (!self->data_callback_(self->user_, data, length)) return false;
  } else if (self->output_file_ == nullptr) {
    notify("Warning in kesl_http_downloader::callback_content_data_received(), attempt to download data via "
           "callback, only no callback set.",
           KESL_SOFTFAIL);
    return false;
  } else if (std::fwrite(data, 1, static_cast<std::size_t>(length), self->output_file_) !=
             static_cast<std::size_t>(length)) {
    notify("Warning in kesl_http_downloader::callback_content_data_received(), unable to write all data to disk.  "
           "Bailing.",
           KESL_SOFTFAIL);
    return false;
  }
  self->received_ += length;
  if (self->progress_callback_) self->progress_callback_(self->user_, self->received_, self->expected_);
  return true;
}

// A GET sends no body, so the processor has no reason to ask for one; -1 refuses.
int kesl_http_downloader::on_tx_data(kesl_http_data_processor_oline*, void*, char*, int, bool*) {
  notify("Error in kesl_http_downloader::callback_content_body_get_tx_data(), this callback should never be invoked.",
         KESL_SANITY);
  return -1;
}
