/*
 * Gives each speech priority its lowercase name and defines the two notice lines shown when the
 * speech service is unreachable or lost.
 */
#include "speech/speech_port.h"

const char* kesl_speech_priority_name(kesl_speech_priority priority) {
  switch (priority) {
    case kesl_speech_priority::important:
      return "important";
    case kesl_speech_priority::message:
      return "message";
    case kesl_speech_priority::text:
      return "text";
    case kesl_speech_priority::notification:
      return "notification";
    case kesl_speech_priority::progress:
      return "progress";
  }
  // Reached only for a value outside the five enumerators.
  return "text";
}

const char* const kesl_speech_unreachable_notice =
    "Speech is off: the speech service could not be reached. Switch speech on again to retry.";
const char* const kesl_speech_lost_notice =
    "Speech is off: the connection to the speech service was lost. Switch speech on again to retry.";
