#pragma once
// Character names come from the game server and become file names under
// char_configs/. A name is used as a file name only when it is one plain path
// component; anything else is treated like a name the file system refuses, so
// no name can reach or create a file outside that folder.

constexpr int kesl_config_name_max_bytes = 250;

// True for a non-null name of 0 to 250 bytes holding no "/", "\", control
// byte (below 32, or 127) and not equal to "." or "..". The empty name is
// allowed: it gives the file ".cfg" inside the folder.
bool kesl_config_name_is_plain_file_name(const char* name);
