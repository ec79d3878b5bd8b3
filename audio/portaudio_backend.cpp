/*
 * Connects the mixer to the PortAudio library. A stream opened here gives 16-bit output only and
 * fills each buffer from kesl_audio_mix. The other calls pass their codes and values straight
 * through to PortAudio.
 */
#include <portaudio.h>

#include "audio/audio_backend.h"
#include "audio/audio_mixer.h"

namespace {

int output_callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                    PaStreamCallbackFlags, void*) {
  // paComplete ends the stream after this buffer, so any result other than keep_going stops the
  // output.
  return kesl_audio_mix(static_cast<int16_t*>(output), frames) == kesl_audio_mix_result::keep_going ? paContinue
                                                                                                      : paComplete;
}

class portaudio_backend : public kesl_audio_backend {
 public:
  int initialize() override { return Pa_Initialize(); }
  int default_output_device() override {
    const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    // The library's no-device value is mapped to -1 for callers.
    return device == paNoDevice ? -1 : device;
  }
  bool default_low_output_latency(int device, double& latency) override {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    if (!info) return false;
    latency = info->defaultLowOutputLatency;
    return true;
  }
  int open_stream(const stream_parameters& p, void*& stream) override {
    PaStreamParameters output{};
    output.device = p.device;
    output.channelCount = p.channels;
    output.sampleFormat = paInt16;
    output.suggestedLatency = p.suggested_latency;
    output.hostApiSpecificStreamInfo = nullptr;
    PaStreamFlags flags = paNoFlag;
    if (p.clipping_off) flags |= paClipOff;
    if (p.dithering_off) flags |= paDitherOff;
    PaStream* opened = nullptr;
    // There are no input parameters and the user data is null: the callback needs only the mixer.
    const PaError error =
        Pa_OpenStream(&opened, nullptr, &output, p.sample_rate, p.frames_per_buffer, flags, output_callback, nullptr);
    // The out parameter is written only on success.
    if (error == paNoError) stream = opened;
    return error;
  }
  int start_stream(void* stream) override { return Pa_StartStream(stream); }
  int stop_stream(void* stream) override { return Pa_StopStream(stream); }
  int close_stream(void* stream) override { return Pa_CloseStream(stream); }
  const char* error_text(int code) override { return Pa_GetErrorText(code); }
};

}  // namespace

kesl_audio_backend& kesl_portaudio_backend() {
  // One instance for the whole process, built on the first call.
  static portaudio_backend backend;
  return backend;
}
