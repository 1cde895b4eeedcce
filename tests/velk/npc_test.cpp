// Characters who talk: dialogue files and the choice of the line said.
#include <gtest/gtest.h>

#include "data_folder.h"
#include "velk/instance.h"
#include "velk/npc.h"
#include "velk_fixture.h"

using velk::Dialogue_Line;

namespace {

struct Parse_Case {
	const char *name;
	std::string text;
	std::vector<Dialogue_Line> expected;
};

TEST(Dialogue_File, Parses_Lines)
{
	const Parse_Case cases[] = {
	    {"guarded then fallback", "12,14|305\n|300", {{{12, 14}, 305}, {{}, 300}}},
	    {"stops at the first empty line", "5|10\n\n|11", {{{5}, 10}}},
	    {"trailing line feed", "5|10\n|11\n", {{{5}, 10}, {{}, 11}}},
	    {"blanks around a line", "  3,4|12  \n\t|7\t", {{{3, 4}, 12}, {{}, 7}}},
	    {"white space only is an entry", "5|10\n   \n|11", {{{5}, 10}, {{}, 0}, {{}, 11}}},
	    {"carriage returns", "5|10\r\n\r\n|11\r\n", {{{5}, 10}, {{}, 0}, {{}, 11}}},
	    {"list ends at an empty element", "12,,14|3", {{{12}, 3}}},
	    {"no bar: no text", "8", {{{8}, 0}}},
	    {"no digits read as 0", "x|y", {{{0}, 0}}},
	    {"signs and digits then junk", "-2,+3|4abc", {{{-2, 3}, 4}}},
	    {"escaped bar does not split", "1\\|2|9", {{{1}, 9}}},
	    {"escaped comma does not split", "1\\,2,3|9", {{{1, 3}, 9}}},
	    {"huge numbers held within int", "99999999999|-99999999999", {{{INT_MAX}, INT_MIN}}},
	    {"empty text", "", {}},
	    {"starts with an empty line", "\n5|10", {}},
	};
	for (const Parse_Case &c : cases) {
		EXPECT_EQ(velk::parse_dialogue(c.text), c.expected) << c.name;
	}
}

class Dialogue_Choice : public velk_test::Engine_Test {
protected:
	void SetUp() override
	{
		Engine_Test::SetUp();
		g().start_new_game();
		g().instance->milestones.assign(8, false);
	}
};

TEST_F(Dialogue_Choice, First_Line_With_Every_Milestone_Complete)
{
	auto lines = velk::parse_dialogue("5|10\n3,4|12\n|11");
	EXPECT_EQ(velk::choose_dialogue_line(lines), 2);
	g().instance->set_milestone_complete(3, true);
	EXPECT_EQ(velk::choose_dialogue_line(lines), 2);
	g().instance->set_milestone_complete(4, true);
	EXPECT_EQ(velk::choose_dialogue_line(lines), 1);
	g().instance->set_milestone_complete(5, true);
	EXPECT_EQ(velk::choose_dialogue_line(lines), 0);
}

TEST_F(Dialogue_Choice, Milestones_Outside_The_List_Are_Never_Complete)
{
	g().instance->milestones.assign(8, true);
	auto lines = velk::parse_dialogue("8|1\n-1|2\n2147483647|3\n7|4");
	EXPECT_EQ(velk::choose_dialogue_line(lines), 3);
	EXPECT_EQ(g().instance->num_milestones(), 8);
}

TEST_F(Dialogue_Choice, None_Qualifies)
{
	EXPECT_EQ(velk::choose_dialogue_line(velk::parse_dialogue("5|10")), -1);
	EXPECT_EQ(velk::choose_dialogue_line({}), -1);
	g().instance.reset();
	EXPECT_EQ(velk::choose_dialogue_line(velk::parse_dialogue("5|10\n|11")), 1);
}

TEST_F(Dialogue_Choice, Loads_The_File_Of_A_Plain_Name)
{
	test_support::Data_Folder data;
	data.write("text/dialogue/maud/English.utf8", "1|9002\n|9001\n");
	data.write("secret/English.utf8", "|1\n");
	EXPECT_EQ(velk::load_dialogue("maud"), (std::vector<Dialogue_Line>{{{1}, 9002}, {{}, 9001}}));
	EXPECT_TRUE(velk::load_dialogue("nobody").empty());
	EXPECT_TRUE(velk::load_dialogue("").empty());
	EXPECT_TRUE(velk::load_dialogue("../../secret").empty());
	EXPECT_TRUE(velk::load_dialogue("/tmp").empty());
}

} // namespace
