#pragma once
// The one output stream: 44,100 frames per second, two channels, signed 16-bit
// samples, 1,024 frames per buffer at the device's default low latency.

// Opens and starts the stream; false (after logging why) when it cannot, with
// every audio object destroyed.
bool start_portaudio();
// Stops and closes the stream, and destroys every audio object.
void stop_portaudio();
// Whether the output is enabled (open and running, or starting).
bool audio_output_running();
