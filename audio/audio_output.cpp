/*
 * Brings the single output stream up and down through the selected backend, keeping the mixer's
 * three flags in step with it. start_portaudio clears leftover objects, sets running and enabled,
 * opens and starts the stream, then waits for the first callback to clear starting. stop_portaudio
 * clears enabled, stops and closes the stream, clears running and releases every object. Failures
 * go to the library log with the driver's error text.
 */
#include "audio/audio_output.h"

#include <chrono>
#include <thread>

#include "audio/audio_backend.h"
#include "audio/audio_mixer.h"
#include "core/log.h"

namespace {

constexpr unsigned long frames_per_buffer = 1024;

// Null means PortAudio; it is set through kesl_audio_use_backend.
kesl_audio_backend* current_backend = nullptr;
void* stream = nullptr;  // touched by the main thread only

kesl_audio_backend& backend() { return current_backend ? *current_backend : kesl_portaudio_backend(); }

// A nonzero code is logged as a sanity error with the driver's text. Code 0 marks a failure with
// no driver code and is logged as a soft failure.
void driver_report(const char* function, const char* text, int code) {
  if (code != 0)
    library_code_notifyf(KESL_SANITY, KESL_MOD_CLIENT_AUDIO_PLAYOUT, "Error in %s(), '%s' - err code %d '%s'.", function,
                         text, code, backend().error_text(code));
  else
    library_code_notifyf(KESL_SOFTFAIL, KESL_MOD_CLIENT_AUDIO_PLAYOUT, "Warning in %s() - %s.", function, text);
}

void start_report(const char* text, int code) { driver_report("kesl_portaudio_driver_start", text, code); }
void stop_report(const char* text, int code) { driver_report("kesl_portaudio_driver_stop", text, code); }

// Opens and starts the stream; the failure, if any, is already reported.
bool open_and_start() {
  // Steps run in order: initialize, pick the device, ask its latency, open, start. Each failure
  // returns at once, leaving a stream that opened but did not start in `stream` for the caller to
  // close.
  kesl_audio_backend& driver = backend();
  if (int error = driver.initialize()) {
    start_report("unable to initialize", error);
    return false;
  }
  kesl_audio_backend::stream_parameters parameters;
  parameters.device = driver.default_output_device();
  if (parameters.device < 0) {
    start_report("no device available", 0);
    return false;
  }
  library_code_notifyf(KESL_INFO, KESL_MOD_CLIENT_AUDIO_PLAYOUT,
                       "kesl_portaudio_driver_start() - got audio device index %d.", parameters.device);
  if (!driver.default_low_output_latency(parameters.device, parameters.suggested_latency)) {
    start_report("bad device index", 0);
    return false;
  }
  parameters.frames_per_buffer = frames_per_buffer;
  library_code_notifyf(KESL_INFO, KESL_MOD_CLIENT_AUDIO_PLAYOUT,
                       "Requested output latency = %.4f seconds, %d frames per buffer.", parameters.suggested_latency,
                       static_cast<int>(frames_per_buffer));
  // `stream` is written through the reference. It is reset to null on failure, so the caller does
  // not close a stream that never opened.
  if (int error = driver.open_stream(parameters, stream)) {
    stream = nullptr;
    start_report("unable to open stream", error);
    return false;
  }
  // Set before starting, so the first callback, which clears it, cannot come and go unseen.
  kesl_audio_set_starting(true);
  if (int error = driver.start_stream(stream)) {
    start_report("unable to start stream", error);
    kesl_audio_set_starting(false);
    return false;
  }
  return true;
}

}  // namespace

// Only swaps the pointer. backend() looks it up again on each call, so the swap takes effect at
// the next start or stop.
kesl_audio_backend* kesl_audio_use_backend(kesl_audio_backend* replacement) {
  kesl_audio_backend* previous = current_backend;
  current_backend = replacement;
  return previous;
}

bool start_portaudio() {
  if (kesl_audio_enabled()) {
    library_code_notify("Error in start_portaudio(), audio already enabled.", KESL_SANITY,
                        KESL_MOD_CLIENT_AUDIO_PLAYOUT);
    return false;
  }
  collect_finished_audio_objects();  // running is clear: destroys what an earlier stream left
  // Both flags are set before the stream opens. enabled keeps the first callback from returning
  // complete, and running makes collect calls from now on leave the audio thread's lists alone.
  kesl_audio_set_running(true);
  kesl_audio_set_enabled(true);

  if (!open_and_start()) {
    kesl_audio_set_enabled(false);
    // A stream that opened but did not start is still closed, not leaked.
    if (stream) backend().close_stream(stream);
    stream = nullptr;
    kesl_audio_set_running(false);
    // running is clear again, so this releases every object registered meanwhile.
    collect_finished_audio_objects();
    return false;
  }

  // Polls every 100 ms for up to 1,000 ms, ten sleeps at most, for the first callback to clear
  // starting.
  for (int waited = 0; kesl_audio_starting() && waited < 1000; waited += 100)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (kesl_audio_starting()) {
    library_code_notify("Error in start_portaudio(), interrupt handler did not start?  Continuing anyway.",
                        KESL_SANITY, KESL_MOD_CLIENT_AUDIO_PLAYOUT);
    kesl_audio_set_starting(false);
  }
  return true;
}

void stop_portaudio() {
  if (!kesl_audio_enabled())
    library_code_notify("stop_portaudio() called, but audio not enabled.  Retrying stop.", KESL_INFO,
                        KESL_MOD_CLIENT_AUDIO_PLAYOUT);
  // Cleared first so the next callback returns complete and the stream winds down.
  kesl_audio_set_enabled(false);
  // When closing fails, stream keeps its handle, so a later stop_portaudio tries again.
  if (stream) {
    if (int error = backend().stop_stream(stream)) stop_report("unable to stop stream", error);
    // Closed even when the stop failed: closing aborts a stream that is still running.
    if (int error = backend().close_stream(stream))
      stop_report("unable to close stream", error);
    else
      stream = nullptr;
  }
  // Cleared only after the stream is closed, so the collect that follows may empty the active list
  // without racing the callback.
  kesl_audio_set_running(false);
  collect_finished_audio_objects();
}

bool audio_output_running() { return kesl_audio_enabled(); }
