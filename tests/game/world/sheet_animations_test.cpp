// The sheet's list of animated tiles as the data build writes it, read back for the maps.
#include <gtest/gtest.h>

#include <string>

#include "sprock/error.h"
#include "world/sheet_animations.h"

namespace {

TEST(Sheet_Animations, reads_every_block_with_its_frames)
{
	const auto blocks = parse_sheet_animations("animate 4 2 1 1 400 9 2 10 2\n\nanimate 3 0 2 1 700 4 0\n", "anim");
	ASSERT_EQ(blocks.size(), 2u);
	EXPECT_EQ(blocks[0].topleft, (tav::util::Point<int>{4, 2}));
	EXPECT_EQ(blocks[0].size, (tav::util::Size<int>{1, 1}));
	EXPECT_EQ(blocks[0].delay, 400);
	ASSERT_EQ(blocks[0].alternatives.size(), 2u);
	EXPECT_EQ(blocks[0].alternatives[1], (tav::util::Point<int>{10, 2}));
	EXPECT_EQ(blocks[1].size, (tav::util::Size<int>{2, 1}));
	EXPECT_EQ(blocks[1].delay, 700);
}

TEST(Sheet_Animations, a_line_that_is_no_block_is_named_in_the_error)
{
	const struct {
		const char *text;
		const char *where;
	} cases[] = {
		{"animate 4 2 1 1 400\n", "anim:1"},		   // no further frame
		{"animate 4 2 1 1 400 9\n", "anim:1"},		   // half a frame
		{"animate 4 2 0 1 400 9 2\n", "anim:1"},	   // an empty block
		{"animate 4 2 1 1 0 9 2\n", "anim:1"},		   // no time per frame
		{"animate 4 2 1 1 400 9 2\nanimation\n", "anim:2"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		try {
			parse_sheet_animations(c.text, "anim");
			ADD_FAILURE() << "accepted";
		}
		catch (const tav::util::Error &e) {
			EXPECT_NE(e.error_message.find(c.where), std::string::npos) << e.error_message;
		}
	}
}

} // namespace
