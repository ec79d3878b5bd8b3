#pragma once
// The per-user configuration directory: everything the client writes lives
// under it. Start-up finds it, creates it (mode 0700), proves it writable and
// makes it the working directory before anything else runs.
//
// Where it is, first that applies (the base name is "Vellmoor" for the client):
//   $APPDATA/<base>
//   $USERPROFILE/AppData/Roaming/<base>
//   $XDG_CONFIG_HOME/<base>       (only when that value is an absolute path)
//   $HOME/.config/<base>
// Empty variables count as unset. A relative result is taken relative to the
// current directory and stored as an absolute path, so that the stored path
// stays right after the working directory changes.

#include <string>

class string_buffer;

// Composes the directory path from the environment (as given, possibly
// relative) without touching the file system. Returns false (and reports)
// when no variable applies.
bool kesl_client_config_directory_from_environment(const char* base_name, std::string& path_out);

// Computes, creates and checks the directory and stores its path.
bool kesl_client_set_up_config_directory(const char* base_name);

// The set-up, then a change of the working directory to it. On failure a short
// reason is appended to `reason_out`.
bool kesl_client_cd_to_config_directory(const char* base_name, string_buffer& reason_out);

// The stored path (forward slashes, no trailing slash), or nullptr before a
// successful set-up.
const char* kesl_client_get_config_directory();

// Start-up removes "bootname.txt" from the configuration directory; a missing
// file is no error. Returns false only when a file was there and stayed.
bool kesl_client_delete_boot_name_file();

// Test seam: forgets the stored path, as at process start.
void kesl_client_forget_config_directory();
