#pragma once
// The player's switches for speech: "//speech on|off", "//reader on|off"
// (without a word each toggles) and the speech key. They change the
// character's settings, which the speaking parts follow, and say in the main
// display what the switch is now.

#include "app/client_commands.h"
#include "app/command_ports.h"

class TesselConfig;

enum class kesl_speech_switch { speech, reader };

void kesl_speech_switch_command(const kesl_command_ports& ports, TesselConfig& config, const kesl_command_words& words,
                                kesl_speech_switch which);
void kesl_toggle_speech(const kesl_command_ports& ports, TesselConfig& config);
