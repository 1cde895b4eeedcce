// The battle's one-time notices as the player sees them: each stays up its whole time.
#include <gtest/gtest.h>

#include <string>

#include "party_window.h"
#include "velk/general.h"

namespace {

using party_window::Party_Member_GL;

// Choosing Attack shows the target hint ("Pick a target with the arrows and confirm."): it stays
// while the player picks, the notices' whole time, rather than going with the press that showed it.
TEST_F(Party_Member_GL, TheTargetHintStaysUpItsWholeTime)
{
	start_battle({{"Goo"}});
	ASSERT_TRUE(run_until([&] { return menu_open(); }));
	const std::string hint = velk::translate(1332);
	press(SDLK_RETURN);
	ASSERT_EQ(member(0)->get_action(), Ferrowyn_Battle_Player::ACTION_ATTACK);
	ASSERT_TRUE(run_until([&] { return tav::gfx::get_current_notification() == hint; }, 60))
		<< "now showing: " << tav::gfx::get_current_notification();
	const velk::Ticks shown = velk::Globals::get_ticks();
	ASSERT_TRUE(run_until([&] { return tav::gfx::get_current_notification() != hint; }, 400));
	const velk::Ticks up = velk::Globals::get_ticks() - shown;
	EXPECT_GE(up, 2000) << "the hint was up " << up << " ms";
}

} // namespace
