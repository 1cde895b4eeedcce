// Translation files of "id:text" lines.
#include <gtest/gtest.h>

#include "sprock/translation.h"

namespace {

namespace util = tav::util;

// Each line is split at its first colon: the number before it (leading spaces and a '+' sign
// allowed) is the id, and everything after it is the text, with only the final line feed and one
// carriage return before it removed. A line with no colon is skipped. A prefix with no digits,
// such as "x", reads as id 0. Unknown and negative ids give "".
TEST(Translation, lines_ids_and_texts)
{
	util::Translation t("12:a:b\r\n"
	                    "no colon here\n"
	                    "13:plain\n"
	                    "  14:lead\n"
	                    "+15:sign\n"
	                    "x:no digits\n"
	                    "16: untrimmed \n"
	                    "17:two ends\r\r\n"
	                    "18:\n"
	                    "19:last line without end");
	struct Case {
		int id;
		std::string text;
	};
	const Case cases[] = {
	    {12, "a:b"},        {13, "plain"},    {14, "lead"},
	    {15, "sign"},       {0, "no digits"}, {16, " untrimmed "},
	    {17, "two ends\r"}, {18, ""},         {19, "last line without end"},
	    {99, ""},           {-1, ""},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(t.translate(c.id), c.text) << c.id;
	}
	EXPECT_EQ(t.get_id("a:b"), 12);
	EXPECT_EQ(t.get_id("no colon here"), -1);
	EXPECT_EQ(t.get_id("unknown"), -1);
	// get_id matches the whole stored text exactly, and stored texts never keep their line feed,
	// so "plain\n" is unknown and gives -1.
	EXPECT_EQ(t.get_id("plain\n"), -1);
}

// A repeated id replaces its text and drops the old text from the reverse lookup. A text shared by
// two ids maps to the later one, so "same" gives 7 and "kept" gives 8 once 9 has been replaced by
// "other".
TEST(Translation, later_lines_win)
{
	util::Translation t("5:first\n"
	                    "6:same\n"
	                    "7:same\n"
	                    "5:second\n"
	                    "8:kept\n"
	                    "9:kept\n"
	                    "9:other\n");
	EXPECT_EQ(t.translate(5), "second");
	EXPECT_EQ(t.get_id("first"), -1) << "no id holds that text any more";
	EXPECT_EQ(t.get_id("same"), 7);
	EXPECT_EQ(t.get_id("kept"), 8);
	EXPECT_EQ(t.get_id("other"), 9);
}

TEST(Translation, entire_translation_in_id_order)
{
	util::Translation t("3:c\n1:a\n2:b\n");
	EXPECT_EQ(t.get_entire_translation(), "abc");
	EXPECT_EQ(util::Translation("").get_entire_translation(), "");
}

TEST(Translation, a_very_long_line_stays_one_text)
{
	std::string long_text(12000, 'w');
	// The 12000-byte text must come back whole, and the line after it must still parse as its own
	// entry, id 2.
	util::Translation t("1:" + long_text + "\n2:after\n");
	EXPECT_EQ(t.translate(1), long_text);
	EXPECT_EQ(t.translate(2), "after");
	EXPECT_EQ(t.translate(0), "");
}

} // namespace
