#include <string>

#include "core/string_buffer.h"
#include "core/translit.h"
#include "core_utility_support.h"

using translit_test = core_utility_test;

namespace {

std::string to_ascii(const std::string& utf8) {
  string_buffer out;
  kesl_utf8_to_ascii(utf8.data(), utf8.size(), &out);
  return out.c_str();
}

}  // namespace

TEST_F(translit_test, samples) {
  struct {
    const char* utf8;
    const char* ascii;
  } cases[] = {
      {"plain text\t\r\n", "plain text\t\r\n"},
      {"\xc3\x9c" "ber gr\xc3\xbc\xc3\x9f" "e", "Ueber gruesse"},
      {"Caf\xc3\xa9 cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e", "Cafe creme brulee"},
      {"\xc2\xa5" "5 \xe2\x84\xa2 \xc2\xae \xc2\xb1" "1", "YEN5 TM (R) +-1"},
      {"\xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x80\x94 it\xe2\x80\x99s\xe2\x80\xa6", "\"quoted\" -- it's..."},
      {"\xc5\x81\xc3\xb3" "d\xc5\xba \xc3\x98re \xc3\x86gir", "Lodz Ore AEgir"},
      {"\xce\x91\xce\xb8\xce\xae\xce\xbd\xce\xb1", "Athena"},
      {"\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0", "Moskva"},
      {"e\xcc\x81", "e"},                              // combining accent dropped
      {"\xe2\x82\xac" "10", "EUR10"},
      {"\xe4\xb8\xad", "."},                           // not in the table
      {"\xf0\x9f\x98\x80", "."},                       // beyond the table
      {"a\x01" "b\x11\x12\x14", "ab-\"'"},             // controls dropped, old dash and quote codes mapped
  };
  for (const auto& c : cases) EXPECT_EQ(to_ascii(c.utf8), c.ascii) << c.ascii;
}

TEST_F(translit_test, malformed_utf8_is_decoded_leniently) {
  struct {
    std::string utf8;
    const char* ascii;
  } cases[] = {
      {"\xff" "x", ".x"},                 // a byte that cannot lead anything
      {"\xa0", " "},                      // stray continuation byte: its low six bits, 32
      {"\x81", ""},                       // stray continuation byte giving a control code
      {"\xc3" "A", "A"},                  // lead byte without continuation: code point 3, dropped
      {"\xe0\xa1" "z", "!z"},             // three-byte form cut short: the bits so far, 0x21
      {"\xe0\x83\xbc", "ue"},             // over-long forms are accepted
      {std::string("a\0b", 3), "ab"},     // NUL is a dropped control code
  };
  for (const auto& c : cases) EXPECT_EQ(to_ascii(c.utf8), c.ascii) << c.ascii;
}

TEST_F(translit_test, string_buffer_output_stops_quietly_when_full) {
  {
    string_buffer out(5);
    kesl_utf8_to_ascii("\xc3\x9f\xc3\x9f\xc3\x9f" "abc", &out);
    EXPECT_STREQ(out.c_str(), "sssss");
    EXPECT_FALSE(out.overflowed());
  }
  EXPECT_EQ(log_text().find("overflow"), std::string::npos);
}

TEST_F(translit_test, byte_buffer_output_stops_when_full) {
  char dest[6];
  EXPECT_EQ(kesl_utf8_to_ascii("\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc", dest, sizeof dest), 5);
  EXPECT_STREQ(dest, "ueueu");
  EXPECT_EQ(kesl_utf8_to_ascii("ok", dest, sizeof dest), 2);
  EXPECT_STREQ(dest, "ok");
  char one[1] = {'x'};
  EXPECT_EQ(kesl_utf8_to_ascii("abc", one, 1), 0);
  EXPECT_EQ(one[0], '\0');
}

TEST_F(translit_test, every_table_entry_is_printable_ascii) {
  for (unsigned cp = 128; cp <= 8482; ++cp) {
    for (const char* p = kesl_ascii_for_code_point(cp); *p; ++p) {
      ASSERT_GE(*p, 32) << cp;
      ASSERT_LE(*p, 126) << cp;
    }
  }
  EXPECT_STREQ(kesl_ascii_for_code_point(8482), "TM");
  EXPECT_STREQ(kesl_ascii_for_code_point(8483), ".");
}
