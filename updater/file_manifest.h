#pragma once
// The list of files the sound pack updater manages: for each file the hash
// text and size the server gave when it was fetched, and its relative name.
// The same line format serves the server's manifest and our own record of
// what is on disk; the exclude list names files the player keeps for himself.
//
// A line holds "<hash> <size> <name>": the hash's first ten characters are
// lower-case hex digits, the size is a decimal 32-bit number (a value that
// does not fit is a syntax error), and the name is the rest of the line,
// inner blanks included. Empty lines and lines starting with "#" are comments.
// One bad line makes a whole manifest unusable.

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>

struct mzu_file_manifest_entry {
  std::string name;
  std::string hash;
  int32_t size = 0;
};

// Where a line came from, for the syntax error reports.
inline constexpr const char* kesl_manifest_source_local = "file manifest";
inline constexpr const char* kesl_manifest_source_remote = "downloaded data";

// Parses one line (without its line feed). 1: an entry in *out; 0: a comment
// or empty line; -1: a syntax error, reported to the library log twice (what
// was wrong, then the line).
int mzu_parse_manifest_line(const char* line, std::size_t length, const char* source, mzu_file_manifest_entry* out);

class mzu_file_manifest {
 public:
  // Lines we write are never longer than this, so reading them back never cuts one.
  static constexpr int max_line_length = 8192;

  // Reads the file; a missing file or a bad line fails and leaves the manifest empty.
  bool load_file(const char* path);
  // Writes the whole list to the file given last to load_file or save_file,
  // through a temporary file renamed into place.
  bool save_file();
  bool save_file(const char* path);

  const mzu_file_manifest_entry* find(const std::string& name) const;
  // Replaces the hash and size of the entry of that name, or adds it in front.
  void put(const mzu_file_manifest_entry& entry);
  void append(const mzu_file_manifest_entry& entry);
  // Drops every entry for which keep(entry) is false; returns how many went.
  template <typename Keep>
  int keep_if(Keep keep) {
    int dropped = 0;
    for (auto at = entries_.begin(); at != entries_.end();) {
      if (keep(*at)) {
        ++at;
        continue;
      }
      auto found = index_.find(at->name);
      if (found != index_.end() && found->second == at) index_.erase(found);
      at = entries_.erase(at);
      ++dropped;
    }
    return dropped;
  }
  void clear();

  const std::list<mzu_file_manifest_entry>& entries() const { return entries_; }
  int size() const { return static_cast<int>(entries_.size()); }
  const std::string& path() const { return path_; }

 private:
  std::list<mzu_file_manifest_entry> entries_;
  // The first entry of each name; later duplicates stay in the list only.
  std::unordered_map<std::string, std::list<mzu_file_manifest_entry>::iterator> index_;
  std::string path_;
};

// The player's exclude list: names matched exactly against manifest names.
class mzu_exclude_list {
 public:
  // Reads the file; false when it cannot be opened.
  bool load_file(const char* path);
  // Adds the name from one line of the file, unless the line is a comment.
  void add_line(const char* line);
  bool contains(const std::string& name) const { return names_.count(name) != 0; }
  int size() const { return static_cast<int>(order_.size()); }

 private:
  std::list<std::string> order_;
  std::unordered_set<std::string> names_;
};
