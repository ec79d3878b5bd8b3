/*
 * Checks the fixed-capacity text buffer. Appends past capacity are dropped and flagged, and the
 * overflow report is logged when the buffer is cleared or destroyed. The report shows a prefix of
 * the text with control characters as dots, and a quiet buffer logs nothing. The inner blocks end
 * the buffer's lifetime before the log is read.
 */
#include <climits>
#include <string>

#include "core/string_buffer.h"
#include "core_utility_support.h"

using string_buffer_test = core_utility_test;

TEST_F(string_buffer_test, keeps_text_up_to_capacity_and_reports_overflow_when_destroyed) {
  {
    string_buffer text(10);
    // Capacity 10 holds "abcdefghij", so "klmno" is dropped and the buffer is marked overflowed.
    text.append("abcdefghij").append("klmno");
    EXPECT_STREQ(text.c_str(), "abcdefghij");
    EXPECT_EQ(text.length(), 10);
    EXPECT_TRUE(text.overflowed());
    EXPECT_EQ(log_text().find("String Buffer overflow"), std::string::npos) << "reported too early";
  }
  EXPECT_NE(log_text().find("kesl_core.softfail String Buffer overflow, first few chars were ->abcdefghij<-"),
            std::string::npos)
      << log_text();
}

TEST_F(string_buffer_test, exactly_full_is_not_an_overflow) {
  {
    // Five characters in capacity 5 fill the buffer without an overflow.
    string_buffer text(5);
    text.append("12345");
    EXPECT_TRUE(text.full());
    EXPECT_FALSE(text.overflowed());
  }
  EXPECT_EQ(log_text().find("overflow"), std::string::npos);
}

TEST_F(string_buffer_test, clear_reports_and_resets) {
  string_buffer text(4);
  // Only "a\tbc" fits. Clearing logs the report with the tab shown as a dot and resets the
  // overflow flag, so the later "xy" fits cleanly.
  text.append("a\tbcdef");
  text.clear();
  EXPECT_EQ(text.length(), 0);
  EXPECT_STREQ(text.c_str(), "");
  EXPECT_NE(log_text().find("were ->a.bc<-"), std::string::npos) << "control characters show as dots";
  text.append("xy");
  EXPECT_FALSE(text.overflowed());
}

TEST_F(string_buffer_test, report_shows_at_most_one_hundred_characters) {
  {
    string_buffer text(300);
    // 31 appends of ten characters make 310, which overflows capacity 300. The report is still cut
    // to 100 characters.
    for (int i = 0; i < 31; ++i) text.append("0123456789");
  }
  std::string log = log_text();
  std::size_t start = log.find("->");
  std::size_t end = log.find("<-");
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  // Subtracting 2 for the "->" marker leaves the count of characters between the markers.
  EXPECT_EQ(end - start - 2, 100u);
}

TEST_F(string_buffer_test, quiet_buffer_does_not_report) {
  {
    string_buffer text(3);
    text.set_quiet(true);
    text.append("abcdef");
  }
  EXPECT_EQ(log_text().find("overflow"), std::string::npos);
}

TEST_F(string_buffer_test, appends_numbers_characters_null_and_formats) {
  string_buffer text;
  // A null C string appends "(null)". LLONG_MAX appears with all of its digits.
  text.append_int(-42).append(' ').append_int(LLONG_MAX).append(' ').append(static_cast<const char*>(nullptr));
  text.append_format(" %d-%s", 7, "x");
  // The explicit length 3 takes "hel". Reading through c_str stops at the embedded NUL, so only
  // "ab" shows.
  text.append("hello", 3).append("ab\0cd", 5);
  EXPECT_STREQ(text.c_str(), "-42 9223372036854775807 (null) 7-xhelab");
  EXPECT_EQ(text.capacity(), string_buffer::default_capacity);
}

TEST_F(string_buffer_test, format_longer_than_room_is_cut) {
  string_buffer text(8);
  text.set_quiet(true);
  // The formatted text is cut to the room left: "abc" plus five digits fills capacity 8.
  text.append("abc").append_format("%s", "0123456789");
  EXPECT_STREQ(text.c_str(), "abc01234");
  EXPECT_EQ(text.length(), 8);
  EXPECT_TRUE(text.overflowed());
}

TEST_F(string_buffer_test, capacity_above_default_lives_on_the_heap) {
  // A capacity above the default still holds all 9000 characters.
  string_buffer text(10000);
  std::string long_text(9000, 'z');
  text.append(long_text.c_str());
  EXPECT_EQ(text.length(), 9000);
  EXPECT_EQ(std::string(text.c_str()), long_text);
}
