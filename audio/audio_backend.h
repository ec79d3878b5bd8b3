#pragma once
// The audio device behind the mixer. The real one is PortAudio; tests put a
// fake in its place and pump kesl_audio_mix themselves. Every operation
// returns 0 or the driver's (negative) error code.

class kesl_audio_backend {
 public:
  struct stream_parameters {
    int device = -1;
    int channels = 2;
    double sample_rate = 44100.0;
    unsigned long frames_per_buffer = 1024;
    double suggested_latency = 0.0;
    bool clipping_off = true;
    bool dithering_off = true;
  };

  virtual ~kesl_audio_backend() = default;
  virtual int initialize() = 0;
  // The default output device, or a negative value when there is none.
  virtual int default_output_device() = 0;
  // False when the device has no information.
  virtual bool default_low_output_latency(int device, double& latency) = 0;
  // Opens an output-only stream of 16-bit samples whose callback runs kesl_audio_mix.
  virtual int open_stream(const stream_parameters& parameters, void*& stream) = 0;
  virtual int start_stream(void* stream) = 0;
  virtual int stop_stream(void* stream) = 0;
  virtual int close_stream(void* stream) = 0;
  virtual const char* error_text(int code) = 0;
};

// The PortAudio backend (process-wide).
kesl_audio_backend& kesl_portaudio_backend();

// Replaces the backend used by start_portaudio and stop_portaudio; null puts
// PortAudio back. Returns the previous one. Not for use while a stream runs.
kesl_audio_backend* kesl_audio_use_backend(kesl_audio_backend* backend);
