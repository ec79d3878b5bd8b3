/*
 * Tests the XML writer through the in-memory string writer, a file writer and failing_writer,
 * whose sink refuses writes once a byte budget is used up. The checks cover two-blank indentation
 * per nesting level for block tags, escaping of markup and of bytes that are not printable
 * characters, closes with the wrong name or with nothing open, null names and text, names cut to
 * 999 characters, and failed() turning true after a refused write.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/test_xml_support.h"
#include "core/xml_writer.h"

namespace {

// Each chunk is accepted whole only while the budget covers it. Otherwise write_text returns 0 and
// takes none of it, so a write never goes through in part.
class failing_writer : public kesl_xml_writer {
 public:
  int budget = 0;  // bytes accepted before the sink starts refusing

 protected:
  int write_text(const char*, int length) override {
    if (budget >= length) {
      budget -= length;
      return length;
    }
    return 0;
  }
};

TEST(xml_writer, nested_document_is_indented_two_blanks_per_level_with_leaves_on_one_line) {
  kesl_xml_string_writer w;
  // 44 bytes are the 43 characters of the header line plus its newline.
  EXPECT_EQ(44, w.write_header());
  // true makes a block tag that goes on its own line and indents its children. Leaves and tags
  // written with false stay on one line.
  w.write_tag("outer", true);
  w.write_leaf("size", 10);
  w.write_tag("inner", true);
  w.write_leaf("name", "bob");
  w.end_tag("inner", true);
  w.end_tag("outer", true);
  w.new_line();
  EXPECT_EQ(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
      "<outer>\n"
      "  <size>10</size>\n"
      "  <inner>\n"
      "    <name>bob</name>\n"
      "  </inner>\n"
      "</outer>\n"
      "\n",
      w.text());
  EXPECT_EQ(0, w.depth());
  EXPECT_FALSE(w.failed());
}

TEST(xml_writer, escapes_markup_as_entities_and_bytes_that_are_no_printable_character_as_references) {
  kesl_xml_string_writer w;
  // Names are escaped the same way as text. '&' becomes "&amp;" and 0x98 becomes "&#152;", while
  // 0xE9, 0xA0 and 0xFF are written raw. DEL, 0x80 to 0x9F, tab, newline and 0x01 become decimal
  // references, and quotes are left alone.
  w.write_tag("a&b\x98", false);
  w.write_string("x<y>z&\"q' \xE9\xA0\xFF\x7F\x80\x9F\t\n\x01");
  w.end_tag("a&b\x98", false);
  EXPECT_EQ("<a&amp;b&#152;>x&lt;y&gt;z&amp;\"q' \xE9\xA0\xFF&#127;&#128;&#159;&#9;&#10;&#1;</a&amp;b&#152;>\n",
            w.text());
}

TEST(xml_writer, extra_text_is_written_unescaped_after_a_blank) {
  kesl_xml_string_writer w;
  // The extra text follows the name after one blank and is written exactly as given, so a '<'
  // inside it is not escaped.
  w.write_tag("item", false, "id=\"a<b\"");
  w.write_string("v");
  w.end_tag("item", false);
  EXPECT_EQ("<item id=\"a<b\">v</item>\n", w.text());
}

TEST(xml_writer, closing_a_different_name_reports_and_writes_the_open_one) {
  captured_log log;
  kesl_xml_string_writer w;
  w.write_tag("open", false);
  // The wrong name is reported, but the element that is actually open is the one closed.
  w.end_tag("other", false);
  EXPECT_EQ("<open></open>\n", w.text());
  EXPECT_TRUE(log.contains("Warning in kesl_xml_writer::end_tag(), tried to close wrong tag."));
}

TEST(xml_writer, closing_with_nothing_open_writes_a_bogus_tag_and_reports) {
  captured_log log;
  kesl_xml_string_writer w;
  // With nothing open, end_tag still writes a closing tag, using a placeholder name, and depth
  // stays at 0.
  w.end_tag(nullptr, true);
  EXPECT_EQ("</_BOGUS_ENDING_TAG_>\n", w.text());
  EXPECT_TRUE(log.contains("Error in kesl_xml_writer::end_tag(), tag stack empty."));
  EXPECT_EQ(0, w.depth());
}

TEST(xml_writer, null_name_and_null_text_write_nothing_and_report) {
  captured_log log;
  kesl_xml_string_writer w;
  w.write_tag(nullptr, true);
  w.write_string(nullptr);
  EXPECT_EQ("", w.text());
  EXPECT_EQ(0, w.depth());
  EXPECT_TRUE(log.contains("Error in kesl_xml_writer::write_tag(), NULL tag."));
  EXPECT_TRUE(log.contains("Error in kesl_xml_writer::write_string(), NULL data."));
}

TEST(xml_writer, element_names_are_cut_to_999_characters) {
  kesl_xml_string_writer w;
  std::string long_name(1500, 'n');
  w.write_tag(long_name.c_str(), false);
  // A null name closes the open element using the name it was opened with, which here is the name
  // already cut to 999 characters.
  w.end_tag(nullptr, false);
  std::string kept(999, 'n');
  EXPECT_EQ("<" + kept + "></" + kept + ">\n", w.text());
}

TEST(xml_writer, a_refused_write_stays_reported_and_the_header_count_is_zero) {
  failing_writer w;
  w.budget = 0;
  EXPECT_EQ(0, w.write_header());
  EXPECT_TRUE(w.failed());

  failing_writer late;
  // 50 bytes cover the 44-byte header but not the next write as well, so a later write is refused
  // and failed() turns true.
  late.budget = 50;
  late.write_header();
  EXPECT_FALSE(late.failed());
  late.write_tag("container", true);
  late.end_tag("container", true);
  EXPECT_TRUE(late.failed());
}

TEST(xml_writer, file_writer_writes_to_the_stream) {
  temp_dir dir;
  std::string path = dir / "out.xml";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  {
    kesl_xml_file_writer w(f);
    w.write_leaf("k", "v&");
    EXPECT_FALSE(w.failed());
  }
  std::fclose(f);
  EXPECT_EQ("<k>v&amp;</k>\n", read_file(path));
}

TEST(xml_writer, file_writer_without_a_stream_reports_and_fails) {
  captured_log log;
  kesl_xml_file_writer w(nullptr);
  w.write_leaf("k", "v");
  EXPECT_TRUE(w.failed());
  EXPECT_TRUE(log.contains("Error in kesl_xml_file_writer::kesl_xml_file_writer(), NULL file handle."));
}

}  // namespace
