// The engine globals: the mini-pause and the game clock, translations, dialogue monitors, noise.
#include <gtest/gtest.h>

#include <filesystem>

#include "fake_clock.h"
#include "fake_loop_services.h"
#include "probe_step.h"
#include "recording_globals.h"
#include "sprock/mt19937ar.h"
#include "sprock/sprock.h"
#include "temp_dir.h"
#include "velk/globals.h"
#include "velk/omnipresent.h"

using test::Call_Log;

// The fake clock drives what Globals::get_ticks reads, so setting it to 1000 before mini_pause
// makes the pause begin at 1000 ms.
TEST(Mini_Pause, quit_question_holds_the_game_clock_and_locks_out_a_new_one_for_100_ms)
{
	test::Fake_Clock clock(0);
	test::Globals_Scope g;
	g->start_new_game();
	clock.set(1000);
	g->mini_pause();
	ASSERT_TRUE(g->is_mini_paused());
	ASSERT_EQ(g->questions.size(), 1u);
	EXPECT_TRUE(g->questions[0].back_cancels);
	EXPECT_FALSE(g->questions[0].yes_selected);

	struct Reading {
		velk::Ticks at;
		velk::Ticks game_clock;
	};
	// While the question is open the game clock is held at the 1000 ms the pause began at,
	// whatever the real clock says: at 1500 and at 3000 both readings are 1000.
	for (Reading r : {Reading{1500, 1000}, Reading{3000, 1000}}) {
		clock.set(r.at);
		EXPECT_EQ(velk::Globals::get_ticks(), r.game_clock) << "at " << r.at;
	}
	// Answering at real 3000 closes a pause that began at 1000, so from then on the game clock
	// runs 2000 ms behind: at 5000 it reads 3000.
	g->answer_question(false);
	EXPECT_FALSE(g->is_mini_paused());
	clock.set(5000);
	EXPECT_EQ(velk::Globals::get_ticks(), 3000); // 2000 ms behind for good

	// The fake clock is moved back to 3050 to measure the lockout from the close at 3000: 50 ms
	// after it a new pause is refused, and at 3100, 100 ms after, it opens and a second question
	// is appended.
	clock.set(3050);
	g->mini_pause();
	EXPECT_FALSE(g->is_mini_paused()) << "within 100 ms of the close";
	clock.set(3100);
	g->mini_pause();
	EXPECT_TRUE(g->is_mini_paused());
	EXPECT_EQ(g->questions.size(), 2u);
}

TEST(Mini_Pause, quit_without_an_open_question_leaves_the_game_clock_alone)
{
	test::Fake_Clock clock(0);
	test::Globals_Scope g;
	g->start_new_game();
	clock.set(90000);
	g->quit(true); // a deferred quit of the always-present game
	// With no question ever opened no paused time is taken off, so the game clock equals the real
	// 90000.
	EXPECT_EQ(velk::Globals::get_ticks(), 90000);
}

TEST(Mini_Pause, no_question_and_the_plain_clock_without_a_game_in_progress)
{
	test::Fake_Clock clock(4242);
	test::Globals_Scope g;
	// Without start_new_game no game is in progress, so mini_pause asks nothing and get_ticks
	// returns the fake clock's value unchanged.
	g->mini_pause();
	EXPECT_FALSE(g->is_mini_paused());
	EXPECT_TRUE(g->questions.empty());
	EXPECT_EQ(velk::Globals::get_ticks(), 4242);
}

TEST(Mini_Pause, the_answer_decides_whether_the_games_end)
{
	struct Case {
		bool yes, cancelled, games_end;
	};
	// Each case is yes, cancelled and games_end: only an uncancelled yes ends the games, and a
	// cancelled yes acts like a no.
	for (Case c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
		Call_Log log;
		test::Fake_Clock clock(1000);
		test::Globals_Scope g;
		g->start_new_game();
		g->omnipresent_game = new velk::Omnipresent_Game();
		// A running fade lets the test check that ending the games stops it, while keeping them
		// leaves it fading.
		g->omnipresent_game->start_fade({0, 0, 0, 255}, 0, 10);
		g->area_game = new test::Probe_Area_Game("area", log);
		g->battle_game = new test::Probe_Battle_Game("battle", log);
		g->menu_game = new test::Probe_Game("menu", log);
		g->mini_pause();
		g->answer_question(c.yes, c.cancelled);
		EXPECT_FALSE(g->is_mini_paused());
		EXPECT_EQ(g->area_game == nullptr, c.games_end) << c.yes << c.cancelled;
		EXPECT_EQ(g->battle_game == nullptr, c.games_end);
		EXPECT_EQ(g->menu_game == nullptr, c.games_end);
		EXPECT_EQ(g->omnipresent_game->is_fading(), !c.games_end);
		if (c.games_end) {
			// The probe games log their own deletion, so the log fixes the order of teardown:
			// battle, then menu, then area.
			EXPECT_EQ(log, (Call_Log{"battle deleted", "menu deleted", "area deleted"}));
		}
	}
}

// The game keeps its settings key in its own globals as key_b4: the engine has no member of
// that name for it to hide, and the comma binding is the switch key.
template <typename T>
concept Has_Key_B4 = requires(T t) { t.key_b4; };
static_assert(!Has_Key_B4<velk::Globals>);

TEST(Globals, default_bindings_are_return_escape_e_and_comma_to_switch)
{
	test::Globals_Scope g;
	struct Case {
		const char *name;
		int value;
		int expected;
	};
	// Each case pairs the member's name, used only in the failure message, with the value read
	// from a fresh Globals and the code it must hold.
	const Case cases[] = {
		{"key_b1", g->key_b1, 13},
		{"key_b2", g->key_b2, 27},
		{"key_b3", g->key_b3, 101},
		{"key_switch", g->key_switch, 44},
		{"joy_b1", g->joy_b1, 0},
		{"joy_b4", g->joy_b4, 3},
		{"joy_switch", g->joy_switch, 5},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.value, c.expected) << c.name;
	}
}

TEST(Globals, tag_end_is_spaced_only_for_french)
{
	test::Globals_Scope g;
	struct Case {
		const char *language;
		const char *tag_end;
	};
	// Only the exact "French" gets the spaced " : "; the lowercase "french" gets ": ", so the
	// match is case-sensitive.
	for (Case c : {Case{"French", " : "}, Case{"french", ": "}, Case{"English", ": "}, Case{"Spanish", ": "}}) {
		g->language = c.language;
		EXPECT_EQ(g->tag_end(), c.tag_end) << c.language;
	}
}

TEST(Globals, failed_translation_reload_keeps_the_old_texts)
{
	test_support::Temp_Dir dir;
	std::filesystem::create_directories(dir / "data/text");
	// English is written as well because english_translation is loaded next to the chosen language
	// and must still answer id 7, which the French file lacks.
	test_support::write_file(dir / "data/text/English.utf8", "1014:Quit?\n7:Seven\n");
	test_support::write_file(dir / "data/text/French.utf8", "1014:Quitter ?\n");
	test_support::Scoped_Cwd cwd(dir.path());
	tav::sprock::set_default_settings();
	// The texts are read from the temporary directory made the working directory above; use_cwd is
	// set back to false at the end so later tests are unaffected.
	tav::sprock::use_cwd = true;
	test::Globals_Scope g;

	g->language = "French";
	ASSERT_TRUE(g->load_translation());
	EXPECT_EQ(velk::translate(1014), "Quitter ?");
	EXPECT_EQ(g->english_translation->translate(7), "Seven");

	// No file exists for Klingon, so load_translation fails, and the test checks that the French
	// translation loaded before is kept rather than emptied.
	g->language = "Klingon";
	EXPECT_FALSE(g->load_translation());
	ASSERT_NE(g->translation, nullptr);
	EXPECT_EQ(velk::translate(1014), "Quitter ?");
	tav::sprock::use_cwd = false;
}

TEST(Globals, deleted_steps_leave_the_next_dialogue_monitors_and_the_drawing_hooks)
{
	Call_Log log;
	test::Globals_Scope g;
	g->omnipresent_game = new velk::Omnipresent_Game();
	auto *gone = new test::Probe_Step(nullptr, "gone", log);
	test::Probe_Step stays(nullptr, "stays", log);
	// gone is registered as a dialogue monitor and as both drawing hooks before it is deleted;
	// deleting it has to take it out of each list while stays is kept.
	g->add_next_dialogue_monitor(gone);
	g->add_next_dialogue_monitor(&stays);
	g->omnipresent_game->hook_draw_fore(gone);
	g->omnipresent_game->hook_draw_last(gone);
	delete gone;
	EXPECT_EQ(g->next_dialogue_monitors, (std::vector<velk::Step *>{&stays}));
	// The log is cleared first so that any call reaching the deleted step during draw_fore would
	// show up in it.
	log.clear();
	g->omnipresent_game->draw_fore(); // would call the deleted step
	EXPECT_TRUE(log.empty());
}

TEST(Globals, noise_is_the_same_in_every_run)
{
	std::vector<unsigned char> first;
	{
		test::Globals_Scope g;
		first = g->get_noise_bytes();
	}
	test::Globals_Scope g;
	ASSERT_EQ(first.size(), 256u * 256u * 4u);
	EXPECT_EQ(g->get_noise_bytes(), first);
	// After srand(0) the first bytes of rand(0, 255) equal the first noise bytes, which ties the
	// noise to that generator started from seed 0.
	tav::util::srand(0);
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(first[i], tav::util::rand(0, 255)) << "byte " << i;
	}
}
