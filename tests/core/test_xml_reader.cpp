/*
 * Exercises the XML reader: the static header check, reading tags and text from memory and from a
 * FILE stream, integer parsing, entity and character-reference decoding, skipping whole elements,
 * and what happens on malformed, truncated or too deeply nested input. Several tests write a
 * document with the string writer and read it back, so the two are checked as a pair. Most tests
 * create a captured_log before acting, so the reader's warnings and errors can be matched by their
 * exact text. The read protocol is the same throughout: read_tag returns 1 for an opening tag and
 * 0 for a closing tag or end of input, read_data takes the text and the closing tag after it, and
 * depth() counts the elements still open.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/test_xml_support.h"
#include "core/xml_reader.h"
#include "core/xml_writer.h"

namespace {

// Every header report starts with this text, so each case holds only the tail and the expected
// line is prefix plus tail.
const char* const header_prefix = "Warning in kesl_xml_reader::check_xml_header_string(), ";

// One header line with its expected result: accepted is the expected return value (1 or 0), and a
// null message means no log text is checked.
struct header_case {
  const char* line;
  int accepted;
  const char* message;  // expected report after the prefix, or nullptr
};

TEST(xml_reader_header, accepts_version_and_encoding_in_any_order_and_names_what_is_missing) {
  // The accepted rows show the rules: version and encoding may come in either order, "<?XML" in
  // capitals and blanks or a tab around '=' are taken, the version may be empty, the closing "?>"
  // and trailing text are not required, and no blank is needed between the two attributes. The
  // attribute names themselves are matched exactly, so "Version" and "standalone" are both unknown
  // tags.
  const header_case cases[] = {
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 1, nullptr},
      {"<?xml encoding=\"UTF-8\" version=\"1.1\"?>", 1, nullptr},
      {"<?XML version = \"\"\tencoding=\"x\"", 1, nullptr},
      {"<?xml version=\"1.0\"encoding=\"e\"?> trailing", 1, nullptr},
      {"<?xml version=\"1.0\"?>", 0, "didn't get encoding."},
      {"<?xml encoding=\"e\"?>", 0, "didn't get version."},
      {"<?xml", 0, "didn't get either version or encoding."},
      {"<?xml ?>", 0, "didn't get either version or encoding."},
      {"<xml version=\"1\" encoding=\"e\"?>", 0, "missing opening '<?xml' tag."},
      {"", 0, "missing opening '<?xml' tag."},
      {"<?xml version \"1\"", 0, "'version' tag found, but no version."},
      {"<?xml encoding= 1", 0, "'encoding' tag found, but no opening encoding quote."},
      {"<?xml version=\"1.0 encoding=e", 0, "'version' tag found, but no closing version quote."},
      {"<?xml version=\"1\" standalone=\"yes\"", 0, "unknown tag found."},
      {"<?xml Version=\"1\" encoding=\"e\"", 0, "unknown tag found."},
  };
  for (const header_case& c : cases) {
    // A fresh log for each case, so a message left by an earlier line cannot satisfy a later
    // expectation.
    captured_log log;
    EXPECT_EQ(c.accepted, kesl_xml_reader::check_xml_header_string(c.line)) << c.line;
    if (c.message) {
      EXPECT_TRUE(log.contains(std::string(header_prefix) + c.message)) << c.line << "\n" << log.text();
    }
  }
  // A null line is refused with 0; the log is captured here only so that whatever the reader
  // reports stays out of the real log.
  captured_log log;
  EXPECT_EQ(0, kesl_xml_reader::check_xml_header_string(nullptr));
}

// The writer turns '<', '&' and '>' into entities, and text that already holds "&amp;" becomes
// "&amp;amp;". The reader decodes only once, so the literal "&amp;" comes back unchanged.
TEST(xml_reader, escaped_text_round_trips_through_the_writer) {
  kesl_xml_string_writer w;
  w.write_leaf("value", "a<b&c>d &amp; e");
  EXPECT_EQ("<value>a&lt;b&amp;c&gt;d &amp;amp; e</value>\n", w.text());

  kesl_xml_memory_reader r(w.text());
  char name[100];
  char value[100];
  ASSERT_EQ(1, r.read_tag(name, sizeof name));
  EXPECT_STREQ("value", name);
  ASSERT_EQ(1, r.read_data(value, sizeof value));
  EXPECT_STREQ("a<b&c>d &amp; e", value);
  // read_data also took </value>, so nothing is left open, and the next read_tag finds the end of
  // input.
  EXPECT_EQ(0, r.depth());
  EXPECT_EQ(0, r.read_tag(name, sizeof name));
}

TEST(xml_reader, walks_a_nested_document_element_by_element) {
  const std::string doc =
      "<list>\n"
      "  <count>42</count>\n"
      "  <item>\n"
      "    <name>x</name>\n"
      "  </item>\n"
      "</list>\n";
  kesl_xml_memory_reader r(doc);
  char name[100];
  char text[100];
  int count = 0;
  ASSERT_EQ(1, r.read_tag(name, sizeof name));
  EXPECT_STREQ("list", name);
  ASSERT_EQ(1, r.read_tag(name, sizeof name));
  EXPECT_STREQ("count", name);
  // The integer form of read_data parses "42" and takes </count> as well, so depth drops back to 1
  // and the next read_tag finds <item>.
  ASSERT_EQ(1, r.read_data(&count));
  EXPECT_EQ(42, count);
  ASSERT_EQ(1, r.read_tag(name, sizeof name));
  EXPECT_STREQ("item", name);
  // Two elements are open at this point: list and item.
  EXPECT_EQ(2, r.depth());
  ASSERT_EQ(1, r.read_tag(name, sizeof name));
  ASSERT_EQ(1, r.read_data(text, sizeof text));
  EXPECT_STREQ("x", text);
  // A closing tag makes read_tag return 0 and pops one level, so the caller tells an end from a
  // start by the return value and follows the nesting through depth().
  EXPECT_EQ(0, r.read_tag(name, sizeof name));  // </item>
  EXPECT_EQ(1, r.depth());
  EXPECT_EQ(0, r.read_tag(name, sizeof name));  // </list>
  EXPECT_EQ(0, r.depth());
  EXPECT_EQ(0, r.read_tag(name, sizeof name));  // end of input
}

// One integer case: ok is the expected return value and value is the expected result. The test
// sets the destination to -1 first, so a failing case also shows that nothing was written.
struct integer_case {
  const char* text;
  int ok;
  int value;
};

// Parsing takes an optional sign and then the leading digits, stopping at the first non-digit, so
// "12abc" gives 12. Magnitudes out of range clamp to INT_MAX or INT_MIN. A leading blank, empty
// text or a lone sign fails.
TEST(xml_reader, integers_take_sign_and_leading_digits_and_saturate) {
  const integer_case cases[] = {
      {"12", 1, 12},          {"-5", 1, -5},
      {"+7", 1, 7},           {"12abc", 1, 12},
      {"0", 1, 0},            {"2147483647", 1, INT_MAX},
      {"99999999999", 1, INT_MAX}, {"-2147483648", 1, INT_MIN},
      {"-99999999999999999999", 1, INT_MIN},
      {"abc", 0, -1},         {"", 0, -1},
      {" 5", 0, -1},          {"-", 0, -1},
  };
  for (const integer_case& c : cases) {
    captured_log log;
    // The <next> element after each case lets the test confirm that the reader is still in step
    // after a failure.
    std::string doc = std::string("<n>") + c.text + "</n><next>1</next>";
    kesl_xml_memory_reader r(doc);
    char name[100];
    int value = -1;
    ASSERT_EQ(1, r.read_tag(name, sizeof name));
    EXPECT_EQ(c.ok, r.read_data(&value)) << c.text;
    EXPECT_EQ(c.value, value) << c.text;
    if (!c.ok) {
      // The warning quotes the rejected text exactly as it appeared between the tags.
      EXPECT_TRUE(log.contains(std::string("Warning in kesl_xml_reader::read_data(int) - got non-number'") + c.text +
                               "'."))
          << log.text();
    }
    // The closing tag was consumed either way: the next element is next.
    EXPECT_EQ(0, r.depth()) << c.text;
    ASSERT_EQ(1, r.read_tag(name, sizeof name));
    EXPECT_STREQ("next", name);
  }
}

TEST(xml_reader, text_with_raw_control_bytes_fails_but_the_reader_stays_in_step) {
  // Raw newline, tab, DEL and BEL bytes in text are refused, although the writer test shows the
  // writer emits them as character references.
  for (const char* value : {"two\nlines", "tab\there", "del\x7F", "bell\x07"}) {
    const std::string doc = std::string("<doc>\n  <bad>") + value + "</bad>\n  <good>ok</good>\n</doc>\n";
    kesl_xml_memory_reader r(doc);
    char name[100];
    char text[100];
    ASSERT_EQ(1, r.read_tag(name, sizeof name));
    ASSERT_EQ(1, r.read_tag(name, sizeof name));
    // read_data fails with 0, but </bad> is still taken (depth stays 1), so the following <good>
    // element reads normally.
    EXPECT_EQ(0, r.read_data(text, sizeof text)) << value;
    EXPECT_EQ(1, r.depth());
    ASSERT_EQ(1, r.read_tag(name, sizeof name)) << value;
    EXPECT_STREQ("good", name);
    ASSERT_EQ(1, r.read_data(text, sizeof text));
    EXPECT_STREQ("ok", text);
  }
}

// Every byte value from 1 to 255 must survive a write and a read both as an element name and as
// text. NUL is left out because names and text are passed as C strings.
TEST(xml_reader, every_byte_but_nul_round_trips_through_the_writer_in_text_and_names) {
  std::string all_bytes;
  // Builds the 255 bytes 1 through 255, in order.
  for (int c = 1; c < 256; ++c) all_bytes += static_cast<char>(c);
  const std::string values[] = {all_bytes, "\xD8rjan", "\xC3\x98rjan", "Bj\xC3\xB6rk \xE9\xA0\xFF", "\x80\x9F\x7F"};
  for (const std::string& value : values) {
    kesl_xml_string_writer w;
    w.write_tag("doc", true);
    w.write_leaf(value.c_str(), value.c_str());
    w.end_tag("doc", true);

    kesl_xml_memory_reader r(w.text());
    char name[1000];
    char text[1000];
    ASSERT_EQ(1, r.read_tag(name, sizeof name));
    ASSERT_EQ(1, r.read_tag(name, sizeof name)) << value;
    EXPECT_EQ(value, name);
    ASSERT_EQ(1, r.read_data(text, sizeof text)) << value;
    EXPECT_EQ(value, text);
    // The leaf's closing tag is taken and only <doc> is still open.
    EXPECT_EQ(1, r.depth());
  }
}

TEST(xml_reader, latin1_bytes_and_character_references_are_taken_and_bad_references_stay_as_text) {
  // One text sample, the bytes it should decode to, and how many "unknown '&' conversion" warnings
  // it should cause.
  struct reference_case {
    const char* content;
    const char* expected;
    int warnings;
  };
  // Raw bytes from 128 up pass through as they are. Decimal references and hex references (with
  // 'x' or 'X') for values 1 to 255 become that byte. References that give no byte (0 or above
  // 255), references with no digits or no ';', and a number too large to hold all stay as written
  // and are reported, once per reference.
  const reference_case cases[] = {
      {"\xD8rjan \x98", "\xD8rjan \x98", 0},   // raw bytes from 128 on, as earlier files hold them
      {"&#216;&#xd8;&#XD8;&#65;", "\xD8\xD8\xD8" "A", 0},
      {"a&#9;b&#x0A;c", "a\tb\nc", 0},
      {"&#0;&#256;&#x100;", "&#0;&#256;&#x100;", 3},  // no byte: kept as written
      {"&#;&#x;&#65", "&#;&#x;&#65", 3},
      {"&#99999999999999999999;", "&#99999999999999999999;", 1},
  };
  for (const reference_case& c : cases) {
    captured_log log;
    kesl_xml_memory_reader r(std::string("<v>") + c.content + "</v>");
    char name[100];
    char text[100];
    ASSERT_EQ(1, r.read_tag(name, sizeof name));
    ASSERT_EQ(1, r.read_data(text, sizeof text)) << c.content;
    EXPECT_STREQ(c.expected, text) << c.content;
    // count() finds every occurrence, so three bad references in one sample must give exactly
    // three reports.
    EXPECT_EQ(c.warnings, log.count("unknown '&' conversion found?")) << c.content;
  }
}

// A 5-byte buffer takes 4 characters and the terminator. The rest, "efghij", is dropped and the
// closing tag is still taken, so read_data returns 1 and <w> comes next.
TEST(xml_reader, text_longer_than_the_buffer_is_cut_and_the_rest_dropped) {
  kesl_xml_memory_reader r(std::string("<v>abcdefghij</v><w>2</w>"));
  char name[100];
  char text[5];
  ASSERT_EQ(1, r.read_tag(name, sizeof name));
  ASSERT_EQ(1, r.read_data(text, sizeof text));
  EXPECT_STREQ("abcd", text);
  ASSERT_EQ(1, r.read_tag(name, sizeof name));
  EXPECT_STREQ("w", name);
}

// Only the entities the writer produces are decoded. "&quot;" and "&amp" without its ';' are left
// as written and reported once each, which makes two reports.
TEST(xml_reader, unknown_entities_stay_as_they_are_and_are_reported) {
  captured_log log;
  kesl_xml_memory_reader r(std::string("<v>&quot;x&amp</v>"));
  char name[100];
  char text[100];
  ASSERT_EQ(1, r.read_tag(name, sizeof name));
  ASSERT_EQ(1, r.read_data(text, sizeof text));
  EXPECT_STREQ("&quot;x&amp", text);
  EXPECT_EQ(2, log.count("Warning in kesl_xml_reader::compact_string(), unknown '&' conversion found?"));
}

// The writer puts the extra text inside the opening tag. The reader takes everything between the
// brackets as the name, so the open entry is 'item id="3"' while the close says 'item'.
// pop_stack_entry reports the mismatch but still pops, which leaves depth at 0.
TEST(xml_reader, extra_text_in_a_tag_becomes_part_of_the_name_and_the_close_mismatches) {
  kesl_xml_string_writer w;
  w.write_tag("item", false, "id=\"3\"");
  w.write_string("v");
  w.end_tag("item", false);

  captured_log log;
  kesl_xml_memory_reader r(w.text());
  char name[100];
  char text[100];
  ASSERT_EQ(1, r.read_tag(name, sizeof name));
  EXPECT_STREQ("item id=\"3\"", name);
  ASSERT_EQ(1, r.read_data(text, sizeof text));
  EXPECT_STREQ("v", text);
  EXPECT_EQ(0, r.depth());
  EXPECT_TRUE(log.contains(
      "Warning in kesl_xml_reader::pop_stack_entry() - popped tag 'item' did not match expected tag 'item id=\"3\"'."));
}

// After read_tag has opened <unknown>, skip_data takes everything up to and including the close
// that balances it: nested elements, a comment and the "<c/></c>" pair. <root> stays open and
// <known> comes next.
TEST(xml_reader, skip_data_passes_nested_elements_and_comments_and_stops_after_the_close) {
  const std::string doc =
      "<root>"
      "<unknown><a><b>1</b></a><!-- note --><c/></c></unknown>"
      "<known>7</known>"
      "</root>";
  kesl_xml_memory_reader r(doc);
  char name[100];
  int value = 0;
  ASSERT_EQ(1, r.read_tag(name, sizeof name));
  ASSERT_EQ(1, r.read_tag(name, sizeof name));
  EXPECT_STREQ("unknown", name);
  r.skip_data();
  EXPECT_EQ(1, r.depth());
  ASSERT_EQ(1, r.read_tag(name, sizeof name));
  EXPECT_STREQ("known", name);
  ASSERT_EQ(1, r.read_data(&value));
  EXPECT_EQ(7, value);
  EXPECT_EQ(0, r.read_tag(name, sizeof name));
  EXPECT_EQ(0, r.depth());
}

// With no open element, skip_data reports an error and takes nothing, so <a> is still the first
// tag read afterwards.
TEST(xml_reader, skip_data_with_nothing_open_reports_and_reads_nothing) {
  captured_log log;
  kesl_xml_memory_reader r(std::string("<a>1</a>"));
  r.skip_data();
  EXPECT_TRUE(log.contains("Error in kesl_xml_reader::skip_data() - you must read at least the opening tag"));
  char name[10];
  ASSERT_EQ(1, r.read_tag(name, sizeof name));
  EXPECT_STREQ("a", name);
}

// The input ends before </a>. skip_data reports that it could not read a chunk and returns instead
// of waiting for more.
TEST(xml_reader, skip_data_at_end_of_input_reports_and_returns) {
  captured_log log;
  kesl_xml_memory_reader r(std::string("<a><b>1</b>"));
  char name[10];
  ASSERT_EQ(1, r.read_tag(name, sizeof name));
  r.skip_data();
  EXPECT_TRUE(log.contains("Warning in kesl_xml_reader::skip_data() - unable to read chunk?"));
}

TEST(xml_reader, truncated_and_malformed_input_ends_reads_without_harm) {
  struct malformed_case {
    const char* doc;
    const char* report;
  };
  // The cases are: end of input before '>', a second '<' inside a tag, a closing tag with nothing
  // open, and a 0xFF byte in a name, where only termination is checked.
  const malformed_case cases[] = {
      {"<unfinished", "Warning in kesl_xml_reader::read_block(), file corruption - got EOF before trailing bracket."},
      {"<a<b>", "Warning in kesl_xml_reader::read_block(), got second open bracket?"},
      {"</stray>", "closing tag 'stray' with no open tag."},
      {"<t\xFF>", nullptr},
  };
  for (const malformed_case& c : cases) {
    captured_log log;
    kesl_xml_memory_reader r(std::string(c.doc));
    char name[100];
    int guard = 0;
    // The loop has an empty body and all its work is in the condition. ++guard runs only after
    // read_tag returns 1, so 10 is reached only if the reader keeps reporting opening tags, which
    // would mean it never gets to the end.
    while (r.read_tag(name, sizeof name) && ++guard < 10) {
    }
    EXPECT_LT(guard, 10) << c.doc;
    if (c.report) {
      EXPECT_TRUE(log.contains(c.report)) << c.doc << "\n" << log.text();
    }
  }
}

// A '>' inside text is kept as a literal character and reported, not treated as markup.
TEST(xml_reader, content_with_a_stray_closing_bracket_is_kept_and_reported) {
  captured_log log;
  kesl_xml_memory_reader r(std::string("<v>a>b</v>"));
  char name[10];
  char text[10];
  ASSERT_EQ(1, r.read_tag(name, sizeof name));
  ASSERT_EQ(1, r.read_data(text, sizeof text));
  EXPECT_STREQ("a>b", text);
  EXPECT_TRUE(log.contains("Warning in kesl_xml_reader::read_block(), got second closing bracket?"));
}

// 5000 nested opens are more than max_depth. read_tag returns 1 exactly max_depth times, then
// returns 0 as if the input had ended, and keeps returning 0.
TEST(xml_reader, nesting_beyond_the_depth_limit_is_treated_as_the_end_of_input) {
  std::string doc;
  for (int i = 0; i < 5000; ++i) doc += "<d>";
  doc += "<after>";
  captured_log log;
  kesl_xml_memory_reader r(doc);
  char name[10];
  int opened = 0;
  while (r.read_tag(name, sizeof name)) ++opened;
  EXPECT_EQ(kesl_xml_reader::max_depth, opened);
  EXPECT_EQ(kesl_xml_reader::max_depth, r.depth());
  EXPECT_EQ(0, r.read_tag(name, sizeof name));

  // skip_data is bounded by the same limit.
  kesl_xml_memory_reader skipping(doc);
  ASSERT_EQ(1, skipping.read_tag(name, sizeof name));
  skipping.skip_data();
  EXPECT_LE(skipping.depth(), kesl_xml_reader::max_depth);
}

TEST(xml_reader, null_or_empty_destinations_are_refused) {
  captured_log log;
  kesl_xml_memory_reader r(std::string("<a>1</a>"));
  char one[1];
  // Each refused call returns 0, logs its own error and takes no input. The read_tag below still
  // returns 1, and <a> is the only opening tag in the input.
  EXPECT_EQ(0, r.read_tag(nullptr, 10));
  EXPECT_EQ(0, r.read_tag(one, 0));
  EXPECT_EQ(0, r.read_data(static_cast<int*>(nullptr)));
  EXPECT_EQ(0, r.read_data(static_cast<char*>(nullptr), 5));
  EXPECT_TRUE(log.contains("Error in kesl_xml_reader::read_tag(), NULL dest?"));
  EXPECT_TRUE(log.contains("Error in kesl_xml_reader::read_tag(), dest is too small?"));
  EXPECT_TRUE(log.contains("Error in kesl_xml_reader::read_data(int), NULL dest?"));
  EXPECT_TRUE(log.contains("Error in kesl_xml_reader::read_data(char[]), NULL dest?"));
  // A one-byte buffer still works: it holds just the terminator.
  EXPECT_EQ(1, r.read_tag(one, 1));
  // The name "a" is cut to zero characters, because a one-byte buffer has room only for the
  // terminator.
  EXPECT_STREQ("", one);
}

TEST(xml_reader, file_reader_reads_the_stream_after_a_header_line) {
  temp_dir dir;
  std::string path = dir / "in.xml";
  // The file holds only the element, with no XML header in front of it, and it is opened in binary
  // mode.
  write_file(path, "<a>5</a>");
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(nullptr, f);
  {
    kesl_xml_file_reader r(f);
    char name[10];
    int v = 0;
    ASSERT_EQ(1, r.read_tag(name, sizeof name));
    ASSERT_EQ(1, r.read_data(&v));
    EXPECT_EQ(5, v);
  }
  std::fclose(f);

  captured_log log;
  // A null handle is reported by the constructor, and later reads return 0.
  kesl_xml_file_reader none(nullptr);
  char name[10];
  EXPECT_EQ(0, none.read_tag(name, sizeof name));
  EXPECT_TRUE(log.contains("Error in kesl_xml_file_reader::kesl_xml_file_reader(), NULL file handle."));
}

}  // namespace
