// The question after a lost boss battle, answered with keys through SDL's queue: yes asks for the retry, no
// and back do not, and every answer tells the battle that the choice has come.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "battle/battle_game.h"
#include "../menus/dialogs_fixture.h"
#include "sprock/translation.h"
#include "velk/globals.h"

namespace {

class Retry_Battle : public Ferrowyn_Battle_Game {
public:
	Retry_Battle() : Ferrowyn_Battle_Game("", 0) {}
	bool choice_received() const { return retry_choice_received; }
};

class Retry_Question_GL : public dialogs_test::Dialogs_GL {};

} // namespace

TEST_F(Retry_Question_GL, answer_given_with_keys_reaches_the_engine_and_the_battle)
{
	struct Case {
		const char *name;
		std::vector<SDL_Keycode> taps;
		bool retry;
	};
	const std::vector<Case> cases = {
		{"yes", {SDLK_RETURN}, true},
		{"no", {SDLK_RIGHT, SDLK_RETURN}, false},
		{"back", {SDLK_ESCAPE}, false},
	};
	(*globals)->translation =
		std::make_unique<tav::util::Translation>("1331:AGAIN\n1729:YES\n1730:NO\n1732:CANCEL\n");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Retry_Battle battle;
		(*globals)->battle_game = &battle;
		(*globals)->retry_boss_answer = !c.retry;
		battle.show_retry_boss_gui();
		ASSERT_FALSE(tav::sprock::guis.empty());
		auto *question = dynamic_cast<Yes_No_GUI *>(tav::sprock::guis.back());
		ASSERT_NE(question, nullptr);
		// The battle pushed it; its opening transition runs out as open() lets it.
		ASSERT_EQ(tav::sprock::guis.size(), 1u);
		question->pre_draw();
		platform_clock.advance(250);
		question->draw_back();
		for (SDL_Keycode k : c.taps)
			tap_key(k);
		tick();
		EXPECT_EQ((*globals)->retry_boss_answer, c.retry);
		EXPECT_TRUE(battle.choice_received());
		close_all();
		(*globals)->battle_game = nullptr;
	}
}
