// Counting, stepping, cutting and building UTF-8 text.
#include <gtest/gtest.h>

#include "sprock/utf8.h"

namespace {

namespace util = tav::util;

const std::string two_byte_pair_and_x = "\xc3\xa9\xc3\xb6x"; // "éöx"
const std::string mixed = "a\xe2\x82\xac\xf0\x9f\x98\x80z";  // "a€😀z"

TEST(UTF8, lengths)
{
	EXPECT_EQ(util::utf8_len(two_byte_pair_and_x), 3);
	EXPECT_EQ(util::utf8_len(mixed), 4);
	// Counting stops at the embedded NUL, so only "ab" is counted out of five bytes.
	EXPECT_EQ(util::utf8_len(std::string("ab\0cd", 5)), 2);
	EXPECT_EQ(util::utf8_len(""), 0);

	struct Case {
		std::string text;
		int n;
		int bytes;
	};
	// utf8_len_bytes gives the byte length of the first n characters. For "éöx", two two-byte
	// characters give 4. Only -1 means the whole text (5); 0 and -2 both give 0, and n past the
	// end clamps to the text's size.
	const Case cases[] = {
	    {two_byte_pair_and_x, 2, 4},
	    {two_byte_pair_and_x, -1, 5},
	    {two_byte_pair_and_x, 0, 0},
	    {two_byte_pair_and_x, -2, 0},
	    {two_byte_pair_and_x, 10, 5},
	    {"", 3, 0},
	    {mixed, 3, 8},
	    {mixed, 1, 1},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(util::utf8_len_bytes(c.text, c.n), c.bytes) << c.n;
	}
}

TEST(UTF8, stepping_and_indexing)
{
	// utf8_char_next decodes the character at pos and moves pos past it, so the four calls walk 1
	// + 3 + 4 + 1 = 9 bytes, the full size of mixed.
	int pos = 0;
	const unsigned int expected[] = {'a', 0x20ac, 0x1f600, 'z'};
	for (unsigned int cp : expected) {
		EXPECT_EQ(util::utf8_char_next(mixed, pos), cp);
	}
	EXPECT_EQ(pos, static_cast<int>(mixed.size()));
	EXPECT_EQ(util::utf8_char_offset(mixed, 1), 0x20acu);
	EXPECT_EQ(util::utf8_char(mixed, 2), 0x1f600u);
	EXPECT_EQ(util::utf8_char(mixed, 3), static_cast<unsigned int>('z'));
	// An index past the last character, or a negative one, yields 0.
	EXPECT_EQ(util::utf8_char(mixed, 4), 0u);
	EXPECT_EQ(util::utf8_char(mixed, -1), 0u);
}

TEST(UTF8, a_sequence_cut_off_by_the_end_is_not_read_past)
{
	// Lead bytes promising more bytes than the text has.
	const std::string truncated[] = {"a\xe2\x82", "\xf0", "\xc3", "ab\xf0\x9f\x98"};
	// Each text ends inside a sequence whose lead byte claims more bytes than remain. Stepping
	// must land exactly on the end within ten steps, and lengths and substrings must stay within
	// the text.
	for (const auto &text : truncated) {
		int pos = 0;
		int steps = 0;
		while (pos < static_cast<int>(text.size()) && steps < 10) {
			util::utf8_char_next(text, pos);
			steps++;
		}
		EXPECT_EQ(pos, static_cast<int>(text.size()));
		EXPECT_LE(util::utf8_len_bytes(text, -1), static_cast<int>(text.size()));
		EXPECT_LE(util::utf8_substr(text, 0, -1).size(), text.size());
		util::utf8_char(text, util::utf8_len(text) - 1);
	}
	int pos = 0;
	// A cut-off sequence decodes to 0 and leaves pos at the end (2). A pos already past the end is
	// left unchanged and also yields 0.
	EXPECT_EQ(util::utf8_char_next(std::string("\xe2\x82"), pos), 0u);
	EXPECT_EQ(pos, 2);
	pos = 5;
	EXPECT_EQ(util::utf8_char_next(std::string("ab"), pos), 0u);
	EXPECT_EQ(pos, 5);
}

TEST(UTF8, encoding)
{
	struct Case {
		unsigned int cp;
		std::string bytes;
	};
	// Cases sit on both sides of each UTF-8 width boundary: 0x7f/0x80 for one and two bytes,
	// 0x7ff/0x800 for two and three, 0xffff/0x10000 for three and four.
	const Case cases[] = {
	    {0, ""},
	    {'A', "A"},
	    {0x7f, "\x7f"},
	    {0x80, "\xc2\x80"},
	    {0xe9, "\xc3\xa9"},
	    {0x7ff, "\xdf\xbf"},
	    {0x800, "\xe0\xa0\x80"},
	    {0x20ac, "\xe2\x82\xac"},
	    {0xffff, "\xef\xbf\xbf"},
	    {0x10000, "\xf0\x90\x80\x80"},
	    {0x1f600, "\xf0\x9f\x98\x80"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(util::utf8_char_to_string(c.cp), c.bytes) << std::hex << c.cp;
		// Code point 0 encodes to no bytes, so there is nothing to decode back.
		if (c.cp != 0) {
			EXPECT_EQ(util::utf8_char_offset(c.bytes, 0), c.cp) << "round trip of " << std::hex << c.cp;
		}
	}
}

TEST(UTF8, substrings)
{
	struct Case {
		int start, count;
		std::string expected;
	};
	// start and count are in characters; a count of -1 takes the rest. Counts past the end clip to
	// what exists: start 3, count 5 gives just "z". A start at or beyond the length gives "".
	const Case cases[] = {
	    {1, -1, "\xe2\x82\xac\xf0\x9f\x98\x80z"}, // drops the first character only
	    {0, 2, "a\xe2\x82\xac"},
	    {2, 1, "\xf0\x9f\x98\x80"},
	    {3, 5, "z"},
	    {4, -1, ""},
	    {9, 1, ""},
	    {0, 0, ""},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(util::utf8_substr(mixed, c.start, c.count), c.expected) << c.start << "," << c.count;
	}
}

} // namespace
