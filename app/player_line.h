#pragma once
// Lines of the client's own that arrive on their own schedule (the sound
// pack updater's), not as the answer to something the player typed.

#include <string>

class kesl_main_display_port;

// One line in normal colours at the end of the main display; a view
// scrolled back stays where it is. A prompt the server left waiting (text
// after the last line feed) keeps its line: this one starts on the next.
void kesl_show_player_line(kesl_main_display_port& display, const std::string& text);
