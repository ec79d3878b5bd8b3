#pragma once
// A speech port that speaks nothing and records what it was asked, for tests
// of the parts that speak. It can be told to be unreachable, or to lose its
// connection at the next utterance, like the real service.

#include <string>
#include <vector>

#include "speech/speech_port.h"

class kesl_recording_speech_port : public kesl_speech_port {
 public:
  struct utterance {
    std::string text;
    kesl_speech_priority priority;
    bool operator==(const utterance&) const = default;
  };

  bool start(std::string* notice = nullptr) override;
  void stop() override { running_ = false; }
  bool running() const override { return running_; }
  bool speak(std::string_view text, kesl_speech_priority priority) override;
  void cancel() override;
  std::string take_notice() override;

  // "say <priority> <text>" and "cancel", in order.
  const std::vector<std::string>& log() const { return log_; }
  // Every text spoken so far, in order.
  std::vector<std::string> spoken_texts() const;
  const std::vector<utterance>& spoken() const { return spoken_; }
  int cancels() const { return cancels_; }
  void clear() {
    log_.clear();
    spoken_.clear();
    cancels_ = 0;
  }

  void set_reachable(bool on) { reachable_ = on; }
  void drop_at_next_speak() { drop_next_ = true; }

 private:
  bool running_ = false;
  bool reachable_ = true;
  bool drop_next_ = false;
  int cancels_ = 0;
  std::string notice_;
  std::vector<std::string> log_;
  std::vector<utterance> spoken_;
};
