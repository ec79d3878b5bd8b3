#pragma once
// The servers the client talks to unless the command line names others.
// The host names are placeholders under the reserved ".example" domain until
// the real ones are known; this is the one place to change them.

inline constexpr const char* kesl_default_game_host = "play.vellmoor.example";
inline constexpr int kesl_default_game_port = 3103;

inline constexpr const char* kesl_default_soundpack_host = "www.vellmoor.example";
inline constexpr int kesl_default_soundpack_port = 80;

// The game's web pages opened from the menus: the web site's main host
// serves the port 80 pages, the game's own domain the port 8080 ones.
inline constexpr const char* kesl_default_web_site_host = "www.vellmoor.example";
inline constexpr const char* kesl_default_game_domain_host = "vellmoor.example";
