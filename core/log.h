#pragma once
// The debug log and library notifications.
//
// Everything the client wants to tell a developer goes to one log file through
// a writer that never allocates and guards itself against recursion, so that it
// can be called from any error path. On top of it sit the level-filtered
// formatted log, time-stamped lines and library notifications (text, failure
// flags, module code).
//
// Server text is never a format string: pass it through "%s".

#include <cstdint>

// Process-wide debug level (1 at start): 1 errors and most warnings, 2 traces,
// 3 verbose traces and info-only notifications.
int kesl_debug_level();
void kesl_set_debug_level(int level);

// Writes the text unconditionally ("(null)" for a null text). Returns success.
bool kesl_log_text(const char* text);
// Formats into a 10,240-byte buffer (longer output is cut) and writes it
// unconditionally; the caller tests the level.
bool kesl_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats and writes when the current debug level is at least `level`.
bool kesl_log_at(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "YYYYMMDDhhmmss: text\n", unconditionally.
void kesl_log_timestamped(const char* text);
// "YYYYMMDDhhmmss: word text\n", unconditionally.
void kesl_log_timestamped_pair(const char* word, const char* text);

// How an existing log file is taken: emptied (a new log) or continued.
enum class kesl_log_open_mode { truncate, append };

// The log file. Created with mode 0600; a symbolic link in its place is
// refused. By default an existing file is emptied, so no tail of an earlier,
// longer log is left behind; `append` continues a file already in use.
bool kesl_log_open(const char* file_name, kesl_log_open_mode mode = kesl_log_open_mode::truncate);
// The log on standard error (for tools whose standard output is taken).
bool kesl_log_open_standard_error();
bool kesl_log_close();
const char* kesl_log_current_name();  // nullptr when none
bool kesl_log_is_open();

// Library notification flags; each adds a suffix to the module name.
enum kesl_notify_flag : unsigned {
  KESL_HARDFAIL = 1,
  KESL_SOFTFAIL = 2,
  KESL_SANITY = 4,
  KESL_PERF = 8,
  KESL_FERR = 16,
  KESL_FWARN = 32,
  KESL_PERR = 64,
  KESL_PWARN = 128,
  KESL_INFO = 256,
  KESL_DEBUG = 512,
};

// Module codes the client reports under (the full table lives in log.cpp).
enum kesl_module : int {
  KESL_MOD_CORE = 100,
  KESL_MOD_SOCKET = 101,
  KESL_MOD_HTTP = 102,
  KESL_MOD_SSL = 104,
  KESL_MOD_XML = 105,
  KESL_MOD_THREADS = 106,
  KESL_MOD_OGGDEC = 107,
  KESL_MOD_BULK_ALLOCATE = 108,
  KESL_MOD_SIGSAFE_LOGFILE = 109,
  KESL_MOD_HTTP_DOWNLOAD = 110,
  KESL_MOD_UPDATER = 111,
  KESL_MOD_RPC_BASIC_FRAMER = 200,
  KESL_MOD_RPC_PROTO_FRAMER = 201,
  KESL_MOD_RPC_CHANNEL_BASE = 202,
  KESL_MOD_RPC_AUTH_CHANNEL = 203,
  KESL_MOD_RPC_CHANNEL_INTERFACE = 204,
  KESL_MOD_SERVER_MAIN = 300,
  KESL_MOD_SERVER_SOCKET = 301,
  KESL_MOD_SERVER_RPC_SOCKET = 306,
  KESL_MOD_CLIENT_LOGGER = 800,
  KESL_MOD_CLIENT_CONFIGDIR = 801,
  KESL_MOD_CLIENT_AUDIO_PLAYOUT = 802,
  KESL_MOD_CLIENT_OPENGL = 803,
  KESL_MOD_RSALIB = 900,
};

// Reports a library event. Prints "<module>.<flag suffixes> <text>\n" at level
// 1 (level 3 when the info flag is set; nothing for flags 0). Notifications of
// the bulk allocator are posted to the main loop instead.
void library_code_notify(const char* text, unsigned flags, int module);
// The same with the text formatted first (cut at 512 bytes). Outside text goes
// in as an argument of "%s", never as the format.
void library_code_notifyf(unsigned flags, int module, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The module name for a code ("kesl_unknown" for codes not in the table).
const char* kesl_module_name(int module);
