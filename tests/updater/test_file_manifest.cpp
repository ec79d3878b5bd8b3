// Manifest lines, the local manifest file as written and read back, and the
// exclude list.

#include <errno.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/atomic_file.h"
#include "support/log_capture.h"
#include "updater/file_manifest.h"

namespace {

namespace fs = std::filesystem;

// A 20-character lowercase hex hash, a length that save_file writes without the short-hash
// warning.
const std::string hash20 = "0123456789abcdef0123";

// Leading spaces and tabs are skipped, and a space or a tab separates the fields. The name is the
// rest of the line, inner spaces included. The size is a signed 32-bit value with an optional
// sign, and both ends of that range are accepted. The result is 1 for an entry and 0 for a blank
// or comment line; the entry is checked only on 1.
TEST(ManifestLine, ParsesEntriesAndSkipsComments) {
  const struct {
    const char* line;
    int result;
    const char* hash;
    int size;
    const char* name;
  } cases[] = {
      {"0123456789abcdef 42 a.ogg", 1, "0123456789abcdef", 42, "a.ogg"},
      {" \t0123456789 7\tbells/big bell.ogg", 1, "0123456789", 7, "bells/big bell.ogg"},
      {"0123456789abXYZ +5 x", 1, "0123456789abXYZ", 5, "x"},  // only ten digits are checked
      {"0123456789 -3 x", 1, "0123456789", -3, "x"},
      {"0123456789 2147483647 x", 1, "0123456789", 2147483647, "x"},
      {"0123456789 -2147483648 x", 1, "0123456789", -2147483647 - 1, "x"},
      {"", 0, "", 0, ""},
      {"   \t", 0, "", 0, ""},
      {"  # a comment 0123456789 1 x", 0, "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    mzu_file_manifest_entry entry;
    // The length is passed on its own, and the source label is used only in error reports.
    EXPECT_EQ(mzu_parse_manifest_line(c.line, std::strlen(c.line), kesl_manifest_source_local, &entry), c.result);
    if (c.result == 1) {
      EXPECT_EQ(entry.hash, c.hash);
      EXPECT_EQ(entry.size, c.size);
      EXPECT_EQ(entry.name, c.name);
    }
  }
}

// An upper-case hash or one shorter than ten characters fails the hash check. 2147483648 and
// -2147483649 lie one past each end of the int range, and a size with trailing letters or a lone
// sign is rejected. A missing or all-blank name is reported last. Every case returns -1 and logs
// two lines: the reason with the source label, then the line itself.
TEST(ManifestLine, BadLinesAreReportedTwiceWithTheirSource) {
  const struct {
    const char* line;
    const char* source;
    const char* report;
  } cases[] = {
      {"ABCDEF0123456789 4 a.ogg", kesl_manifest_source_remote, " - bad or missing hash field for line:"},
      {"012345678 4 a.ogg", kesl_manifest_source_local, " - bad or missing hash field for line:"},
      {"0123456789", kesl_manifest_source_local, " - bad or missing file size for line:"},
      {"0123456789 12ab a.ogg", kesl_manifest_source_remote, " - bad or missing file size for line:"},
      {"0123456789 2147483648 a.ogg", kesl_manifest_source_remote, " - bad or missing file size for line:"},
      {"0123456789 -2147483649 a.ogg", kesl_manifest_source_remote, " - bad or missing file size for line:"},
      {"0123456789 99999999999999999999 a.ogg", kesl_manifest_source_remote, " - bad or missing file size for line:"},
      {"0123456789 - a.ogg", kesl_manifest_source_remote, " - bad or missing file size for line:"},
      {"0123456789 4", kesl_manifest_source_local, " - missing file name for line:"},
      {"0123456789 4 \t ", kesl_manifest_source_remote, " - missing file name for line:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    log_capture log(1);
    mzu_file_manifest_entry entry;
    EXPECT_EQ(mzu_parse_manifest_line(c.line, std::strlen(c.line), c.source, &entry), -1);
    EXPECT_EQ(log.text(), std::string("kesl_updater.ferr Syntax error in ") + c.source + c.report +
                              "\nkesl_updater.ferr " + c.line + "\n");
  }
}

class ManifestFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("vellmoor_manifest_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    path_ = (folder_ / "update_manifest.lst").string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Replaces the manifest file with exactly the given bytes, for load tests that need hand-written
  // contents.
  void write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

  fs::path folder_;
  std::string path_;
};

TEST_F(ManifestFileTest, SavesTheHeaderAndOneAlignedLinePerEntryInListOrder) {
  mzu_file_manifest manifest;
  manifest.append({"a.ogg", hash20, 42});
  manifest.append({"sub/b c.ogg", hash20 + "ff", -1});
  manifest.put({"new.ogg", hash20, 7});       // new names go in front
  manifest.put({"a.ogg", hash20 + "00", 43});  // known names keep their place
  // The expected order is new.ogg, then a.ogg, then sub/b c.ogg. Each line is written as the hash,
  // a space, the size right-aligned in ten columns, a space and the name. Size 7 therefore follows
  // the hash after one separator and nine padding spaces, and a 22-character hash is not padded.
  ASSERT_TRUE(manifest.save_file(path_.c_str()));
  EXPECT_EQ(read(path_),
            "# This is an automatically generated file - do not modify\n"
            "# It contains a list of the files currently managed by the\n"
            "# updater.  Changing or deleting it may cause your next\n"
            "# update to download far more things than it needs.\n"
            "\n" +
                hash20 + "          7 new.ogg\n" + hash20 + "00         43 a.ogg\n" + hash20 +
                "ff         -1 sub/b c.ogg\n");
}

// A 10-character hash is still written, with the same ten-column size field, and a warning names
// its length.
TEST_F(ManifestFileTest, ShortHashesAreWrittenWithAWarning) {
  log_capture log(1);
  mzu_file_manifest manifest;
  manifest.append({"x.ogg", "0123456789", 1});
  ASSERT_TRUE(manifest.save_file(path_.c_str()));
  EXPECT_TRUE(log.contains("kesl_updater.fwarn Error in mzu_file_manifest::save_file(), file 'x.ogg' had short hash "
                           "len of 10.\n"));
  EXPECT_NE(read(path_).find("0123456789          1 x.ogg\n"), std::string::npos);
}

// The 3009-character name checks that reading is not limited to lines of a kilobyte. The header
// comments are skipped, so two entries come back, in file order.
TEST_F(ManifestFileTest, ReadsBackWhatItWroteEvenWithNamesLongerThanAKilobyte) {
  const std::string long_name = "deep/" + std::string(3000, 'n') + " tail.ogg";
  mzu_file_manifest written;
  written.append({"plain.ogg", hash20, 1});
  written.append({long_name, hash20, 2});
  ASSERT_TRUE(written.save_file(path_.c_str()));

  mzu_file_manifest read_back;
  ASSERT_TRUE(read_back.load_file(path_.c_str()));
  ASSERT_EQ(read_back.size(), 2);
  ASSERT_NE(read_back.find(long_name), nullptr);
  EXPECT_EQ(read_back.find(long_name)->size, 2);
  EXPECT_EQ(read_back.entries().front().name, "plain.ogg");
}

// A missing file fails first. Then one good line followed by one with an upper-case hash rejects
// everything, and the good entry is not kept either.
TEST_F(ManifestFileTest, OneBadLineOrAMissingFileRejectsTheWholeFile) {
  mzu_file_manifest manifest;
  EXPECT_FALSE(manifest.load_file(path_.c_str()));
  write(hash20 + " 1 good.ogg\n" + "ABCDEF0123456789 2 bad.ogg\n");
  EXPECT_FALSE(manifest.load_file(path_.c_str()));
  EXPECT_EQ(manifest.size(), 0);
  EXPECT_EQ(manifest.path(), path_);  // a later save still knows where to go
}

TEST_F(ManifestFileTest, AFailedSaveIsReportedAndLeavesTheOldFile) {
  write("old contents\n");
  mzu_file_manifest manifest;
  manifest.append({"a.ogg", hash20, 1});
  // Every write by kesl_atomic_file now fails with ENOSPC. It is reset with nullptr right after
  // the save, so later tests use real writes, and the old file must still hold its earlier
  // contents.
  kesl_atomic_file::set_write_function([](int, const void*, std::size_t) -> long {
    errno = ENOSPC;
    return -1;
  });
  log_capture log(1);
  const bool saved = manifest.save_file(path_.c_str());
  kesl_atomic_file::set_write_function(nullptr);
  EXPECT_FALSE(saved);
  EXPECT_TRUE(log.contains("kesl_updater.ferr Error in mzu_file_manifest::save_file() - unable to save file '" +
                           path_ + "'."));
  EXPECT_EQ(read(path_), "old contents\n");
}

TEST_F(ManifestFileTest, ExcludeListTakesTheRestOfEachLineAndSkipsComments) {
  // Blank lines and lines starting with # are skipped, leading whitespace is dropped, and the rest
  // of the line is the name, inner spaces included. "#y.ogg" is therefore a comment, not a name.
  write("# my own sounds\n\n  bells/big bell.ogg\n\tx.ogg\n#y.ogg\n");
  mzu_exclude_list excluded;
  ASSERT_TRUE(excluded.load_file(path_.c_str()));
  EXPECT_EQ(excluded.size(), 2);
  EXPECT_TRUE(excluded.contains("bells/big bell.ogg"));
  EXPECT_TRUE(excluded.contains("x.ogg"));
  EXPECT_FALSE(excluded.contains("y.ogg"));
  EXPECT_FALSE(excluded.contains("#y.ogg"));
  mzu_exclude_list missing;
  EXPECT_FALSE(missing.load_file((folder_ / "none.lst").c_str()));
}

}  // namespace
