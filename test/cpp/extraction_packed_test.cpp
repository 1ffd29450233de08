// Packing the records of a search for JavaScript: every text once, positions in UTF-16 units,
// one key per group however many entries it has.
#include "references/element_json_file_reference/extraction_packed.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "references/element_json_file_reference/syntax_parser.h"
#include "utf16_oracle.h"

namespace zelvo_project_detector::references::element_json_file_reference {
namespace {

using P = PackedReferences;

using zpd_test::utf16;

struct Unpacked {
  std::u16string type, name, value;
  std::uint32_t name_start, name_end, value_start, value_end;
};

// The packed text as UTF-16, whichever way it is held.
std::u16string text_of(const PackedReferences& packed) {
  if (packed.wide) return packed.utf16;
  std::u16string text;
  for (const char c : packed.latin1) text.push_back(static_cast<unsigned char>(c));
  return text;
}

// What the JavaScript side reads back from a packed result.
std::vector<Unpacked> unpack(const PackedReferences& packed) {
  const std::u16string text = text_of(packed);
  std::vector<Unpacked> out;
  for (std::size_t r = 0; r < packed.count(); ++r) {
    const std::uint32_t* row = &packed.rows[r * P::kColumns];
    const std::uint32_t value_to = r + 1 < packed.count()
                                       ? packed.rows[(r + 1) * P::kColumns + P::kNameAt]
                                       : static_cast<std::uint32_t>(text.size());
    out.push_back(Unpacked{text.substr(row[P::kTypeAt], row[P::kTypeTo] - row[P::kTypeAt]),
                           text.substr(row[P::kNameAt], row[P::kValueAt] - row[P::kNameAt]),
                           text.substr(row[P::kValueAt], value_to - row[P::kValueAt]),
                           row[P::kNameStart], row[P::kNameEnd], row[P::kValueStart],
                           row[P::kValueEnd]});
  }
  return out;
}

PackedReferences pack(std::string_view content) {
  SyntaxParser parser;
  return pack_references(content, extract_element_records(content, parser));
}

TEST(ExtractionPacked, TextsAndPositionsReadBackInUtf16) {
  const std::string content =
      R"({"string": [{"name": "😀", "value": "é𝄞"}, {"name": "b", "value": "x"}],)"
      R"( "色": [{"value": "v", "name": "n"}]})";
  const PackedReferences packed = pack(content);
  const std::vector<Unpacked> got = unpack(packed);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].type, u"\"string\"");
  EXPECT_EQ(got[0].name, u"\"😀\"");
  EXPECT_EQ(got[0].value, u"\"é𝄞\"");
  EXPECT_EQ(got[1].type, u"\"string\"");
  EXPECT_EQ(got[1].value, u"\"x\"");
  EXPECT_EQ(got[2].type, u"\"色\"");
  EXPECT_EQ(got[2].name, u"\"n\"");
  EXPECT_EQ(got[2].value, u"\"v\"");
  // Character offsets in the file are code points, unlike the UTF-16 positions in the text.
  EXPECT_EQ(got[0].name_end - got[0].name_start, 3u);
  EXPECT_EQ(got[0].value_end - got[0].value_start, 4u);
  // Each group's key is stored once.
  const std::u16string text = text_of(packed);
  EXPECT_EQ(text.find(u"\"string\""), text.rfind(u"\"string\""));
  EXPECT_TRUE(packed.wide);
  EXPECT_EQ(text, utf16(R"("string""色""😀""é𝄞""b""x""n""v")"));
}

TEST(ExtractionPacked, EmptyAndKeylessGroups) {
  EXPECT_EQ(pack("").count(), 0u);
  EXPECT_EQ(text_of(pack("{}")), u"");
  // Latin-1 text is held one byte per character.
  const PackedReferences latin1 = pack(R"({"s": [{"name": "café", "value": "ÿ"}]})");
  EXPECT_FALSE(latin1.wide);
  EXPECT_EQ(text_of(latin1), u"\"s\"\"café\"\"ÿ\"");
  const std::vector<Unpacked> got = unpack(pack(R"({"": [{"name": "a", "value": "b"}]})"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, u"\"\"");
  EXPECT_EQ(got[0].name, u"\"a\"");
}

// One huge key with thousands of entries under it: records keep ranges, so neither the records
// nor the packed result grow with key size times entry count.
TEST(ExtractionPacked, HugeSharedKeyStaysWithinTheFileSize) {
  std::string content = "{\"" + std::string(200 * 1024, 'k') + "\": [";
  for (int i = 0; i < 5000; ++i) {
    content += (i ? ", " : "") + std::string("{\"name\": \"n") + std::to_string(i) +
               "\", \"value\": \"v\"}";
  }
  content += "]}";
  SyntaxParser parser;
  const std::vector<ElementRecord> records = extract_element_records(content, parser);
  ASSERT_EQ(records.size(), 5000u);
  EXPECT_LE(records.size() * sizeof(ElementRecord), content.size());
  const PackedReferences packed = pack_references(content, records);
  EXPECT_LE(packed.latin1.size() + 2 * packed.utf16.size() + packed.rows.size() * 4,
            2 * content.size());
  const std::uint32_t* last = &packed.rows[4999 * P::kColumns];
  EXPECT_EQ(last[P::kTypeTo] - last[P::kTypeAt], 200 * 1024 + 2u);
  EXPECT_EQ(last[P::kTypeAt], 0u);
}

}  // namespace
}  // namespace zelvo_project_detector::references::element_json_file_reference
