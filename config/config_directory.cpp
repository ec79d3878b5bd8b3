/*
 * Finds the per-user configuration directory from the environment, creates and checks it, and
 * keeps its absolute path in file-local state that the later calls read.
 * kesl_client_config_directory_from_environment only composes a path.
 * kesl_client_set_up_config_directory anchors that path, creates it with mode 0700 and records it
 * on success. kesl_client_cd_to_config_directory runs that set-up and then changes into the stored
 * path. The getter and the boot-name removal read the stored path, and
 * kesl_client_forget_config_directory clears it again.
 */
#include "config/config_directory.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/files.h"
#include "core/log.h"
#include "core/string_buffer.h"

namespace {

// Only a successful set-up sets these two, and kesl_client_forget_config_directory clears them
// together.
std::string stored_directory;
bool directory_is_set = false;

void notify(const std::string& text, unsigned flags) {
  library_code_notify(text.c_str(), flags, KESL_MOD_CLIENT_CONFIGDIR);
}

// An empty value counts as unset, so APPDATA= falls through to the next candidate.
const char* environment_value(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// An absolute path comes back unchanged, and so does a relative one when the working directory
// cannot be read. Example: cwd /home/u and path x/Vellmoor give /home/u/x/Vellmoor; a cwd ending
// in '/' gets no second slash.
std::string made_absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  string_buffer cwd;
  if (!kesl_get_current_directory(&cwd)) return path;
  std::string absolute = cwd.c_str();
  if (absolute.empty() || absolute.back() != '/') absolute += '/';
  return absolute + path;
}

// The loop stops at one character, so "/" alone survives.
std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

bool kesl_client_config_directory_from_environment(const char* base_name, std::string& path_out) {
  if (!base_name) return false;
  std::string path;
  if (const char* appdata = environment_value("APPDATA")) {
    path = std::string(appdata) + "/" + base_name;
  } else if (const char* profile = environment_value("USERPROFILE")) {
    notify("Warning in kesl_client_set_up_config_directory(), no %APPDATA% environment variable, attempting to use "
           "%USERPROFILE% instead.",
           KESL_SANITY);
    path = std::string(profile) + "/AppData/Roaming/" + base_name;
  } else if (const char* xdg = environment_value("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    path = std::string(xdg) + "/" + base_name;
  } else if (const char* home = environment_value("HOME")) {
    path = std::string(home) + "/.config/" + base_name;
  } else {
    notify("Error in kesl_client_set_up_config_directory(), no %APPDATA% or %USERPROFILE% environment variables, "
           "cannot continue.",
           KESL_SANITY);
    return false;
  }
  // Joining may have doubled a slash (APPDATA=/tmp/); keep one.
  std::string clean;
  // Any run of slashes collapses to one, e.g. /a///b becomes /a/b.
  for (char c : path) {
    if (c == '/' && !clean.empty() && clean.back() == '/') continue;
    clean += c;
  }
  // Trailing slashes are stripped last, so a base name ending in '/' leaves none in the result.
  path_out = without_trailing_slashes(clean);
  return true;
}

bool kesl_client_set_up_config_directory(const char* base_name) {
  if (!base_name) return false;
  // A second set-up is reported but not refused; if it succeeds, it replaces the stored path.
  if (directory_is_set) {
    notify("Error in kesl_client_set_up_config_directory(), attempt to change config directory path after initial "
           "configuration.",
           KESL_SANITY);
    notify("Old path '" + stored_directory + "', new base name '" + base_name + "'", KESL_INFO);
  }
  std::string path;
  if (!kesl_client_config_directory_from_environment(base_name, path)) return false;
  // Every other path is built from this one, also after the working directory
  // has moved into it, so a relative value is anchored here.
  path = made_absolute(path);

  string_buffer message;
  // A nonzero result means success; the message text is not used here.
  const bool ok = kesl_create_and_check_writeable_directory(path.c_str(), 0700, &message) != 0;
  notify("Checking config directory: " + path + (ok ? "" : " [FAIL]"), KESL_INFO);
  if (!ok) {
    notify(std::string("Warning in kesl_client_set_up_config_directory(), unable to create '") + base_name +
               "' directory?",
           KESL_FERR);
    return false;
  }
  // The path is stored only after the directory proved writable, so a failed later attempt keeps
  // the earlier path.
  stored_directory = path;
  directory_is_set = true;
  notify("kesl_client_set_up_config_directory() - got final config directory '" + path + "'", KESL_INFO);
  return true;
}

bool kesl_client_cd_to_config_directory(const char* base_name, string_buffer& reason_out) {
  if (!kesl_client_set_up_config_directory(base_name)) {
    reason_out.append("unable to get at system config directory");
    return false;
  }
  // errno is cleared first so that a stale value is not read as this call's error.
  errno = 0;
  if (kesl_change_directory(stored_directory.c_str())) return true;
  switch (errno) {
    case EACCES:
      notify("Error in kesl_client_cd_to_config_directory(), failed due to access permissions.", KESL_SANITY);
      break;
    case ENOTDIR:
      notify("Error in kesl_client_cd_to_config_directory(), target path is not a directory.", KESL_SANITY);
      break;
    case ENOENT:
      notify("Error in kesl_client_cd_to_config_directory(), target path does not exist.", KESL_SANITY);
      break;
    default:
      break;
  }
  // Every failure appends the same reason, whatever errno was; only the log line differs.
  reason_out.append("unable to access / cd to config working directory");
  return false;
}

const char* kesl_client_get_config_directory() { return directory_is_set ? stored_directory.c_str() : nullptr; }

bool kesl_client_delete_boot_name_file() {
  // Before set-up the bare name is used, so the file is looked for in the current working
  // directory.
  std::string path = directory_is_set ? stored_directory + "/bootname.txt" : std::string("bootname.txt");
  errno = 0;
  if (kesl_unlink(path.c_str())) return true;
  return errno == ENOENT;
}

void kesl_client_forget_config_directory() {
  stored_directory.clear();
  directory_is_set = false;
}
