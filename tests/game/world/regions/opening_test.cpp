// The opening's words for the device in use and the timing of the darkness after the Fiddler.
#include <gtest/gtest.h>

#include <string>

#include "velk_fixture.h"
#include "world/regions/opening.h"

namespace {

using opening::Input_Device;

// Loads translations in which each id's text is "T" followed by the id, so an expected string
// shows which entries were joined and in what order.
class Opening_Words : public velk_test::Engine_Test {
protected:
	void SetUp() override
	{
		Engine_Test::SetUp();
		std::string texts;
		// For example, 1023 gives the line "1023:T1023"; the same text goes as both arguments of
		// set_translations.
		for (int id : {1019, 1020, 1023, 1024, 1025, 1032})
			texts += std::to_string(id) + ":T" + std::to_string(id) + "\n";
		g().set_translations(texts, texts);
	}
};

TEST_F(Opening_Words, the_control_hint_is_worded_for_the_device)
{
	// On keyboard, the arrow-key flag decides whether the 1023 page leads. Pad and touch give the
	// same words either way, and only touch leaves out the confirm key.
	const struct {
		Input_Device device;
		bool arrow_keys;
		const char *expected;
	} cases[] = {
		{Input_Device::keyboard, true, "T1023^T1024 ENTER T1025"},
		{Input_Device::keyboard, false, "T1024 ENTER T1025"},
		{Input_Device::pad, true, "T1019^T1024 ENTER T1025"},
		{Input_Device::pad, false, "T1019^T1024 ENTER T1025"},
		{Input_Device::touch, true, "T1019^T1020"},
		{Input_Device::touch, false, "T1019^T1020"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(static_cast<int>(c.device));
		EXPECT_EQ(opening::control_hint(c.device, c.arrow_keys, "ENTER"), c.expected);
	}
	EXPECT_EQ(opening::confirm_notification("ENTER"), "T1024 ENTER T1032");
}

// Each direction is checked: rebinding up alone, or right alone after up is restored, is enough to
// give false.
TEST_F(Opening_Words, the_arrow_keys_count_only_while_all_four_directions_are_theirs)
{
	EXPECT_TRUE(opening::arrow_keys_bound());
	g().key_u = SDLK_w;
	EXPECT_FALSE(opening::arrow_keys_bound());
	g().key_u = SDLK_UP;
	g().key_r = SDLK_d;
	EXPECT_FALSE(opening::arrow_keys_bound());
}

TEST(Fiddler_Darkness, runs_five_seconds_in_two_halves_with_the_dark_colour_leading_then_trailing)
{
	// Halves last 2500 ms and t is the time into the current half over 2500. For example, 3750
	// gives (3750 - 2500) / 2500 = 0.5 in the second half, where dark_first is false.
	const struct {
		unsigned elapsed;
		bool running;
		float t;
		bool dark_first;
	} cases[] = {
		{0, true, 0.0f, true},
		{1250, true, 0.5f, true},
		{2499, true, 2499.0f / 2500.0f, true},
		{2500, true, 0.0f, false},
		{3750, true, 0.5f, false},
		{4999, true, 2499.0f / 2500.0f, false},
		{5000, false, 0.0f, true},
		{60000, false, 0.0f, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.elapsed);
		const opening::Darkness_Phase phase = opening::darkness_phase(c.elapsed);
		EXPECT_EQ(phase.running, c.running);
		// Once the darkness has stopped, at 5000 ms and after, only running is checked.
		if (c.running) {
			EXPECT_FLOAT_EQ(phase.t, c.t);
			EXPECT_EQ(phase.dark_first, c.dark_first);
		}
	}
}

} // namespace
