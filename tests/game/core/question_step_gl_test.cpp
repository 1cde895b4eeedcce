// Questions asked during a battle on the real engine and main loop: their boxes paged and their
// answers picked with keys through SDL's queue, the answers coming in below the box (frames read
// back as they are shown), each answer reaching the step that waits on its own question.
#include <gtest/gtest.h>

#include <vector>

#include "../battle/party_window.h"
#include "answer_reader.h"
#include "area_beats.h"
#include "core/question_step.h"
#include "menus/widgets/widget.h"

using party_window::Party_Member_GL;

namespace {

using game_test::Answer_Reader;

// The answers on top, come to rest, so that keys reach them.
bool answers_ready()
{
	return game_test::top<Positioned_Multiple_Choice_GUI>() != nullptr;
}

class Question_GL : public Party_Member_GL {
protected:
	// Pages the box with the action key until the answers are up and at rest.
	void open_answers()
	{
		for (int i = 0; i < 20 && !answers_ready(); i++) {
			press(SDLK_RETURN);
			run_until(answers_ready, 20);
		}
		ASSERT_TRUE(answers_ready()) << "the answers never opened";
	}
	// Picks the row of the answers up with the down and action keys.
	void choose(int row)
	{
		for (int i = 0; i < row; i++)
			press(SDLK_DOWN);
		press(SDLK_RETURN);
		run_for(30);
	}
};

} // namespace

TEST_F(Question_GL, TheAnswersFadeInWhereTheyStandInsteadOfGrowingOutOfNothing)
{
	// The screens' transitions on the fixture's platform clock, installed again after the engine's start.
	test::Fake_Platform_Clock screens_clock(platform_clock.now());
	start_battle({{"Goo"}});
	ASSERT_TRUE(run_until([&] { return menu_open(); }));
	do_question("", "Which way?", velk::DIALOGUE_SPEECH, {"North", "South"}, nullptr);
	// Every frame from here on, the top right quarter of the view where the answers open.
	const int x0 = 72, y0 = 0, w = 72, h = 60;
	std::vector<std::vector<unsigned char>> frames;
	services.before_present = [&] {
		const float s = tav::sprock::scale;
		frames.push_back(test_support::read_target(tav::sprock::screen_offset.x + static_cast<int>(x0 * s),
			tav::sprock::screen_offset.y + static_cast<int>(y0 * s), static_cast<int>(w * s), static_cast<int>(h * s)));
	};
	for (int i = 0; i < 20 && !game_test::answers_showing(); i++) {
		press(SDLK_RETURN);
		run_until([] { return game_test::answers_showing(); }, 20);
	}
	ASSERT_TRUE(game_test::answers_showing()) << "the answers never opened";
	// The first frame of the answers is the last one taken; the one before it has none.
	const size_t opened = frames.size() - 1;
	run_for(6); // a tenth of a second
	const size_t coming = frames.size() - 1;
	run_for(24);
	const size_t shown = frames.size() - 1;
	services.before_present = nullptr;
	ASSERT_GT(opened, 0u);
	const std::vector<unsigned char> &before = frames[opened - 1];
	auto pixel = [](const std::vector<unsigned char> &f, size_t i) {
		return test_support::RGBA{f[i], f[i + 1], f[i + 2], f[i + 3]};
	};
	int answer_pixels = 0, coming_in = 0, not_yet_there = 0;
	for (size_t i = 0; i + 3 < before.size(); i += 4) {
		if (pixel(frames[shown], i) == pixel(before, i))
			continue;
		answer_pixels++;
		if (pixel(frames[coming], i) != pixel(before, i))
			coming_in++;
		if (pixel(frames[coming], i) != pixel(frames[shown], i))
			not_yet_there++;
	}
	ASSERT_GT(answer_pixels, 400);
	ASSERT_GT(not_yet_there, answer_pixels / 2) << "a tenth of a second in, the answers are already at rest";
	// Fading in, every pixel of the answers shows some of them already; growing out of nothing,
	// only a small box towards the middle of the screen would.
	EXPECT_GT(coming_in, answer_pixels * 95 / 100) << coming_in << " of " << answer_pixels;
}

TEST_F(Question_GL, EachAnswerReachesTheStepWaitingOnItsOwnQuestion)
{
	start_battle({{"Goo"}});
	ASSERT_TRUE(run_until([&] { return menu_open(); }));
	Answer_Reader way(nullptr), door(nullptr), stay(nullptr);
	do_question("", "Which way?", velk::DIALOGUE_SPEECH, {"North", "South"}, &way);
	ASSERT_NO_FATAL_FAILURE(open_answers());
	// A second question asked while the first one's answers are up.
	do_question("", "Which door?", velk::DIALOGUE_SPEECH, {"Red", "Blue", "Green"}, &door);
	run_for(5);
	choose(1);
	EXPECT_EQ(way.answers, std::vector<int>{1});
	EXPECT_TRUE(door.answers.empty()) << "the first answer reached the second question";
	ASSERT_NO_FATAL_FAILURE(open_answers());
	choose(2);
	// A third once both have ended.
	do_question("", "Stay?", velk::DIALOGUE_SPEECH, {"Yes", "No"}, &stay);
	ASSERT_NO_FATAL_FAILURE(open_answers());
	choose(0);
	EXPECT_EQ(way.answers, std::vector<int>{1});
	EXPECT_EQ(door.answers, std::vector<int>{2});
	EXPECT_EQ(stay.answers, std::vector<int>{0});
	EXPECT_FALSE(game_test::answers_showing()) << "answers are still up";
}

// The answers may outlive the question: a question asked in a battle that then ends (here the party
// has fallen, and the battle ends ten seconds later) leaves its answers up. An answer picked then is
// no one's: the step that waited is told nothing and the game goes on.
TEST_F(Question_GL, AnAnswerPickedAfterTheBattleThatAskedEndedReachesNobody)
{
	game->instance->players[0].base.hp = 100;
	start_battle({{"Brute", 20, 20, false, 99999}});
	ASSERT_TRUE(run_until([&] { return menu_open(); }));
	press_all({SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}); // defend: the brute's blow still fells her
	ASSERT_TRUE(run_until([&] { return battle->is_gameover(); }, 600));
	Answer_Reader waiting(nullptr);
	do_question("", "Which way?", velk::DIALOGUE_SPEECH, {"North", "South"}, &waiting);
	ASSERT_NO_FATAL_FAILURE(open_answers());
	ASSERT_TRUE(run_until([] { return velk::globals->battle_game == nullptr; }, 1000));
	battle = nullptr; // the loop deleted it, and the question with it
	ASSERT_TRUE(answers_ready()) << "the answers closed with the battle";
	choose(1);
	EXPECT_TRUE(waiting.answers.empty());
	EXPECT_FALSE(game_test::answers_showing());
	run_for(10);
}
