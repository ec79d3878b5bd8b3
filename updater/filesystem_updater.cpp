/*
 * Runs one update pass of a sound pack folder. load_local_manifest reads the record of earlier
 * downloads and drops entries whose file is gone or changed size; update fetches the server's
 * manifest and picks each entry that is not excluded and differs from the record in size or hash;
 * download_loop and update_one fetch each into the temporary file and rename it over the target.
 * Each success is put into the record and marks it dirty; save_check, called after each file and
 * from the download progress callback, writes the record once more than ten seconds have passed,
 * and download_loop writes it at the end.
 */
#include "updater/filesystem_updater.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/clock.h"
#include "core/files.h"
#include "core/log.h"
#include "core/relative_name.h"
#include "core/string_buffer.h"
#include "updater/http_downloader.h"

namespace {

// Owner-only permissions for every directory the updater creates or checks.
constexpr int directory_mode = 0700;
// save_check writes the record only when strictly more than this many seconds have passed: with
// the last save at 100, a check at 110 waits and one at 111 saves.
constexpr int64_t save_interval_seconds = 10;
// The "Checking N files" note is posted only for a record of more than 100 entries.
constexpr int checking_line_threshold = 100;

// The updater's own files in the pack folder, and the temporary names of the
// manifest's atomic writer; a manifest entry naming one could replace the
// lock, the record of the pack or a download in flight.
bool names_updater_file(const std::string& relative) {
  // Only the first path component is compared with these names, so "tmp/a.wav" is refused while
  // "sounds/tmp" passes.
  static const char* const own_files[] = {"download.lck", "update_manifest.lst", "update_exclude.lst", "tmp"};
  // Without a slash, find gives npos and substr keeps the whole name.
  const std::string first = relative.substr(0, relative.find('/'));
  for (const char* own : own_files) {
    if (first == own) return true;
  }
  // Each component is checked for the temporary prefix: "a/.kesl-tmp.x" is refused at its second
  // component, while "a.kesl-tmp.x" passes because the prefix is not at a component start.
  for (std::size_t start = 0; start < relative.size();) {
    if (relative.compare(start, 10, ".kesl-tmp.") == 0) return true;
    const std::size_t slash = relative.find('/', start);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return false;
}

// destination + "/" + name, or false when the name is refused or the path would be cut.
bool target_path(string_buffer& out, const char* destination, const std::string& relative) {
  out.set_quiet(true);
  return kesl_build_confined_path(out, destination, "/", relative.c_str(), "");
}

bool regular_file_of_size(const char* path, int64_t size) {
  kesl_file_info info;
  // Any result other than 1 counts as no file; a directory or a file of another size fails as
  // well.
  return kesl_filename_get_file_info(path, &info) == 1 && info.is_regular_file && info.size == size;
}

}  // namespace

bool kesl_soundpack_name_is_safe(const std::string& name, std::string* relative) {
  // Only one leading slash is dropped: "/a/b.wav" becomes "a/b.wav", while "//a" leaves "/a" for
  // the relative-name check.
  const std::size_t skip = !name.empty() && name[0] == '/' ? 1 : 0;
  std::string rest = name.substr(skip);
  if (!kesl_relative_name_is_safe(rest.data(), rest.size()) || names_updater_file(rest)) return false;
  // *relative is written only when both checks pass.
  if (relative) *relative = std::move(rest);
  return true;
}

// The defaults read the wall clock and log at level 3; a caller may replace either, for example
// through the setup hook of kesl_run_update_pass.
kesl_filesystem_updater::kesl_filesystem_updater()
    : now_seconds([] { return kesl_wall_seconds(); }),
      on_message([](const char* text) { kesl_log_at(3, "%s\n", text); }) {}

// Texts longer than the buffer are cut to 8191 characters; an empty on_message drops them.
void kesl_filesystem_updater::post(const char* format, ...) {
  char text[8192];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (on_message) on_message(text);
}

bool kesl_filesystem_updater::load_local_manifest(const char* path, const char* destination) {
  // A failed load returns before any pruning, with the record left empty.
  if (!manifest_.load_file(path)) return false;
  if (verbose) post("Loaded %d entries from current manifest file '%s'.", manifest_.size(), path);
  if (manifest_.size() > checking_line_threshold) post("Checking %d files for updates...", manifest_.size());
  string_buffer target;
  // An entry survives only with a safe name, a path that could be built and a regular file of
  // exactly the recorded size on disk; dropped entries later look missing, so update fetches them
  // again. The pruning is not saved by itself, since dirty_ is set only when a download succeeds.
  const int dropped = manifest_.keep_if([&](const mzu_file_manifest_entry& entry) {
    std::string relative;
    return kesl_soundpack_name_is_safe(entry.name, &relative) && target_path(target, destination, relative) &&
           regular_file_of_size(target.c_str(), entry.size);
  });
  if (dropped > 0 && verbose) post("Some files were deleted.  Only %d entries remain.", manifest_.size());
  return true;
}

bool kesl_filesystem_updater::load_exclude_list(const char* path) {
  if (!excluded_.load_file(path)) return false;
  if (verbose) post("Loaded %d entries from current exclude manifest file '%s'.", excluded_.size(), path);
  return true;
}

int kesl_filesystem_updater::update(const char* host, const char* remote_root, const char* manifest_name,
                                    const char* destination, const char* temporary_file) {
  // Each missing argument returns its own result code before the server is contacted.
  if (!manifest_name) {
    post("No manifest filename set.");
    return result_no_manifest_name;
  }
  if (!temporary_file) {
    post("No temporary download filename set.");
    return result_no_temporary_file;
  }
  if (!destination) {
    post("No destination path set to store downloaded files.");
    return result_no_destination;
  }
  // For example remote_root "/packs" and manifest_name "list.gz" give "/packs/list.gz".
  const std::string manifest_path = std::string(remote_root) + "/" + manifest_name;
  std::vector<mzu_file_manifest_entry> remote;
  if (http_fetch_remote_manifest_data(host, manifest_path.c_str(), fetch, &remote) < 0) {
    post("Error fetching update file '%s' from remote server, aborting update.", manifest_name);
    return result_remote_manifest_failed;
  }
  counts_.remote_records = static_cast<int>(remote.size());
  if (verbose) post("Retrieved %d records from remote server.", counts_.remote_records);

  // These pointers into remote stay valid because remote is not changed again and outlives
  // download_loop.
  std::vector<const mzu_file_manifest_entry*> wanted;
  for (const mzu_file_manifest_entry& entry : remote) {
    // The exclude list is matched against the server's raw name, a leading "/" included.
    if (excluded_.contains(entry.name)) {
      post("Skipping file '%s'.", entry.name.c_str());
      ++counts_.skipped;
      continue;
    }
    const mzu_file_manifest_entry* local = manifest_.find(entry.name);
    // An entry matching the record in both size and hash is up to date; find returns the first
    // local entry of that name.
    if (local && local->size == entry.size && local->hash == entry.hash) continue;
    if (verbose) {
      if (local) {
        post("Expected %8d, %s", static_cast<int>(entry.size), entry.hash.c_str());
        post("Previous %8d, %s - file '%s'", static_cast<int>(local->size), local->hash.c_str(), entry.name.c_str());
      } else {
        post("File '%s' missing, should update.", entry.name.c_str());
      }
    }
    wanted.push_back(&entry);
  }
  counts_.to_update = static_cast<int>(wanted.size());
  if (wanted.empty()) {
    if (verbose) post("Everything appears to be up to date already.");
    return result_done;
  }
  if (wanted.size() == 1) {
    post("One file to update.");
  } else {
    post("%d files to update.", counts_.to_update);
  }
  return download_loop(wanted, host, remote_root, destination, temporary_file);
}

int kesl_filesystem_updater::download_loop(const std::vector<const mzu_file_manifest_entry*>& wanted,
                                           const char* host, const char* remote_root, const char* destination,
                                           const char* temporary_file) {
  if (!kesl_recursive_mkdir(temporary_file, directory_mode, nullptr)) {
    post("Temporary file unwriteable.");
    return result_not_writable;
  }
  // The temporary file is opened for writing and closed at once to prove it can be created before
  // any download starts.
  if (std::FILE* file = std::fopen(temporary_file, "wb")) {
    std::fclose(file);
  } else {
    post("Temporary file unwriteable.");
    return result_not_writable;
  }
  if (!kesl_create_and_check_writeable_directory(destination, directory_mode, nullptr)) {
    post("Download base path appears to be unwriteable.");
    return result_not_writable;
  }
  for (const mzu_file_manifest_entry* entry : wanted) {
    // Only positive sizes enter the total; entries of negative size are never fetched by
    // update_one and add nothing.
    if (entry->size > 0) counts_.bytes_total += entry->size;
  }
  // The save interval counts from the start of the loop, not from when the updater was made.
  last_save_ = now_seconds();
  if (on_stage) on_stage(stage::starting, counts_);

  int result = result_done;
  for (const mzu_file_manifest_entry* entry : wanted) {
    // A cancel ends the loop before the next file; the result stays result_done and what was
    // fetched is still saved below.
    if (fetch.cancel && fetch.cancel->load()) break;
    if (update_one(*entry, host, remote_root, destination, temporary_file)) {
      // The record takes the server's hash and size, so the next pass sees this file as up to
      // date.
      manifest_.put(*entry);
      ++counts_.updated;
      counts_.bytes_updated += entry->size;
      dirty_ = true;
      // A failed periodic save stops the pass with result_manifest_not_saved and skips the final
      // save.
      if (!save_check()) {
        result = result_manifest_not_saved;
        break;
      }
    }
    // file_done is reported for failed files as well, after their counts were updated.
    if (on_stage) on_stage(stage::file_done, counts_);
  }
  // The final save runs only when something changed since the last successful save.
  if (result == result_done && dirty_) {
    if (verbose) post("Saving file manifest due to completion.");
    if (manifest_.save_file()) {
      dirty_ = false;
    } else {
      post("Error - unable to save manifest file.  Bailing out.");
      result = result_manifest_not_saved;
    }
  }
  if (on_stage) on_stage(stage::finished, counts_);
  return result;
}

bool kesl_filesystem_updater::update_one(const mzu_file_manifest_entry& entry, const char* host,
                                         const char* remote_root, const char* destination,
                                         const char* temporary_file) {
  const char* name = entry.name.c_str();
  std::string relative;
  string_buffer target;
  // The name is checked here because entries reach update_one straight from the server's manifest,
  // unpruned.
  if (!kesl_soundpack_name_is_safe(entry.name, &relative) || !target_path(target, destination, relative)) {
    post("Unable to update file '%s' - unsafe name.", name);
    ++counts_.other_failures;
    return false;
  }
  if (verbose) post("Updating file '%s'.", name);
  if (!kesl_recursive_mkdir(target.c_str(), directory_mode, nullptr)) {
    post("Unable to update file '%s' - cannot create directory.", name);
    ++counts_.other_failures;
    return false;
  }
  // One slash joins root and name: "/packs" with "/a/b.wav" or with "a/b.wav" both give
  // "/packs/a/b.wav".
  const std::string path = std::string(remote_root) + (entry.name[0] == '/' ? "" : "/") + entry.name;
  bool fetched = false;
  // An entry of negative size is never downloaded and ends as a failed download below.
  if (entry.size >= 0) {
    if (verbose) post("Starting download of file '%s'.", path.c_str());
    kesl_http_downloader downloader;
    downloader.idle_limit_ms = fetch.idle_limit_ms;
    downloader.read_timeout_ms = fetch.read_timeout_ms;
    downloader.cancel = fetch.cancel;
    // The downloader aborts a body announced or growing past the recorded size; a size of 0 allows
    // only an empty body.
    downloader.body_limit = entry.size;
    downloader.set_user_pointer(this);
    // The callback has no captures, so it reaches the updater through the user pointer. It
    // refreshes bytes_in_progress and calls save_check, so the record is saved and overall
    // progress reported during long downloads; save_check's result is dropped here.
    downloader.set_progress_callback([](void* user, int64_t received, int64_t) {
      auto* self = static_cast<kesl_filesystem_updater*>(user);
      self->counts_.bytes_in_progress = received;
      if (self->verbose) kesl_log_at(3, ".");
      self->save_check();
    });
    // Only a whole body of exactly the announced size may replace the file.
    fetched = downloader.set_connection(host, fetch.port, false) &&
              downloader.download(host, path.c_str(), temporary_file) &&
              regular_file_of_size(temporary_file, entry.size);
    if (verbose) kesl_log_at(3, ".\n");
  }
  // bytes_processed grows by the full size even when the download failed, so overall progress
  // moves past failed files: 2000 done, then a failed 1000-byte file makes 3000.
  counts_.bytes_in_progress = 0;
  if (entry.size > 0) counts_.bytes_processed += entry.size;
  if (verbose) {
    post("Received %10.0f / %10.0f bytes.", static_cast<double>(counts_.bytes_processed),
         static_cast<double>(counts_.bytes_total));
  }
  if (!fetched) {
    post("Unable to update file '%s' - download failed.", name);
    ++counts_.failed_downloads;
    return false;
  }
  // A rename over the old file swaps it in one step: readers see either version.
  if (std::rename(temporary_file, target.c_str()) != 0) {
    post("Unable to update file '%s' - cannot write new version.", name);
    ++counts_.other_failures;
    return false;
  }
  return true;
}

// When nothing is unsaved, last_save_ just follows the clock, so the ten seconds count from the
// last check that found the record clean: clean at 200, the record is saved at the first check
// after 210.
bool kesl_filesystem_updater::save_check() {
  const int64_t now = now_seconds();
  bool ok = true;
  if (!dirty_) {
    last_save_ = now;
  } else if (now - last_save_ > save_interval_seconds) {
    if (verbose) post("Saving file manifest.");
    if (manifest_.save_file()) {
      dirty_ = false;
      last_save_ = now;
    } else {
      post("Error - unable to save manifest file.  Bailing out.");
      ok = false;
    }
  }
  // Overall progress is reported on every call, whether or not a save happened.
  report_overall();
  return ok;
}

void kesl_filesystem_updater::report_overall() {
  // The current file's received bytes are added to the finished ones: 3000 done plus 500 of the
  // current file gives 3500 of the total.
  if (on_overall_progress) on_overall_progress(counts_.bytes_processed + counts_.bytes_in_progress, counts_.bytes_total);
}

bool kesl_run_update_pass(const kesl_pass_paths& paths, bool verbose,
                          const std::function<void(kesl_filesystem_updater&)>& setup,
                          kesl_update_counts* counts_out) {
  if (verbose) {
    kesl_log_at(3, "Filesystem updater -------\n");
    kesl_log_at(3, "Server name:       %s\n", paths.host.c_str());
    kesl_log_at(3, "Root path:         %s\n", paths.remote_root.c_str());
    kesl_log_at(3, "Remote file list:  %s\n", paths.manifest_name.c_str());
    kesl_log_at(3, "Destination path:  %s\n", paths.destination.c_str());
    kesl_log_at(3, "Local manifest:    %s\n", paths.local_manifest.c_str());
    kesl_log_at(3, "Local ignore list: %s\n", paths.exclude_list.c_str());
    kesl_log_at(3, "Temporary file:    %s\n", paths.temporary_file.c_str());
  }
  kesl_filesystem_updater updater;
  updater.verbose = verbose;
  // setup runs before any check, so its callbacks and fetch options apply to the whole pass.
  if (setup) setup(updater);
  // These checks repeat download_loop's, but here they fail the pass before the server is
  // contacted.
  if (!kesl_create_and_check_writeable_directory(paths.destination.c_str(), directory_mode, nullptr)) {
    kesl_log_at(3, "Unable to access destination directory '%s', aborting update.\n", paths.destination.c_str());
    return false;
  }
  std::FILE* temporary = kesl_recursive_mkdir(paths.temporary_file.c_str(), directory_mode, nullptr)
                             ? std::fopen(paths.temporary_file.c_str(), "wb")
                             : nullptr;
  if (!temporary) {
    kesl_log_at(3, "Unable to access temporary download file '%s', aborting update.\n", paths.temporary_file.c_str());
    return false;
  }
  std::fclose(temporary);
  // A missing or bad record is not fatal: the pass goes on with an empty one, so every remote file
  // that is not excluded is fetched.
  if (!updater.load_local_manifest(paths.local_manifest.c_str(), paths.destination.c_str())) {
    kesl_log_at(3, "Error loading manifest file '%s', creating new.\n", paths.local_manifest.c_str());
  }
  // A missing exclude list is ignored; nothing is skipped then.
  updater.load_exclude_list(paths.exclude_list.c_str());
  const int result = updater.update(paths.host.c_str(), paths.remote_root.c_str(), paths.manifest_name.c_str(),
                                    paths.destination.c_str(), paths.temporary_file.c_str());
  // Counts are handed out even when the pass failed.
  if (counts_out) *counts_out = updater.counts();
  // Failed single files do not fail the pass; only a result other than result_done does.
  if (result != kesl_filesystem_updater::result_done) return false;
  if (updater.counts().to_update > 0) {
    kesl_log_at(3, "%d/%d files successfully updated.\n", updater.counts().updated, updater.counts().to_update);
  }
  return true;
}
