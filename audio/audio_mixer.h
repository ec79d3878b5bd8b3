#pragma once
// The process-wide mixer. Any thread hands objects in through the pending
// list; the audio thread moves them to its active list, sums one frame of each
// per output frame and parks finished ones on the done list; the main thread
// releases them from there. The audio thread therefore never frees memory.
//
// Lock order: the mixer mutex first, then the pending or the done mutex; those
// two are never held together.

#include <cstdint>

class kesl_audio_object;

enum class kesl_audio_mix_result { keep_going, complete };

// The body of the output callback: fills all `frames` stereo frames of `out`
// (left first) on every path, with silence unless mixing. `complete` tells the
// stream to end (the output is no longer enabled).
kesl_audio_mix_result kesl_audio_mix(int16_t* out, unsigned long frames);

// Hands an object to the mixer (any thread). While the output runs, finished
// objects are collected first.
void register_audio_object(kesl_audio_object* object);

// Main thread, once a second: releases finished objects. While the output is
// stopped it releases every object the mixer holds, whatever its state.
void collect_finished_audio_objects();

// The flags the output stream and the callback share.
bool kesl_audio_enabled();
bool kesl_audio_running();
bool kesl_audio_starting();
void kesl_audio_set_enabled(bool on);
void kesl_audio_set_running(bool on);
void kesl_audio_set_starting(bool on);
