#pragma once
// Colour codes of the demo world's text. The client reads one parameter per
// escape sequence (a ";" ends the sequence), so every colour is sent as a
// flags code followed by a colour code: "ESC[1m ESC[36m" rather than
// "ESC[1;36m". Macros, so that they join the world's texts as literals.

#define DEMO_RESET "\x1b[0m"
#define DEMO_RED "\x1b[0m\x1b[31m"
#define DEMO_GREEN "\x1b[0m\x1b[32m"
#define DEMO_BROWN "\x1b[0m\x1b[33m"
#define DEMO_BLUE "\x1b[0m\x1b[34m"
#define DEMO_PURPLE "\x1b[0m\x1b[35m"
#define DEMO_CYAN "\x1b[0m\x1b[36m"
#define DEMO_GREY "\x1b[0m\x1b[37m"
#define DEMO_BRIGHT_RED "\x1b[1m\x1b[31m"
#define DEMO_BRIGHT_GREEN "\x1b[1m\x1b[32m"
#define DEMO_YELLOW "\x1b[1m\x1b[33m"
#define DEMO_BRIGHT_BLUE "\x1b[1m\x1b[34m"
#define DEMO_MAGENTA "\x1b[1m\x1b[35m"
#define DEMO_BRIGHT_CYAN "\x1b[1m\x1b[36m"
#define DEMO_WHITE "\x1b[1m\x1b[37m"
