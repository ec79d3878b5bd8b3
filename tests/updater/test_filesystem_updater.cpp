// Whole update passes against a loopback server, in a temporary root with the
// pack in soundpack/: what is fetched and recorded, and that no manifest name
// and no broken download can touch anything but the files it should.

#include <gtest/gtest.h>
#include <unistd.h>

#include <errno.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "support/log_capture.h"
#include "updater/filesystem_updater.h"
#include "updater/routed_http_server.h"

namespace {

namespace fs = std::filesystem;

// Two different 20-character hashes, so switching an entry between them marks its file as changed.
const std::string hash_a = "aaaaaaaaaa0123456789";
const std::string hash_b = "bbbbbbbbbb0123456789";
const std::string manifest_path = "/soundpack/file_manifest_audio.txt.gz";

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The size is the byte length of the served contents, so the recorded size matches what the client
// should receive.
std::string line(const std::string& hash, std::size_t size, const std::string& name) {
  return hash + " " + std::to_string(size) + " " + name + "\n";
}

// The request path of a name, as the client encodes it.
std::string wire_path(const std::string& name) {
  std::string out = "/soundpack";
  if (name.empty() || name[0] != '/') out += "/";
  for (char c : name) out += c == ' ' ? std::string("%20") : std::string(1, c);
  return out;
}

class UpdatePassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("vellmoor_pass_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    pack_ = root_ / "soundpack";
    ASSERT_TRUE(server_.ok());
  }
  void TearDown() override { fs::remove_all(root_); }

  // Serves the manifest of `files` (name -> contents, hash) and each file.
  void serve(const std::vector<std::tuple<std::string, std::string, std::string>>& files,
             const std::string& extra_lines = "") {
    std::string manifest;
    for (const auto& [name, contents, hash] : files) {
      manifest += line(hash, contents.size(), name);
      server_.answer(wire_path(name), http_ok(contents));
    }
    // extra_lines are appended unchanged after the generated lines, so a test can list an entry
    // whose file it serves differently or not at all.
    server_.answer(manifest_path, http_ok(gzip_text(manifest + extra_lines)));
  }

  bool pass() {
    kesl_pass_paths paths;
    paths.host = "127.0.0.1";
    paths.remote_root = "/soundpack";
    paths.manifest_name = "file_manifest_audio.txt.gz";
    paths.destination = (pack_ / "").string();
    paths.local_manifest = (pack_ / "update_manifest.lst").string();
    paths.exclude_list = (pack_ / "update_exclude.lst").string();
    paths.temporary_file = (pack_ / "tmp/update.tmp").string();
    // Messages and the server's path log are cleared before each pass, so every check sees only
    // the latest pass.
    messages_.clear();
    server_.forget_paths();
    return kesl_run_update_pass(
        paths, false,
        [this](kesl_filesystem_updater& updater) {
          updater.fetch.port = server_.port();
          updater.fetch.idle_limit_ms = 2000;
          updater.on_message = [this](const char* text) { messages_.push_back(text); };
        },
        &counts_);
  }

  bool posted(const std::string& text) const {
    for (const std::string& m : messages_) {
      if (m == text) return true;
    }
    return false;
  }

  // Every file below the root, relative to it.
  std::set<std::string> listing() const {
    std::set<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      if (!entry.is_directory()) out.insert(fs::relative(entry.path(), root_).string());
    }
    return out;
  }

  std::map<std::string, std::string> recorded() const {
    mzu_file_manifest manifest;
    std::map<std::string, std::string> out;
    // An unreadable or rejected local manifest gives an empty map.
    if (!manifest.load_file((pack_ / "update_manifest.lst").c_str())) return out;
    for (const auto& entry : manifest.entries()) out[entry.name] = entry.hash + " " + std::to_string(entry.size);
    return out;
  }

  // The paths requested in the latest pass, in order, leaving out the manifest.
  std::vector<std::string> file_requests() const {
    std::vector<std::string> out;
    for (const std::string& path : server_.paths()) {
      if (path != manifest_path) out.push_back(path);
    }
    return out;
  }

  fs::path root_;
  fs::path pack_;
  routed_http_server server_;
  std::vector<std::string> messages_;
  kesl_update_counts counts_;
};

TEST_F(UpdatePassTest, FirstPassFetchesEveryFileAndALaterOneOnlyTheManifest) {
  serve({{"a.ogg", "alpha", hash_a}, {"bells/big bell.ogg", "ding dong", hash_b}, {"/lead.ogg", "lead", hash_a}});
  ASSERT_TRUE(pass());
  EXPECT_EQ(read(pack_ / "a.ogg"), "alpha");
  EXPECT_EQ(read(pack_ / "bells/big bell.ogg"), "ding dong");
  EXPECT_EQ(read(pack_ / "lead.ogg"), "lead");
  EXPECT_EQ(recorded(), (std::map<std::string, std::string>{{"a.ogg", hash_a + " 5"},
                                                            {"bells/big bell.ogg", hash_b + " 9"},
                                                            {"/lead.ogg", hash_a + " 4"}}));
  EXPECT_EQ(counts_.updated, 3);
  // The sizes 5, 9 and 4 add up to 18. "/lead.ogg" is recorded with its leading slash but written
  // as lead.ogg.
  EXPECT_EQ(counts_.bytes_updated, 18);
  EXPECT_TRUE(posted("3 files to update."));

  // Every recorded hash and size now matches the remote manifest, so only the manifest is
  // requested.
  ASSERT_TRUE(pass());
  EXPECT_EQ(server_.paths(), std::vector<std::string>{manifest_path});
  EXPECT_EQ(counts_.to_update, 0);
}

TEST_F(UpdatePassTest, ChangedDeletedAndExcludedFiles) {
  serve({{"a.ogg", "alpha", hash_a}, {"b.ogg", "beta", hash_a}, {"mine.ogg", "theirs", hash_a}});
  ASSERT_TRUE(pass());
  std::ofstream(pack_ / "update_exclude.lst") << "# keep my own\nmine.ogg\n";
  std::ofstream(pack_ / "mine.ogg") << "my own sound";
  fs::remove(pack_ / "b.ogg");
  // a.ogg changes hash, so it is fetched. b.ogg keeps its hash but is missing on disk, so it is
  // fetched again. mine.ogg is excluded, so it is never requested and the local text stays.
  serve({{"a.ogg", "alpha 2", hash_b}, {"b.ogg", "beta", hash_a}, {"mine.ogg", "theirs 2", hash_b}});
  ASSERT_TRUE(pass());
  EXPECT_EQ(file_requests(), (std::vector<std::string>{"/soundpack/a.ogg", "/soundpack/b.ogg"}));
  EXPECT_EQ(read(pack_ / "a.ogg"), "alpha 2");
  EXPECT_EQ(read(pack_ / "b.ogg"), "beta");
  EXPECT_EQ(read(pack_ / "mine.ogg"), "my own sound");
  EXPECT_TRUE(posted("Skipping file 'mine.ogg'."));
  EXPECT_EQ(recorded()["a.ogg"], hash_b + " 7");
}

TEST_F(UpdatePassTest, UnsafeNamesAreRefusedAndTheRestOfThePackUpdates) {
  serve({{"good.ogg", "good", hash_a}});
  ASSERT_TRUE(pass());
  const std::set<std::string> before = listing();
  const std::string lock_before = read(pack_ / "update_manifest.lst");

  // Among these names are parent steps in several spellings, a drive prefix, the updater's own
  // lock, temp, manifest and exclude files, doubled slashes, a trailing slash, and control
  // characters. Each must be refused without being requested, while good.ogg still updates and the
  // pass succeeds.
  const std::vector<std::string> names = {
      "../x", "/../x", "a\\..\\..\\x", "C:x", "download.lck", "tmp/update.tmp", "update_manifest.lst",
      "update_exclude.lst", "//x", "a//b", "./x", "a/../../x", "x/", "a\tb/..", ".kesl-tmp.AbCdEf", "sub/\x7f"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    server_.answer(wire_path(name), http_ok("evil"));
    serve({{"good.ogg", "good 2", hash_b}}, line(hash_a, 4, name));
    ASSERT_TRUE(pass());
    EXPECT_TRUE(posted("Unable to update file '" + name + "' - unsafe name."));
    EXPECT_EQ(file_requests(), std::vector<std::string>{"/soundpack/good.ogg"});
    EXPECT_EQ(read(pack_ / "good.ogg"), "good 2");
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(recorded(), (std::map<std::string, std::string>{{"good.ogg", hash_b + " 6"}}));
    // Back to the first version for the next name.
    serve({{"good.ogg", "good", hash_a}});
    ASSERT_TRUE(pass());
  }
}

TEST_F(UpdatePassTest, OnlyAWholeFileOfTheRecordedSizeReplacesAGoodOne) {
  serve({{"a.ogg", "alpha", hash_a}});
  ASSERT_TRUE(pass());
  // a.ogg is announced as 6 bytes. None of the answers below delivers exactly 6 body bytes with a
  // 200, so the old 5-byte file must remain.
  const std::string manifest = gzip_text(line(hash_b, 6, "a.ogg"));
  const struct {
    const char* label;
    std::string answer;
  } cases[] = {
      {"shorter body", http_ok("alph")},
      {"longer body announced", http_ok("alpha 2 and more")},
      {"body cut by a close", "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nalp"},
      {"shorter body ended by close", "HTTP/1.0 200 OK\r\n\r\nalp"},
      {"longer body ended by close", "HTTP/1.0 200 OK\r\n\r\nalpha 2 and more"},
      {"longer chunked body", http_ok_chunked("alpha 2 and more")},
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    server_.answer(manifest_path, http_ok(manifest));
    server_.answer("/soundpack/a.ogg", c.answer);
    log_capture quiet(0);
    ASSERT_TRUE(pass());  // a failed file does not fail the pass
    EXPECT_TRUE(posted("Unable to update file 'a.ogg' - download failed."));
    EXPECT_EQ(read(pack_ / "a.ogg"), "alpha");
    EXPECT_EQ(recorded(), (std::map<std::string, std::string>{{"a.ogg", hash_a + " 5"}}));
    std::set<std::string> files = listing();
    files.erase("soundpack/tmp/update.tmp");  // what is left of the failed download, if anything
    EXPECT_EQ(files, (std::set<std::string>{"soundpack/a.ogg", "soundpack/update_manifest.lst"}));
  }
}

TEST_F(UpdatePassTest, ANegativeSizeIsNeverFetched) {
  server_.answer("/soundpack/neg.ogg", http_ok(""));
  // The entry with size -1 is written out by hand because line() takes an unsigned size.
  server_.answer(manifest_path, http_ok(gzip_text(line(hash_a, 0, "zero.ogg") + hash_a + " -1 neg.ogg\n")));
  server_.answer("/soundpack/zero.ogg", http_ok(""));
  ASSERT_TRUE(pass());
  // The zero-size file is fetched, while the negative one is refused without any request.
  EXPECT_EQ(file_requests(), std::vector<std::string>{"/soundpack/zero.ogg"});
  EXPECT_TRUE(posted("Unable to update file 'neg.ogg' - download failed."));
  EXPECT_FALSE(fs::exists(pack_ / "neg.ogg"));
  EXPECT_EQ(counts_.updated, 1);
}

TEST_F(UpdatePassTest, ABadManifestFailsThePassAndChangesNothing) {
  serve({{"a.ogg", "alpha", hash_a}});
  ASSERT_TRUE(pass());
  const struct {
    const char* label;
    std::string answer;
  } cases[] = {
      {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"},
      {"upper-case hash", http_ok(gzip_text(line("BBBBBBBBBB0123456789", 3, "b.ogg")))},
      {"truncated gzip", http_ok(gzip_text(line(hash_b, 3, "b.ogg")).substr(0, 12))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    server_.answer(manifest_path, c.answer);
    server_.answer("/soundpack/b.ogg", http_ok("bee"));
    log_capture quiet(0);
    EXPECT_FALSE(pass());
    EXPECT_TRUE(posted("Error fetching update file 'file_manifest_audio.txt.gz' from remote server, aborting update."));
    EXPECT_TRUE(file_requests().empty());
    EXPECT_EQ(recorded(), (std::map<std::string, std::string>{{"a.ogg", hash_a + " 5"}}));
  }
}

TEST_F(UpdatePassTest, AManifestThatCannotBeSavedFailsThePassInsteadOfEndingTheClient) {
  serve({{"a.ogg", "alpha", hash_a}});
  kesl_atomic_file::set_write_function([](int, const void*, std::size_t) -> long {
    errno = ENOSPC;
    return -1;
  });
  log_capture quiet(0);
  const bool ok = pass();
  // The real write is restored before the next pass, so that pass can save its manifest.
  kesl_atomic_file::set_write_function(nullptr);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(posted("Error - unable to save manifest file.  Bailing out."));
  // The next pass finds the file of the right size but no record, and fetches it again.
  ASSERT_TRUE(pass());
  EXPECT_EQ(file_requests(), std::vector<std::string>{"/soundpack/a.ogg"});
  EXPECT_EQ(recorded(), (std::map<std::string, std::string>{{"a.ogg", hash_a + " 5"}}));
}

TEST_F(UpdatePassTest, LocalEntriesWithUnsafeNamesOrWrongSizesAreDropped) {
  fs::create_directories(pack_);
  std::ofstream(pack_ / "ok.ogg") << "12345";
  std::ofstream(pack_ / "short.ogg") << "12";
  std::ofstream(root_ / "outside.ogg") << "12345";
  std::ofstream(pack_ / "update_manifest.lst")
      << line(hash_a, 5, "ok.ogg") << line(hash_a, 5, "short.ogg") << line(hash_a, 5, "../outside.ogg");
  kesl_filesystem_updater updater;
  ASSERT_TRUE(updater.load_local_manifest((pack_ / "update_manifest.lst").c_str(), (pack_ / "").c_str()));
  ASSERT_EQ(updater.local_manifest().size(), 1);
  EXPECT_EQ(updater.local_manifest().entries().front().name, "ok.ogg");
}

TEST(SoundpackNames, OneLeadingSlashReadsAsRelative) {
  const struct {
    const char* name;
    bool safe;
    const char* relative;
  } cases[] = {
      {"a.ogg", true, "a.ogg"},           {"/a.ogg", true, "a.ogg"},
      {"b c/d e.ogg", true, "b c/d e.ogg"}, {"tmpfile.ogg", true, "tmpfile.ogg"},
      {"x/tmp/y.ogg", true, "x/tmp/y.ogg"}, {"//a.ogg", false, ""},
      {"tmp", false, ""},                 {"/tmp/x", false, ""},
      {"", false, ""},                    {"/", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string relative;
    EXPECT_EQ(kesl_soundpack_name_is_safe(c.name, &relative), c.safe);
    if (c.safe) {
      EXPECT_EQ(relative, c.relative);
    }
  }
}

}  // namespace
