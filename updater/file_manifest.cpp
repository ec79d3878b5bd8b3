/*
 * Reads and writes the updater's manifest, a text file of "hash size name" lines mixed with blank
 * lines and # comments. mzu_parse_manifest_line checks and splits one line. load_file feeds it
 * each line and keeps either every entry or none. save_file writes the entries back through an
 * atomic file under a fixed header. entries_ holds the order and index_ maps each name to its list
 * element, so put, append and clear must change both together. mzu_exclude_list reads a plain list
 * of names, skipping blank lines and comments in the same way.
 */
#include "updater/file_manifest.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/atomic_file.h"
#include "core/log.h"
#include "core/string_buffer.h"
#include "core/words.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// A word also stops at '\n' or '\0', so a line end finishes the hash or size field.
bool ends_word(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\0'; }
bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Only the first ten characters of the hash must be lowercase hex; the rest, up to the next blank,
// is taken unchecked.
constexpr int hash_digits_checked = 10;
constexpr std::size_t short_hash = 20;

// "[+-]digits" filling the whole word, within 32 bits.
bool parse_size(const char* text, std::size_t length, int32_t* out) {
  std::size_t at = 0;
  bool negative = false;
  if (at < length && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at == length) return false;
  // The value builds up in 64 bits and stops once it passes 2^31, so a long run of digits can't
  // overflow. "-2147483648" is accepted, while "2147483648" gets past this loop but is rejected at
  // the range check. A lone "+" or "-" fails at the empty check.
  int64_t value = 0;
  for (; at < length; ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
    value = value * 10 + (text[at] - '0');
    if (value > int64_t{INT32_MAX} + 1) return false;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

void report(const char* source, const char* what, const char* line, std::size_t length) {
  // Two notices: first the reason, then the offending line, printed with a length so it works
  // without a NUL.
  library_code_notifyf(KESL_FERR, KESL_MOD_UPDATER, "Syntax error in %s%s", source, what);
  library_code_notifyf(KESL_FERR, KESL_MOD_UPDATER, "%.*s", static_cast<int>(length), line);
}

}  // namespace

// Returns 0 for a blank or comment line, -1 after a report for a bad line, and 1 after filling
// `out`. For example, "  0123456789abcdef 42 data/a.pak" gives hash "0123456789abcdef", size 42
// and name "data/a.pak".
int mzu_parse_manifest_line(const char* line, std::size_t length, const char* source, mzu_file_manifest_entry* out) {
  // The line ends at its first NUL, as any C text would.
  const void* nul = std::memchr(line, '\0', length);
  if (nul) length = static_cast<std::size_t>(static_cast<const char*>(nul) - line);
  std::size_t at = 0;
  while (at < length && is_blank(line[at])) ++at;
  // '#' marks a comment only as the first word; in later fields it is ordinary text.
  if (at == length || line[at] == '#') return 0;

  const std::size_t hash_start = at;
  // A hash shorter than ten characters, or one with capitals, fails here.
  for (int i = 0; i < hash_digits_checked; ++i) {
    if (at + i >= length || !is_lower_hex(line[at + i])) {
      report(source, " - bad or missing hash field for line:", line, length);
      return -1;
    }
  }
  while (at < length && !ends_word(line[at])) ++at;
  const std::size_t hash_end = at;

  while (at < length && is_blank(line[at])) ++at;
  const std::size_t size_start = at;
  while (at < length && !ends_word(line[at])) ++at;
  int32_t size = 0;
  // If the line ends after the hash, the size word is empty and parse_size rejects it.
  if (!parse_size(line + size_start, at - size_start, &size)) {
    report(source, " - bad or missing file size for line:", line, length);
    return -1;
  }

  while (at < length && is_blank(line[at])) ++at;
  if (at == length) {
    report(source, " - missing file name for line:", line, length);
    return -1;
  }
  // `out` is written only on success, so a -1 result leaves it untouched. The name runs to the end
  // of the line, inner and trailing blanks included.
  out->hash.assign(line + hash_start, hash_end - hash_start);
  out->size = size;
  out->name.assign(line + at, length - at);
  return 1;
}

bool mzu_file_manifest::load_file(const char* path) {
  // path_ is set even when the open fails, so a later save_file() writes there. A missing file
  // returns false and leaves the manifest empty.
  clear();
  if (!path) return false;
  path_ = path;
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  std::unique_ptr<char[]> line(new char[max_line_length]);
  bool ok = true;
  while (ok && fget_line(file, line.get(), max_line_length) > 0) {
    mzu_file_manifest_entry entry;
    const int parsed = mzu_parse_manifest_line(line.get(), std::strlen(line.get()), kesl_manifest_source_local, &entry);
    // The first bad line stops the read; the manifest is then emptied, and path_ is kept as the
    // step after the loop shows.
    if (parsed < 0) ok = false;
    // append keeps file order. For a duplicate name, find returns the first entry, but both
    // entries are saved again.
    if (parsed > 0) append(entry);
  }
  std::fclose(file);
  if (!ok) {
    clear();
    path_ = path;
  }
  return ok;
}

bool mzu_file_manifest::save_file(const char* path) {
  if (!path) return false;
  // path_ changes even if the save then fails.
  path_ = path;
  return save_file();
}

bool mzu_file_manifest::save_file() {
  // Nothing replaces the old file unless every write succeeds and commit runs. The header lines
  // are # comments, so a reload skips them.
  kesl_atomic_file file(path_);
  bool ok = file.open() &&
            file.write("# This is an automatically generated file - do not modify\n"
                       "# It contains a list of the files currently managed by the\n"
                       "# updater.  Changing or deleting it may cause your next\n"
                       "# update to download far more things than it needs.\n"
                       "\n");
  std::string line;
  for (const mzu_file_manifest_entry& entry : entries_) {
    if (!ok) break;
    if (entry.hash.size() < short_hash) {
      library_code_notifyf(KESL_FWARN, KESL_MOD_UPDATER,
                           "Error in mzu_file_manifest::save_file(), file '%s' had short hash len of %d.\n",
                           entry.name.c_str(), static_cast<int>(entry.hash.size()));
    }
    char size[16];
    // The size is right-aligned in ten columns, so 42 is written as "        42"; parsing skips
    // the leading blanks.
    std::snprintf(size, sizeof size, "%10d", static_cast<int>(entry.size));
    line.assign(entry.hash).append(" ").append(size).append(" ").append(entry.name).append("\n");
    ok = file.write(line.data(), line.size());
  }
  if (ok) ok = file.commit();
  if (!ok) {
    library_code_notifyf(KESL_FERR, KESL_MOD_UPDATER,
                         "Error in mzu_file_manifest::save_file() - unable to save file '%s'.", path_.c_str());
  }
  return ok;
}

// The pointer is into a list element. Insertions don't move it, but clear or load_file does.
const mzu_file_manifest_entry* mzu_file_manifest::find(const std::string& name) const {
  auto found = index_.find(name);
  return found == index_.end() ? nullptr : &*found->second;
}

// An existing name keeps its place and gets the new hash and size. A new name goes to the front.
void mzu_file_manifest::put(const mzu_file_manifest_entry& entry) {
  auto found = index_.find(entry.name);
  if (found != index_.end()) {
    found->second->hash = entry.hash;
    found->second->size = entry.size;
    return;
  }
  entries_.push_front(entry);
  index_.emplace(entry.name, entries_.begin());
}

void mzu_file_manifest::append(const mzu_file_manifest_entry& entry) {
  entries_.push_back(entry);
  index_.emplace(entry.name, std::prev(entries_.end()));  // keeps an earlier entry of the name
}

void mzu_file_manifest::clear() {
  entries_.clear();
  index_.clear();
}

// Returns false only for a null path or a file that won't open. Earlier names are not cleared, so
// loading several files adds them together.
bool mzu_exclude_list::load_file(const char* path) {
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return false;
  std::unique_ptr<char[]> line(new char[mzu_file_manifest::max_line_length]);
  while (fget_line(file, line.get(), mzu_file_manifest::max_line_length) > 0) add_line(line.get());
  std::fclose(file);
  return true;
}

void mzu_exclude_list::add_line(const char* line) {
  while (is_blank(*line)) ++line;
  if (*line == '\0' || *line == '#') return;
  order_.emplace_back(line);
  names_.insert(order_.back());
}
