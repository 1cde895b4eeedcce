// The save-slot screen's rows read from the files: empty, readable saves of one or two members,
// and damaged files or saves without their summary, which show as damaged and stop nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/saves.h"
#include "menus/save_slot_gui.h"
#include "temp_dir.h"
#include "velk/save.h"

namespace {

// numbers is {-1, -1} for an absent file and {-2, -2} for a damaged one, and a one-member save has
// -3 as its second number.
struct Slot_Row_Case {
	const char *name;
	std::string text; // the save text written to the slot; "" leaves no file
	bool raw;		  // the bytes are written as they are, not as a save file
	std::string row_text;
	std::pair<int, int> numbers;
	bool exists, corrupt;
};

TEST(Save_Slot_Rows, EachFileShowsAsASaveAnEmptySlotOrADamagedOne)
{
	// play_time is in seconds: 3720 s is 62 minutes and shows as "1:02", while 59 s is under a
	// minute and shows as "0m".
	const std::string two = R"({"game": {"play_time": 3720}, "players": [{"experience": 250}, {"experience": 90}]})";
	const std::string one = R"({"game": {"play_time": 59}, "players": [{"experience": 12}]})";
	// A summary with zero or three members, or with a missing play_time or experience, is reported
	// as corrupt and not as existing, just like unreadable bytes.
	const Slot_Row_Case cases[] = {
		{"no file", "", false, "", {-1, -1}, false, false},
		{"two members", two, false, "1:02", {250, 90}, true, false},
		{"before the second member joined", one, false, "0m", {12, -3}, true, false}, // no second number
		{"three members", R"({"game": {"play_time": 1}, "players": [{"experience": 1}, {"experience": 2}, {"experience": 3}]})",
			false, "", {-2, -2}, false, true},
		{"no party", R"({"game": {"play_time": 1}, "players": []})", false, "", {-2, -2}, false, true},
		{"no play time", R"({"game": {}, "players": [{"experience": 1}]})", false, "", {-2, -2}, false, true},
		{"a member without experience", R"({"game": {"play_time": 1}, "players": [{"name": "Wren"}]})", false, "",
			{-2, -2}, false, true},
		{"not a save file", "garbage that is not compressed", true, "", {-2, -2}, false, true},
		{"length word of 4 GiB", std::string("\xff\xff\xff\xff\x78\x9c\x03\x00\x00\x00\x00\x01", 12), true, "",
			{-2, -2}, false, true},
	};
	for (const Slot_Row_Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Each case sets its own temporary HOME before the slot path is computed, so no file
		// carries over from one case to the next.
		test_support::Temp_Dir home;
		test_support::Scoped_Env home_env("HOME", home.path());
		const std::string path = save_filename(2, "auto");
		// Raw cases write their bytes directly, while the others go through velk::save so the file
		// has the save format around the text.
		if (c.raw) {
			test_support::write_file(path, c.text);
		}
		else if (!c.text.empty()) {
			ASSERT_TRUE(velk::save(c.text, path));
		}
		Save_Slot_Row row = read_save_slot(2, "auto");
		EXPECT_EQ(row.text, c.row_text);
		EXPECT_EQ(row.numbers, c.numbers);
		EXPECT_EQ(row.exists, c.exists);
		EXPECT_EQ(row.corrupt, c.corrupt);
	}
}

TEST(Save_Slot_Rows, TheManualAndTheAutomaticSavesAreReadApart)
{
	test_support::Temp_Dir home;
	test_support::Scoped_Env home_env("HOME", home.path());
	const std::string save = R"({"game": {"play_time": 420}, "players": [{"experience": 7}, {"experience": 8}]})";
	ASSERT_TRUE(velk::save(save, save_filename(4, "save")));
	// This gives a readable manual slot 4 and a damaged autosave slot 0, so each list can only be
	// right if it reads its own files.
	test_support::write_file(save_filename(0, "auto"), "damaged");

	std::vector<Save_Slot_Row> manual = read_save_slots(false);
	ASSERT_EQ(manual.size(), 5u);
	for (int i = 0; i < 4; i++) {
		EXPECT_FALSE(manual[i].exists || manual[i].corrupt) << i;
	}
	EXPECT_TRUE(manual[4].exists);
	// 420 seconds is exactly 7 minutes, so the row shows "7m".
	EXPECT_EQ(manual[4].text, "7m");

	std::vector<Save_Slot_Row> automatic = read_save_slots(true);
	ASSERT_EQ(automatic.size(), 5u);
	EXPECT_TRUE(automatic[0].corrupt);
	// Autosave slot 4 stays empty even though manual slot 4 exists.
	EXPECT_FALSE(automatic[4].exists);
}

} // namespace
