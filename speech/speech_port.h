#pragma once
// Where the client's speech goes. The main window hands the speaking parts
// one of these; the real one talks to the desktop's speech service, tests use
// kesl_recording_speech_port.

#include <string>
#include <string_view>

// The speech service's message priorities. Game text goes as `text`, so that
// the service may drop it in favour of what matters more; announcements go
// as `message`, which is never dropped.
enum class kesl_speech_priority { important, message, text, notification, progress };

const char* kesl_speech_priority_name(kesl_speech_priority priority);

// The lines shown in the display when the service cannot be reached at
// start(), and when it went away while speaking.
extern const char* const kesl_speech_unreachable_notice;
extern const char* const kesl_speech_lost_notice;

class kesl_speech_port {
 public:
  virtual ~kesl_speech_port() = default;

  // Connects (again) when not connected. False when the service could not be
  // reached: then `notice`, if given, receives one line for the display.
  virtual bool start(std::string* notice = nullptr) = 0;
  // Disconnects; speaking does nothing until the next start().
  virtual void stop() = 0;
  virtual bool running() const = 0;

  // Queues one utterance. False when nothing was queued: not running, or the
  // service went away (then the port stops and has a notice to take).
  virtual bool speak(std::string_view text, kesl_speech_priority priority) = 0;
  // Stops what is being said and drops what is queued.
  virtual void cancel() = 0;

  // The one-line notice of a connection lost while speaking, once; empty
  // when there is none.
  virtual std::string take_notice() = 0;
};
