#pragma once
// The speech port on the desktop's speech service, through its own client
// library, as an ordinary client: the address comes from SPEECHD_ADDRESS
// when set, else the service's default (which the library may start, as it
// does for every client). One connection, used from the main thread only.
//
// A service that is missing or goes away costs one log line and one notice;
// the port then stays off until start() is called again, so a dead service
// is not retried for every line of a flood.

#include <string>

#include "speech/speech_port.h"

class kesl_speechd_port : public kesl_speech_port {
 public:
  explicit kesl_speechd_port(std::string client_name = "vellmoor");
  ~kesl_speechd_port() override;
  kesl_speechd_port(const kesl_speechd_port&) = delete;
  kesl_speechd_port& operator=(const kesl_speechd_port&) = delete;

  bool start(std::string* notice = nullptr) override;
  void stop() override;
  bool running() const override { return connection_ != nullptr; }
  bool speak(std::string_view text, kesl_speech_priority priority) override;
  void cancel() override;
  std::string take_notice() override;

 private:
  void lost();

  std::string client_name_;
  // The library's connection; its type is an unnamed struct, which cannot
  // be declared here.
  void* connection_ = nullptr;
  std::string notice_;
  // Whether anything was queued since the connection or the last cancel.
  bool said_since_cancel_ = false;
};
