/*
 * Checks that kesl_atomic_file writes into a temporary file and replaces the target only on
 * commit, keeping the old contents and leaving no stray file when anything fails. Tests swap the
 * low-level write through set_write_function to force a full disk, short writes and writes that
 * make no progress. TearDown restores the default before the base fixture removes the directory.
 * entries() lists the directory without the log file, so an exact listing proves that no temporary
 * file survived.
 */
#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core_utility_support.h"

class atomic_file_test : public core_utility_test {
 protected:
  void TearDown() override {
    // The hook is set through a static call, so it is shared by the whole class, and a replaced
    // write function left installed would reach every later test.
    kesl_atomic_file::set_write_function(nullptr);
    core_utility_test::TearDown();
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    DIR* dir = ::opendir(dir_.c_str());
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      // The fixture's own log file is skipped; otherwise every listing would include it.
      if (name != "." && name != ".." && name != "test_log.txt") names.push_back(name);
    }
    ::closedir(dir);
    return names;
  }
};

TEST_F(atomic_file_test, commit_replaces_the_target_with_the_mode_asked_for) {
  std::string target = path("vellmoor.cfg");
  write_file(target, "old contents that are longer");
  kesl_atomic_file file(target, 0640);
  ASSERT_TRUE(file.open()) << file.error();
  EXPECT_TRUE(file.write("<config>\n"));
  EXPECT_TRUE(file.write("</config>\n", 10));
  // The target is read between the writes and the commit, to show that the writes go elsewhere
  // until then.
  EXPECT_EQ(read_file(target), "old contents that are longer") << "nothing changes before the commit";
  ASSERT_TRUE(file.commit()) << file.error();
  EXPECT_EQ(read_file(target), "<config>\n</config>\n");
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(), std::vector<std::string>{"vellmoor.cfg"}) << "no temporary file is left";
}

TEST_F(atomic_file_test, failed_write_part_way_keeps_the_old_file_and_says_why) {
  std::string target = path("char.cfg");
  write_file(target, "good old settings");
  int calls = 0;
  // Calls are counted. The first block writes normally, and the second writes half of its bytes
  // and then reports ENOSPC, so the class must keep the old target despite a partly written
  // temporary file.
  kesl_atomic_file::set_write_function([&calls](int fd, const void* data, std::size_t count) -> long {
    if (++calls == 2) {
      // Half of the second block lands, then the disk is full.
      long half = static_cast<long>(::write(fd, data, count / 2));
      (void)half;
      errno = ENOSPC;
      return -1;
    }
    return static_cast<long>(::write(fd, data, count));
  });
  kesl_atomic_file file(target);
  ASSERT_TRUE(file.open());
  EXPECT_TRUE(file.write("first block\n"));
  EXPECT_FALSE(file.write("second block\n"));
  EXPECT_FALSE(file.write("third block\n")) << "once failed, the file stays failed";
  EXPECT_FALSE(file.commit());
  // The error text carries the system message for ENOSPC, so the reason is still there at commit.
  EXPECT_NE(file.error().find("No space left on device"), std::string::npos) << file.error();
  EXPECT_EQ(read_file(target), "good old settings");
  EXPECT_EQ(entries(), std::vector<std::string>{"char.cfg"});
}

TEST_F(atomic_file_test, short_writes_are_continued) {
  std::string target = path("manifest.lst");
  kesl_atomic_file::set_write_function([](int fd, const void* data, std::size_t count) -> long {
    // At most 3 bytes go out per call, so the 31-byte line needs 11 calls, and write must loop on
    // the count returned.
    return static_cast<long>(::write(fd, data, count > 3 ? 3 : count));
  });
  kesl_atomic_file file(target);
  ASSERT_TRUE(file.open());
  ASSERT_TRUE(file.write("a line longer than three bytes\n"));
  ASSERT_TRUE(file.commit()) << file.error();
  EXPECT_EQ(read_file(target), "a line longer than three bytes\n");
}

TEST_F(atomic_file_test, a_write_that_makes_no_progress_fails_instead_of_looping) {
  // A return of 0 would never finish a retry loop on short writes, so the test expects write to
  // give up instead.
  kesl_atomic_file::set_write_function([](int, const void*, std::size_t) -> long { return 0; });
  kesl_atomic_file file(path("x.cfg"));
  ASSERT_TRUE(file.open());
  EXPECT_FALSE(file.write("abc"));
  EXPECT_FALSE(file.commit());
  EXPECT_FALSE(file.error().empty());
}

TEST_F(atomic_file_test, unopened_or_impossible_targets_fail_with_a_reason) {
  kesl_atomic_file missing_dir(path("no/such/dir/file.cfg"));
  EXPECT_FALSE(missing_dir.open());
  EXPECT_NE(missing_dir.error().find("no/such/dir/file.cfg"), std::string::npos) << missing_dir.error();
  EXPECT_FALSE(missing_dir.write("x"));
  EXPECT_FALSE(missing_dir.commit());

  kesl_atomic_file never_opened(path("y.cfg"));
  EXPECT_FALSE(never_opened.commit());
  EXPECT_FALSE(never_opened.error().empty());

  // The target is a directory: the rename fails and the temporary goes away.
  ASSERT_EQ(::mkdir(path("adir").c_str(), 0700), 0);
  write_file(path("adir/inside"), "x");
  kesl_atomic_file onto_directory(path("adir"));
  ASSERT_TRUE(onto_directory.open());
  EXPECT_TRUE(onto_directory.write("data"));
  EXPECT_FALSE(onto_directory.commit());
  EXPECT_NE(onto_directory.error().find("cannot replace"), std::string::npos) << onto_directory.error();
  // Only adir remains, which shows that the failed commit removed its temporary file.
  EXPECT_EQ(entries(), std::vector<std::string>{"adir"});
}

TEST_F(atomic_file_test, an_abandoned_file_leaves_nothing_behind) {
  {
    kesl_atomic_file file(path("abandoned.cfg"));
    ASSERT_TRUE(file.open());
    EXPECT_TRUE(file.write("half"));
  }
  // Leaving the scope without a commit destroys the object, which must delete the temporary file
  // and never create the target.
  EXPECT_TRUE(entries().empty());
}

TEST_F(atomic_file_test, a_target_name_near_the_file_name_limit_can_still_be_written) {
  // The temporary file's name must not grow with the target's: a 250-byte
  // name is legal, and so must be saving it.
  std::string target = path(std::string(250, 'n'));
  kesl_atomic_file file(target);
  ASSERT_TRUE(file.open()) << file.error();
  EXPECT_TRUE(file.write("kept\n"));
  ASSERT_TRUE(file.commit()) << file.error();
  EXPECT_EQ(read_file(target), "kept\n");
  EXPECT_EQ(entries().size(), 1u) << "no temporary file is left beside it";
}
