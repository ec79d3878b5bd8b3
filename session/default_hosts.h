#pragma once
// The servers the client talks to unless the command line names others.
// The host names are placeholders under the reserved ".example" domain until
// the real ones are known; this is the one place to change them.

inline constexpr const char* kesl_default_game_host = "play.vellmoor.example";
inline constexpr int kesl_default_game_port = 3103;

inline constexpr const char* kesl_default_soundpack_host = "www.vellmoor.example";
inline constexpr int kesl_default_soundpack_port = 80;
