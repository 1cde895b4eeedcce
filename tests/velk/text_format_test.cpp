// Checked formatting of data texts: what printf would give for good formats, and a plain,
// crash-free result for every format that does not fit its arguments.
#include <gtest/gtest.h>

#include <string>

#include "velk/text_format.h"
#include "velk_fixture.h"

using velk::format_text;

namespace {

struct Case {
	const char *format;
	const char *expected;
};

struct Args_Case {
	const char *format;
	std::vector<velk::Format_Arg> args;
	const char *expected;
};

TEST(Text_Format, Good_Formats_Match_Printf)
{
	const Args_Case cases[] = {
	    {"Found %d gold.", {50}, "Found 50 gold."},
	    {"Found %d \xc3\x97 %s.", {50, "Potion"}, "Found 50 \xc3\x97 Potion."},
	    {"100%% sure: %i", {50}, "100% sure: 50"},
	    {"[%5d|%-5d|%05d|%+d]", {50, 50, 50, 50}, "[   50|50   |00050|+50]"},
	    {"[%x|%X|%o|%#x]", {58, 58, 58, 58}, "[3a|3A|72|0x3a]"},
	    {"[%.2f|%e]", {50, 50}, "[50.00|5.000000e+01]"},
	    {"[%8s|%-8s|%.3s]", {"Potion", "Potion", "Potion"}, "[  Potion|Potion  |Pot]"},
	    {"%ld and %hs", {50, "Potion"}, "50 and Potion"}, // length modifiers are ignored
	    {"%2$s then %1$d", {50, "Potion"}, "Potion then 50"},
	    {"no conversions", {50}, "no conversions"},
	    {"", {}, ""},
	};
	for (const Args_Case &c : cases) {
		EXPECT_EQ(format_text(c.format, c.args), c.expected) << c.format;
	}
}

TEST(Text_Format, Faulty_Formats_Never_Read_Past_Or_Misread_Arguments)
{
	const Case cases[] = {
	    // kinds swapped: each argument shows as it is
	    {"%s gold, %d", "50 gold, Potion"},
	    // more conversions than arguments: the extra ones stay as written
	    {"%d %s %s %d", "50 Potion %s %d"},
	    // conversions that would write, print pointers or take widths from the arguments
	    {"%n%p%c", "%n%p%c"},
	    {"%*d|%.*s", "%*d|%.*s"},
	    {"%1000d", "%1000d"},
	    {"%.999f", "%.999f"},
	    {"%0$d %3$s", "%0$d %3$s"},
	    {"trailing %", "trailing %"},
	    {"trailing %-5", "trailing %-5"},
	    {"%99999999999999999999d", "%99999999999999999999d"},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(format_text(c.format, {50, "Potion"}), c.expected) << c.format;
	}
}

TEST(Text_Format, Extremes_Stay_Within_Bounds)
{
	EXPECT_EQ(format_text("%d", {INT_MIN}), "-2147483648");
	EXPECT_EQ(format_text("%u", {-1}), "4294967295");
	EXPECT_EQ(format_text("%256d", {1}).size(), 256u);
	EXPECT_EQ(format_text("%256.256f", {INT_MAX}).size(), 10u + 1 + 256);
	EXPECT_EQ(format_text("%s", {std::string(10000, 'a')}).size(), 10000u);
	EXPECT_EQ(format_text("%s|%s", {"a", std::string("b\0c", 3)}), std::string("a|b\0c", 5));
}

class Text_Format_Translation : public velk_test::Engine_Test {};

TEST_F(Text_Format_Translation, Uses_The_Current_Language)
{
	g().set_translations("1004:%s \xc3\x97 %d\n", "1004:Found %d x %s.\n");
	EXPECT_EQ(velk::format_translation(1004, {"Pocion", 2}), "Pocion \xc3\x97 2");
	EXPECT_EQ(velk::format_translation(1004, {2, "Pocion"}), "2 \xc3\x97 Pocion");
	EXPECT_EQ(velk::format_translation(77, {2}), "");
}

} // namespace
