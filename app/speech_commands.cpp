/*
 * Carries out the player's speech and reader switches. kesl_speech_switch_command trims the end of
 * the argument and chooses a toggle, on, off or a usage line. set writes the value into the
 * configuration, tells the reading port only when speech changes, and confirms the new state in
 * the main display through show.
 */
#include "app/speech_commands.h"

#include <string>

#include "app/text_screens.h"
#include "config/tessel_config.h"

namespace {

// Resets the colours before writing, puts the text on its own line, and refreshes so the
// confirmation appears at once.
void show(const kesl_command_ports& ports, const char* text) {
  kesl_reset_colors(*ports.display);
  ports.display->display_text("\n");
  ports.display->display_text(text);
  ports.display->display_text("\n");
  ports.display->refresh();
}

void set(const kesl_command_ports& ports, TesselConfig& config, kesl_speech_switch which, bool on) {
  if (which == kesl_speech_switch::speech) {
    config.set_speech_output(on ? 1 : 0);
    // Only the speech switch notifies the reading port; reader mode changes only the
    // configuration.
    ports.reading->speech_switched(on);
    show(ports, on ? "Speech output on." : "Speech output off.");
  } else {
    config.set_reader_mode(on ? 1 : 0);
    show(ports, on ? "Reader mode on." : "Reader mode off.");
  }
}

}  // namespace

void kesl_speech_switch_command(const kesl_command_ports& ports, TesselConfig& config, const kesl_command_words& words,
                                kesl_speech_switch which) {
  // The current value is read before any change, because an empty argument inverts it.
  const bool is_on = (which == kesl_speech_switch::speech ? config.get_speech_output() : config.get_reader_mode()) != 0;
  std::string word = words.argument;
  // Only the end is trimmed, dropping spaces, tabs, CR and LF, so a word typed with a trailing
  // line end still matches; leading whitespace stays in the word.
  while (!word.empty() && (word.back() == ' ' || word.back() == '\t' || word.back() == '\r' || word.back() == '\n'))
    word.pop_back();
  if (word.empty())
    set(ports, config, which, !is_on);
  else if (kesl_command_equals(word, "on"))
    set(ports, config, which, true);
  else if (kesl_command_equals(word, "off"))
    set(ports, config, which, false);
  else
    show(ports, which == kesl_speech_switch::speech ? "Usage: //speech on|off" : "Usage: //reader on|off");
}

// The speech key toggles, just as "//speech" does with no word.
void kesl_toggle_speech(const kesl_command_ports& ports, TesselConfig& config) {
  set(ports, config, kesl_speech_switch::speech, config.get_speech_output() == 0);
}
