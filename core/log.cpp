/*
 * Every output path ends in the process-wide log writer. Formatted text is rendered into a stack
 * buffer, time-stamped lines are built from several writes under the writer's own lock, and
 * notifications become one prefixed line filtered by the debug level. A thread-local flag keeps a
 * notification from starting another on the same thread. Bulk allocator notifications are copied
 * into an event that the main loop runs later. The open and close functions hold the writer's lock
 * and then log through functions that take it again, so that lock must admit the same thread
 * twice.
 */
#include "core/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>

#include "core/event_queue.h"
#include "core/log_writer.h"

namespace {

// Relaxed ordering suffices: the level is one independent value read as a filter, and no other
// data is published with it.
std::atomic<int> debug_level{1};

// One notification per thread at a time: a notification raised while printing
// another (the writer reporting its own failure, say) is only recorded.
thread_local bool notify_in_progress = false;

constexpr int format_buffer_size = 10240;
constexpr int prefix_buffer_size = 6000;

struct module_entry {
  int code;
  const char* name;
};

// Grouped by hundreds: core facilities, RPC layers, server main loop and
// sockets, server-side modules the client never reports under, client
// modules, the RSA library and tools.
constexpr module_entry module_table[] = {
    {100, "kesl_core"},
    {101, "kesl_socket"},
    {102, "kesl_http"},
    {103, "kesl_dns"},
    {104, "kesl_ssl"},
    {105, "kesl_xml"},
    {106, "kesl_threads"},
    {107, "kesl_oggdec"},
    {108, "kesl_bulk_allocate"},
    {109, "kesl_sigsafe_logfile"},
    {110, "kesl_http_download"},
    {111, "kesl_updater"},
    {112, "kesl_zlib"},
    {113, "kesl_base64"},
    {114, "kesl_sha256"},
    {115, "kesl_random"},
    {116, "kesl_timer"},
    {200, "kesl_rpc_basic_framer"},
    {201, "kesl_rpc_proto_framer"},
    {202, "kesl_rpc_channel_base"},
    {203, "kesl_rpc_auth_channel"},
    {204, "kesl_rpc_channel_interface"},
    {300, "kesl_server_main"},
    {301, "kesl_server_socket"},
    {302, "kesl_server_listener"},
    {303, "kesl_server_login"},
    {304, "kesl_server_account"},
    {305, "kesl_server_session"},
    {306, "kesl_server_rpc_socket"},
    {307, "kesl_server_shutdown"},
    {400, "kesl_world"},
    {401, "kesl_world_rooms"},
    {402, "kesl_world_objects"},
    {403, "kesl_world_mobiles"},
    {404, "kesl_world_combat"},
    {405, "kesl_world_scripts"},
    {500, "kesl_database"},
    {501, "kesl_database_query"},
    {502, "kesl_database_cache"},
    {503, "kesl_database_backup"},
    {600, "kesl_chat"},
    {601, "kesl_chat_channels"},
    {602, "kesl_mail"},
    {603, "kesl_news"},
    {700, "kesl_admin"},
    {701, "kesl_admin_console"},
    {702, "kesl_stats"},
    {703, "kesl_audit"},
    {800, "kesl_client_logger"},
    {801, "kesl_client_configdir"},
    {802, "kesl_client_audio_playout"},
    {803, "kesl_client_opengl"},
    {900, "kesl_rsalib"},
    {1000, "kesl_tools"},
    {1001, "kesl_tools_mapper"},
    {1002, "kesl_tools_packer"},
    {1003, "kesl_tools_keygen"},
};
// Fails the build if an entry is added or removed without updating the expected count.
static_assert(sizeof module_table / sizeof module_table[0] == 57);

// Index i is the suffix for bit i of the flags, in the order of kesl_notify_flag: flags 2 | 256
// give ".softfail.info".
constexpr const char* flag_suffixes[] = {".hardfail", ".softfail", ".sanity", ".perf", ".ferr",
                                         ".fwarn",    ".perr",     ".pwarn",  ".info", ".debug"};

bool log_formatted(const char* format, va_list args) {
  char buffer[format_buffer_size];
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  // A negative count only marks a formatting error; output longer than the buffer is cut and still
  // written.
  if (n < 0) return false;
  return kesl_signal_safe_logfile::instance().write(buffer);
}

// Copies until the text ends or only one byte is left for the terminator, so the prefix is cut
// rather than overrun.
void append_text(char* buffer, int size, int* length, const char* text) {
  while (*text && *length < size - 1) buffer[(*length)++] = *text++;
  buffer[*length] = 0;
}

// Prints a notification as "<module><suffixes> <text>\n" when the level allows.
void print_notification(const char* text, unsigned flags, int module) {
  if (flags == 0) return;
  // Info notifications need level 3 and all others level 1: at level 2 a KESL_SOFTFAIL | KESL_INFO
  // notification is dropped, while a plain KESL_SOFTFAIL one prints.
  int needed = (flags & KESL_INFO) ? 3 : 1;
  if (kesl_debug_level() < needed) return;
  char prefix[prefix_buffer_size];
  int length = 0;
  prefix[0] = 0;
  append_text(prefix, sizeof prefix, &length, kesl_module_name(module));
  for (unsigned bit = 0; bit < sizeof flag_suffixes / sizeof flag_suffixes[0]; ++bit) {
    if (flags & (1u << bit)) append_text(prefix, sizeof prefix, &length, flag_suffixes[bit]);
  }
  kesl_log("%s %s\n", prefix, text ? text : "(null)");
}

// A notification of the bulk allocator, printed later by the main loop so that
// nothing is written while the allocator may be in trouble.
class kesl_event_c1_i1_i2 : public kesl_event_base {
 public:
  kesl_event_c1_i1_i2(char* text, unsigned flags, int module)
      : text_(text), flags_(flags), module_(module) {}
  // The event owns the copied text and frees it with delete[], matching how
  // post_allocator_notification allocated it.
  ~kesl_event_c1_i1_i2() override { delete[] text_; }
  void run() override {
    // Marks the print as a notification so that one raised while printing is only recorded, then
    // restores the earlier state.
    bool was = notify_in_progress;
    notify_in_progress = true;
    print_notification(text_, flags_, module_);
    notify_in_progress = was;
  }

 private:
  char* text_;
  unsigned flags_;
  int module_;
};

// The text is copied because the caller's buffer need not outlive the call; if either allocation
// fails, the notification is dropped without a word.
void post_allocator_notification(const char* text, unsigned flags, int module) {
  if (!text) text = "(null)";
  std::size_t length = std::strlen(text);
  char* copy = new (std::nothrow) char[length + 1];
  if (!copy) return;
  std::memcpy(copy, text, length + 1);
  auto* event = new (std::nothrow) kesl_event_c1_i1_i2(copy, flags, module);
  if (!event) {
    delete[] copy;
    return;
  }
  kesl_post_event(event, 0);
}

}  // namespace

int kesl_debug_level() { return debug_level.load(std::memory_order_relaxed); }

void kesl_set_debug_level(int level) { debug_level.store(level, std::memory_order_relaxed); }

bool kesl_log_text(const char* text) {
  return kesl_signal_safe_logfile::instance().write(text ? text : "(null)");
}

bool kesl_log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  bool ok = log_formatted(format, args);
  va_end(args);
  return ok;
}

bool kesl_log_at(int level, const char* format, ...) {
  // Returns false both when the level filters the message out and when writing fails.
  if (kesl_debug_level() < level) return false;
  va_list args;
  va_start(args, format);
  bool ok = log_formatted(format, args);
  va_end(args);
  return ok;
}

namespace {

void write_time_stamp(kesl_signal_safe_logfile& writer) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's struct rather than a shared one, so concurrent stamps do not
  // clash.
  localtime_r(&now, &local);
  char stamp[64];
  // Fourteen zero-padded digits from year to second, with no separators.
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  writer.write(stamp);
}

}  // namespace

void kesl_log_timestamped(const char* text) {
  auto& writer = kesl_signal_safe_logfile::instance();
  // Held across the four writes so that another thread's text cannot land
  // inside the line.
  std::lock_guard<kesl_signal_safe_logfile> hold(writer);
  write_time_stamp(writer);
  writer.write(": ");
  writer.write(text ? text : "(null)");
  writer.write("\n");
}

void kesl_log_timestamped_pair(const char* word, const char* text) {
  auto& writer = kesl_signal_safe_logfile::instance();
  std::lock_guard<kesl_signal_safe_logfile> hold(writer);
  write_time_stamp(writer);
  writer.write(": ");
  writer.write(word ? word : "(null)");
  writer.write(" ");
  writer.write(text ? text : "(null)");
  writer.write("\n");
}

bool kesl_log_open(const char* file_name, kesl_log_open_mode mode) {
  auto& writer = kesl_signal_safe_logfile::instance();
  std::lock_guard<kesl_signal_safe_logfile> hold(writer);
  // The opening line is written while the lock is still held, so no other thread's text comes
  // before it.
  if (!writer.open(file_name, mode)) return false;
  kesl_log_timestamped("Opening logfile.");
  return true;
}

bool kesl_log_open_standard_error() {
  auto& writer = kesl_signal_safe_logfile::instance();
  std::lock_guard<kesl_signal_safe_logfile> hold(writer);
  if (!writer.open_standard_error()) return false;
  kesl_log_timestamped("Opening logfile.");
  return true;
}

bool kesl_log_close() {
  auto& writer = kesl_signal_safe_logfile::instance();
  std::lock_guard<kesl_signal_safe_logfile> hold(writer);
  // The closing line goes out before the file is closed, so it lands in the log being closed.
  kesl_log_timestamped("Closing logfile.");
  return writer.close();
}

const char* kesl_log_current_name() {
  const char* name = kesl_signal_safe_logfile::instance().current_name();
  // An empty name from the writer is reported as no log at all.
  return name[0] ? name : nullptr;
}

bool kesl_log_is_open() { return kesl_signal_safe_logfile::instance().is_open(); }

const char* kesl_module_name(int module) {
  // A linear search over the 57 entries; codes need not be contiguous.
  for (const auto& entry : module_table) {
    if (entry.code == module) return entry.name;
  }
  return "kesl_unknown";
}

void library_code_notify(const char* text, unsigned flags, int module) {
  // notify_in_progress is thread-local, so only a nested notification on this same thread takes
  // this path; its text is logged with a time stamp instead of printed.
  if (notify_in_progress) {
    auto& writer = kesl_signal_safe_logfile::instance();
    std::lock_guard<kesl_signal_safe_logfile> hold(writer);
    kesl_log_timestamped("Warning in library_code_notify(), reentry lock violated.  String was:  ");
    kesl_log_timestamped(text);
    return;
  }
  notify_in_progress = true;
  if (module == KESL_MOD_BULK_ALLOCATE) {
    // Failure flags are also written at once, because the posted print happens only when the main
    // loop runs the event.
    if (flags & (KESL_HARDFAIL | KESL_SOFTFAIL | KESL_SANITY)) {
      auto& writer = kesl_signal_safe_logfile::instance();
      std::lock_guard<kesl_signal_safe_logfile> hold(writer);
      kesl_log_timestamped_pair("bulk_alloc", text);
      kesl_log_timestamped("library_code_notify - Error in bulk allocator, system is probably going down.");
    }
    post_allocator_notification(text, flags, module);
  } else {
    print_notification(text, flags, module);
  }
  notify_in_progress = false;
}

void library_code_notifyf(unsigned flags, int module, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // Output past 511 characters is cut; the buffer is always terminated.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  library_code_notify(text, flags, module);
}
