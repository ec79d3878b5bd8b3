/*
 * Records requests instead of speaking: start succeeds only while reachable, speak logs each
 * utterance while running, and a drop asked for earlier makes the next speak fail, stop the port
 * and leave a notice that take_notice hands out once.
 */
#include "speech/recording_speech_port.h"

bool kesl_recording_speech_port::start(std::string* notice) {
  if (running_) return true;
  if (!reachable_) {
    if (notice) *notice = kesl_speech_unreachable_notice;
    return false;
  }
  running_ = true;
  return true;
}

bool kesl_recording_speech_port::speak(std::string_view text, kesl_speech_priority priority) {
  if (!running_) return false;
  if (drop_next_) {
    drop_next_ = false;
    // The dropped utterance is not recorded, and later speaks fail until a successful start.
    running_ = false;
    notice_ = kesl_speech_lost_notice;
    return false;
  }
  log_.push_back(std::string("say ") + kesl_speech_priority_name(priority) + " " + std::string(text));
  spoken_.push_back({std::string(text), priority});
  return true;
}

void kesl_recording_speech_port::cancel() {
  if (!running_) return;
  ++cancels_;
  log_.push_back("cancel");
}

std::string kesl_recording_speech_port::take_notice() {
  std::string notice;
  notice.swap(notice_);
  return notice;
}

std::vector<std::string> kesl_recording_speech_port::spoken_texts() const {
  std::vector<std::string> texts;
  for (const utterance& u : spoken_) texts.push_back(u.text);
  return texts;
}
