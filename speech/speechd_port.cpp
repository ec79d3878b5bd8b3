#include "speech/speechd_port.h"

#include <libspeechd.h>

#include <csignal>
#include <cstdlib>

#include "core/log.h"

namespace {

SPDPriority library_priority(kesl_speech_priority priority) {
  switch (priority) {
    case kesl_speech_priority::important:
      return SPD_IMPORTANT;
    case kesl_speech_priority::message:
      return SPD_MESSAGE;
    case kesl_speech_priority::text:
      return SPD_TEXT;
    case kesl_speech_priority::notification:
      return SPD_NOTIFICATION;
    case kesl_speech_priority::progress:
      return SPD_PROGRESS;
  }
  return SPD_TEXT;
}

SPDConnection* library_connection(void* connection) { return static_cast<SPDConnection*>(connection); }

}  // namespace

kesl_speechd_port::kesl_speechd_port(std::string client_name) : client_name_(std::move(client_name)) {}

kesl_speechd_port::~kesl_speechd_port() { stop(); }

bool kesl_speechd_port::start(std::string* notice) {
  if (connection_) return true;
  // The library writes to its socket with plain write(): a service that
  // died must not take the client down with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  // An address given by the user names a service that is already running;
  // only the default one may be started on demand, as for any other client.
  const bool explicit_address = std::getenv("SPEECHD_ADDRESS") != nullptr;
  char* error = nullptr;
  SPDConnectionAddress* address = spd_get_default_address(&error);
  if (address) {
    connection_ = spd_open2(client_name_.c_str(), "main", nullptr, SPD_MODE_SINGLE, address, explicit_address ? 0 : 1,
                            &error);
    SPDConnectionAddress__free(address);
  }
  if (!connection_) {
    kesl_log("speech: cannot connect to the speech service (%s); speech is off\n",
             error ? error : "no address");
    std::free(error);
    if (notice) *notice = kesl_speech_unreachable_notice;
    return false;
  }
  std::free(error);
  notice_.clear();
  said_since_cancel_ = false;
  return true;
}

void kesl_speechd_port::stop() {
  if (!connection_) return;
  spd_close(library_connection(connection_));
  connection_ = nullptr;
}

bool kesl_speechd_port::speak(std::string_view text, kesl_speech_priority priority) {
  if (!connection_) return false;
  if (text.empty()) return true;
  const std::string copy(text);
  if (spd_say(library_connection(connection_), library_priority(priority), copy.c_str()) < 0) {
    lost();
    return false;
  }
  said_since_cancel_ = true;
  return true;
}

void kesl_speechd_port::cancel() {
  // Nothing said since the last cancel: nothing of ours is queued, and the
  // round trip would only stall the caller (a command typed every few
  // milliseconds during a flood).
  if (!connection_ || !said_since_cancel_) return;
  said_since_cancel_ = false;
  if (spd_cancel(library_connection(connection_)) != 0) lost();
}

std::string kesl_speechd_port::take_notice() {
  std::string notice;
  notice.swap(notice_);
  return notice;
}

void kesl_speechd_port::lost() {
  kesl_log("speech: the connection to the speech service was lost; speech is off\n");
  stop();
  notice_ = kesl_speech_lost_notice;
}
