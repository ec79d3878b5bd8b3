#pragma once
// One update pass of a directory against a server's manifest: fetch the
// manifest, compare it with the local record of what was fetched before,
// download what is new or changed (apart from excluded names), and keep the
// local record current.
//
// Names come from the server, so each one is confined to the destination
// (core/relative_name.h) and may never name the updater's own files. A file
// replaces the one on disk only when it arrived whole and exactly as large as
// its entry says, by a rename over the old file, so readers see the old file
// or the new one and never a part of either.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "updater/file_manifest.h"
#include "updater/remote_manifest.h"

// Counts of one pass, for progress reports and the caller.
struct kesl_update_counts {
  int remote_records = 0;
  int skipped = 0;
  int to_update = 0;
  int updated = 0;
  int failed_downloads = 0;
  int other_failures = 0;
  int64_t bytes_total = 0;        // of the files to update
  int64_t bytes_processed = 0;    // of the files done so far
  int64_t bytes_in_progress = 0;  // of the file being fetched
  int64_t bytes_updated = 0;
};

// Whether a manifest name may become a file below the pack folder: a plain
// relative name (one leading "/" is read as relative) that is not one of the
// updater's own files. `relative` gets the name without that "/".
bool kesl_soundpack_name_is_safe(const std::string& name, std::string* relative);

class kesl_filesystem_updater {
 public:
  enum result_code {
    result_done = 0,
    result_no_temporary_file = 1,
    result_no_destination = 2,
    result_no_manifest_name = 3,
    result_remote_manifest_failed = 4,
    result_not_writable = 5,
    result_manifest_not_saved = 6,
  };
  enum class stage { starting, file_done, finished };

  using message_fn = std::function<void(const char* text)>;
  using stage_fn = std::function<void(stage what, const kesl_update_counts& counts)>;
  using overall_progress_fn = std::function<void(int64_t processed, int64_t total)>;

  // Settings.
  bool verbose = false;
  kesl_fetch_options fetch;
  std::function<int64_t()> now_seconds;  // default: the wall clock
  message_fn on_message;                 // default: the debug log at level 3
  stage_fn on_stage;
  overall_progress_fn on_overall_progress;

  kesl_filesystem_updater();

  // The local manifest: a missing or bad file fails (and leaves it empty).
  // Entries whose file is not a regular file of the recorded size are dropped.
  bool load_local_manifest(const char* path, const char* destination);
  bool load_exclude_list(const char* path);

  int update(const char* host, const char* remote_root, const char* manifest_name, const char* destination,
             const char* temporary_file);

  const kesl_update_counts& counts() const { return counts_; }
  const mzu_file_manifest& local_manifest() const { return manifest_; }

 private:
  void post(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int download_loop(const std::vector<const mzu_file_manifest_entry*>& wanted, const char* host,
                    const char* remote_root, const char* destination, const char* temporary_file);
  bool update_one(const mzu_file_manifest_entry& entry, const char* host, const char* remote_root,
                  const char* destination, const char* temporary_file);
  bool save_check();
  void report_overall();

  mzu_file_manifest manifest_;
  mzu_exclude_list excluded_;
  kesl_update_counts counts_;
  bool dirty_ = false;
  int64_t last_save_ = 0;
};

struct kesl_pass_paths {
  std::string host;
  std::string remote_root;
  std::string manifest_name;
  std::string destination;
  std::string local_manifest;
  std::string exclude_list;
  std::string temporary_file;
};

// A whole pass with the usual logging: true when it succeeded. `setup` may
// adjust the updater (callbacks, fetch options) before it runs.
bool kesl_run_update_pass(const kesl_pass_paths& paths, bool verbose,
                          const std::function<void(kesl_filesystem_updater&)>& setup,
                          kesl_update_counts* counts_out = nullptr);
