// The battle base against the fake clock: hits, the turn loop, poison, clean-up, the closing
// sequence, game over and the boss retry, the music kept for the area.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle_fixture.h"
#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "sprock/notifications.h"
#include "sprock/sprock.h"
#include "velk/area_game.h"
#include "velk/battle_rules.h"
#include "wulx3/wulx3.h"

namespace velk_test {

namespace {

using Battle_Hits = Battle_Test;

} // namespace

// ---- the indicator ----

// An attack's name shows for 1500 ms of game clock after it is set; an empty text never shows.
TEST_F(Battle_Test, the_indicator_shows_its_text_for_1500_ms)
{
	Test_Battle b;
	EXPECT_FALSE(b.is_indicator_shown()) << "nothing set yet";
	clock.set(10000);
	b.set_indicator("Bite", true);
	struct Case {
		velk::Ticks now;
		bool shown;
	};
	// The text shows while the clock is below the set time plus 1500. So 11499 is the last shown
	// millisecond and 11500 the first hidden one.
	for (Case c : {Case{10000, true}, Case{11499, true}, Case{11500, false}, Case{20000, false}}) {
		clock.set(c.now);
		EXPECT_EQ(b.is_indicator_shown(), c.shown) << c.now;
	}
	clock.set(30000);
	// Setting an empty text hides the indicator even at the moment it is set.
	b.set_indicator("", true);
	EXPECT_FALSE(b.is_indicator_shown()) << "an empty text";
	EXPECT_EQ(velk::Battle_Game::indicator_display_time, 1500);
}

// ---- starting ----

TEST_F(Battle_Test, start_backs_up_the_area_music_plays_the_battle_music_and_makes_the_party)
{
	add_member("Wren", 50);
	add_member("Tam", 0);
	// The step count is set here so the start can be seen resetting it to 0.
	g().instance->step_count = 40;
	tav::audio::MML *area_music = tav::sprock::music;
	Test_Battle &b = start_battle({new Dummy_Enemy("Goo", 10)});

	EXPECT_EQ(sounds.count(g().battle_start_sound.get()), 1);
	EXPECT_EQ(g().instance->step_count, 0);
	ASSERT_NE(tav::sprock::music, nullptr);
	EXPECT_EQ(tav::sprock::music->get_name(), "music/battle.mml");
	EXPECT_FALSE(area_music->is_playing());
	ASSERT_EQ(b.get_players().size(), 2u);
	EXPECT_EQ(b.get_players()[0]->get_name(), "Wren");
	EXPECT_EQ(b.get_players()[1]->get_stats(), &g().instance->players[1].base);
	// There are two member fighters, the fallen Tam included, and one enemy.
	EXPECT_EQ(b.get_all_entities().size(), 3u);
	EXPECT_EQ(b.get_turn(), 0);
	EXPECT_EQ(b.get_next_turn_time(), 0);

	// Leaving with an area game still there, the area's own score plays again.
	g().area_game = new velk::Area_Game();
	// With an area game present, deleting the battle brings back the very MML object that was
	// playing before and resumes it.
	delete battle;
	g().battle_game = nullptr;
	EXPECT_EQ(tav::sprock::music, area_music);
	EXPECT_TRUE(area_music->is_playing());

	// A battle made but never started (its transition in was cut short) leaves the music alone.
	delete new Test_Battle();
	// Deleting a never-started battle leaves the area music object in place and playing.
	EXPECT_EQ(tav::sprock::music, area_music);
	EXPECT_TRUE(area_music->is_playing());
}

TEST_F(Battle_Test, enemies_striking_first_take_the_first_turn_after_the_party_whatever_its_size)
{
	struct Case {
		int party;
		bool boss;
		bool first_strike_draw;
		int turn;
		velk::Ticks next_turn_time;
		const char *music;
	};
	const Case cases[] = {
		{2, false, true, 2, 2000, "music/battle.mml"},
		{1, false, true, 1, 2000, "music/battle.mml"},
		{3, false, true, 3, 2000, "music/battle.mml"},
		{2, false, false, 0, 0, "music/battle.mml"},
		{2, true, true, 0, 0, "music/boss.mml"}, // a boss never strikes first
	};
	for (const Case &c : cases) {
		// The party is rebuilt for each case so that its size is the case's.
		g().instance->players.clear();
		for (int i = 0; i < c.party; i++) {
			add_member("M" + std::to_string(i), 10);
		}
		tav::gfx::internal::clear_notifications();
		// When the first-strike draw succeeds, the turn goes to the first enemy. Its index in the
		// entity list equals the party size: 2 for a party of two, 3 for three. The next turn then
		// waits until 2000.
		Test_Battle &b = start_battle({new Dummy_Enemy("Goo", 10)}, c.boss, c.first_strike_draw);
		EXPECT_EQ(b.get_turn(), c.turn) << c.party << c.boss << c.first_strike_draw;
		EXPECT_EQ(b.get_next_turn_time(), c.next_turn_time);
		EXPECT_EQ(tav::gfx::get_current_notification(), c.turn > 0 ? "Ambush!" : "");
		EXPECT_EQ(tav::sprock::music->get_name(), c.music);
		// The battle is deleted and its slot cleared so the next case starts a fresh one.
		delete battle;
		g().battle_game = nullptr;
	}
}

// ---- hits ----

TEST_F(Battle_Hits, a_hit_deals_preset_or_computed_damage_scaled_and_at_least_1)
{
	struct Case {
		const char *what;
		float multiplier;
		int number_offset;
		int preset; // 0: ask the damage rule
		int rule;   // what the rule answers
		int dealt;
		bool rule_asked;
	};
	// Worked values: 5 * 2 = 10. 5 * 0.1 comes to less than 1 and is raised to 1. -3 * 0.1 ends at
	// 0, because only damage is raised to 1, never a heal.
	const Case cases[] = {
		{"preset damage, the rule is not asked", 1.0f, 7, 12, 99, 12, false},
		{"computed damage", 1.0f, -4, 0, 9, 9, true},
		{"a miss deals nothing", 1.0f, 0, 0, 0, 0, true},
		{"scaled", 2.0f, 0, 5, 0, 10, false},
		{"scaled to nothing still deals 1", 0.1f, 0, 5, 0, 1, false},
		{"a heal is not raised to 1", 0.1f, 0, -3, 0, 0, false},
	};
	add_member("Wren", 50);
	for (const Case &c : cases) {
		Test_Battle &b = start_battle({new Dummy_Enemy("Goo", 100)});
		b.fixed_damage = c.rule;
		velk::Battle_Entity *goo = b.get_enemies().at(0);
		sounds.played.clear();
		// Each case starts a fresh battle, so Goo always begins at 100 hp and the rule's recorded
		// offsets begin empty.
		int dealt = b.hit(b.get_players()[0], goo, c.multiplier, c.number_offset, c.preset);
		EXPECT_EQ(dealt, c.dealt) << c.what;
		EXPECT_EQ(goo->get_stats()->hp, 100 - c.dealt) << c.what;
		// The rule is asked, with the hit's number offset, only when no preset damage is given.
		EXPECT_EQ(b.asked_offsets, c.rule_asked ? std::vector<int>{c.number_offset} : std::vector<int>{}) << c.what;
		// A miss is only a hit where both the preset and the rule give 0. The heal case is not a
		// miss, so it still gets an effect, the hit sound and a floating number.
		bool missed = c.preset == 0 && c.rule == 0;
		EXPECT_EQ(b.hit_effects.size(), missed ? 0u : 1u) << c.what;
		EXPECT_EQ(sounds.count(g().hit_sound.get()), missed ? 0 : 1) << c.what;
		EXPECT_EQ(b.get_waiting_for_hit(), missed ? 0 : 1) << c.what; // the floating number
		delete battle;
		g().battle_game = nullptr;
	}
}

TEST_F(Battle_Hits, a_killing_blow_plays_the_die_sound_and_the_number_holds_the_next_turn_for_a_second)
{
	add_member("Wren", 50);
	Test_Battle &b = start_battle({new Dummy_Enemy("Goo", 10), new Dummy_Enemy("Mute", 10)});
	auto *goo = static_cast<Dummy_Enemy *>(b.get_enemies()[0]);
	auto *mute = static_cast<Dummy_Enemy *>(b.get_enemies()[1]);
	mute->use_death_sound_flag = false;

	sounds.played.clear();
	// 15 against 10 hp kills Goo, which plays the die sound in place of the hit sound.
	b.hit(b.get_players()[0], goo, 1.0f, 0, 15);
	EXPECT_EQ(goo->get_stats()->hp, 0);
	EXPECT_EQ(sounds.count(g().enemy_die_sound.get()), 1);
	EXPECT_EQ(sounds.count(g().hit_sound.get()), 0);
	// Mute has its death sound turned off, so its killing blow plays the ordinary hit sound
	// instead.
	b.hit(b.get_players()[0], mute, 1.0f, 0, 15);
	EXPECT_EQ(sounds.count(g().enemy_die_sound.get()), 1);
	EXPECT_EQ(sounds.count(g().hit_sound.get()), 1);

	EXPECT_EQ(b.get_waiting_for_hit(), 2);
	// The first run starts both numbers. At 999 ms they still hold, and after two runs at the 1000
	// ms mark none is left.
	b.run(); // the numbers start
	clock.advance(999);
	b.run();
	EXPECT_EQ(b.get_waiting_for_hit(), 2);
	clock.advance(1);
	b.run();
	b.run();
	EXPECT_EQ(b.get_waiting_for_hit(), 0);
}

TEST_F(Battle_Hits, the_damage_rule_reads_the_members_gear_and_names_a_weak_target)
{
	add_member("Wren", 50).base.fixed.attack = 10;
	g().instance->players[0].weapon.stats.attack = 5;
	g().instance->players[0].weapon.stats.strength = 1; // the weapon's element
	Test_Battle &b = start_battle({new Dummy_Enemy("Goo", 100)});
	velk::Battle_Entity *goo = b.get_enemies()[0];
	goo->get_stats()->fixed.defense = 4;
	goo->get_stats()->fixed.weakness = 1;
	tav::util::srand(4); // the first draw of rand(0, 1000) is 967
	// 18 * 1.1934 = 21.48, which truncates to 21. The weapon's element 1 matches Goo's weakness,
	// so the weak notice shows.
	int damage = b.get_damage(b.get_players()[0], goo, 0);
	// (10 + 5) * 1.5 = 22 (truncated), less the defense 4: 18, times 1 + 967 / 5000
	EXPECT_EQ(damage, 21);
	EXPECT_EQ(tav::gfx::get_current_notification(), "Goo is weak to it!");
}

TEST_F(Battle_Hits, poisonous_attackers_poison_survivors_at_their_odds)
{
	struct Venomous : Dummy_Enemy {
		Venomous() : Dummy_Enemy("Asp", 10) {}
		// Odds of 1 make the poison certain. So the single 5-point hit below must poison Wren, who
		// survives it at 45 hp.
		float get_poison_odds() override { return 1.0f; }
	};
	add_member("Wren", 50);
	Test_Battle &b = start_battle({new Venomous()});
	b.hit(b.get_enemies()[0], b.get_players()[0], 1.0f, 0, 5);
	EXPECT_EQ(g().instance->players[0].base.status, 1);
	EXPECT_EQ(tav::gfx::get_current_notification(), "Poisoned!");
}

// ---- turns ----

TEST_F(Battle_Test, turns_go_round_the_list_skipping_fallen_members_and_poison_bites_after_a_turn)
{
	add_member("Wren", 50);
	add_member("Tam", 0);
	add_member("Ash", 30);
	Test_Battle &b = start_battle({new Dummy_Enemy("Goo", 500, 0)});
	auto *goo = static_cast<Dummy_Enemy *>(b.get_enemies()[0]);
	goo->passive = true;
	g().instance->players[2].base.status = 1; // poisoned

	std::vector<int> order;
	// Each tick moves the clock 500 ms and records a turn once it has passed on. It stops after
	// six turns or twelve ticks.
	for (int i = 0; i < 12 && order.size() < 6; i++) {
		int turn = b.get_turn();
		tick(500); // the poison's floating number is gone by the next turn
		if (b.get_turn() != turn) {
			order.push_back(turn);
		}
	}
	EXPECT_EQ(order, (std::vector<int>{0, 2, 3, 0, 2, 3}));
	// Tam has 0 hp and is skipped each round, so its fighter never got a turn.
	EXPECT_EQ(b.fighter(1)->turns, 0);
	EXPECT_EQ(goo->turns, 2);
	EXPECT_EQ(g().instance->players[2].base.hp, 30 - 2 * 5); // a twentieth of 100, twice
	// Poison stays on after it bites; it is not cleared by the damage alone.
	EXPECT_EQ(g().instance->players[2].base.status, 1);
	EXPECT_EQ(sounds.count(g().poison_sound.get()), 2);
}

TEST_F(Battle_Test, a_turn_in_progress_is_polled_until_done_and_no_new_turn_starts_while_a_number_floats)
{
	add_member("Wren", 50);
	Test_Battle &b = start_battle({new Dummy_Enemy("Goo", 500, 0)});
	// With turn_ticks at 3, fighter 0 acts through two ticks. The third tick ends its turn with a
	// 5-point hit on Goo.
	b.fighter(0)->turn_ticks = 3;
	b.fighter(0)->target = b.get_enemies()[0];
	b.fighter(0)->damage = 5;
	tick();
	tick();
	EXPECT_EQ(b.get_acting(), 0);
	EXPECT_EQ(b.get_turn(), 0);
	tick();
	// The turn index has moved, but one number now floats and holds the enemy back.
	EXPECT_EQ(b.get_turn(), 1); // the enemy's turn next
	EXPECT_EQ(b.get_waiting_for_hit(), 1);
	auto *goo = static_cast<Dummy_Enemy *>(b.get_enemies()[0]);
	// Half a second later Goo has not acted and no one is acting. The floating number keeps a new
	// turn from starting.
	tick(500);
	EXPECT_EQ(goo->turns, 0);
	EXPECT_EQ(b.get_acting(), -1);
	tick(500); // the number ends in this tick's Systems
	tick();
	EXPECT_EQ(goo->turns, 1);
}

TEST_F(Battle_Test, poison_that_kills_clears_the_status_and_an_enemy_it_kills_plays_its_die_sound)
{
	add_member("Wren", 50);
	Test_Battle &b = start_battle({new Dummy_Enemy("Goo", 4, 0), new Dummy_Enemy("Boo", 100, 0)});
	auto *goo = static_cast<Dummy_Enemy *>(b.get_enemies()[0]);
	// A max of 100 makes the bite 100 / 20 = 5, more than Goo's 4 hp.
	goo->get_stats()->fixed.max_hp = 100;
	goo->get_stats()->status = 1;
	tick(); // Wren
	clock.advance(1000);
	sounds.played.clear();
	tick(); // Goo: its turn, then the poison
	EXPECT_EQ(goo->turns, 1);
	EXPECT_EQ(goo->get_stats()->hp, 0);
	// The killing bite clears the poison, and the die sound plays in place of the poison sound.
	EXPECT_EQ(goo->get_stats()->status, 0);
	EXPECT_EQ(sounds.count(g().enemy_die_sound.get()), 1);
	EXPECT_EQ(sounds.count(g().poison_sound.get()), 0);
}

TEST_F(Battle_Test, clean_up_removes_dead_enemies_after_their_die_effect_keeping_the_turn_on_its_fighter)
{
	add_member("Wren", 50);
	std::vector<Dummy_Enemy *> enemies = {new Dummy_Enemy("A", 10), new Dummy_Enemy("B", 10), new Dummy_Enemy("C", 10),
		new Dummy_Enemy("D", 10)};
	for (Dummy_Enemy *e : enemies) {
		e->passive = true;
		// With die_time set to 5000, A and B stay listed (five entities) until the clock is set to
		// 5000.
		e->die_time = 5000;
	}
	Test_Battle &b = start_battle(enemies);
	enemies[0]->take_damage(10, 0, 0);
	enemies[1]->take_damage(10, 0, 0);
	tick(); // the numbers start floating
	clock.advance(1000);
	// The turn passes the fallen A and B and stops at C while their die effects run.
	for (int i = 0; i < 10 && b.get_all_entities()[b.get_turn()] != enemies[2]; i++) {
		tick();
	}
	ASSERT_EQ(b.get_all_entities()[b.get_turn()], enemies[2]);
	EXPECT_EQ(b.get_all_entities().size(), 5u);
	clock.set(5000);
	tick(); // C's turn; then A and B go, both before the turn
	// A and B are removed from before the turn's index. The index shifts down by two, so it still
	// points at the fighter after C, which is D.
	ASSERT_EQ(b.get_all_entities().size(), 3u);
	EXPECT_EQ(b.get_all_entities()[b.get_turn()], enemies[3]);
	EXPECT_EQ(enemies[2]->turns, 1);
}

TEST_F(Battle_Test, a_dead_enemy_left_in_the_list_does_not_pull_the_turn_back)
{
	add_member("Wren", 50);
	std::vector<Dummy_Enemy *> enemies = {new Dummy_Enemy("Husk", 10), new Dummy_Enemy("B", 10),
		new Dummy_Enemy("C", 10)};
	for (Dummy_Enemy *e : enemies) {
		e->passive = true;
	}
	// The husk is never removed, so its place stays in the list while the turn keeps going past
	// it.
	enemies[0]->remove_when_dead_flag = false;
	Test_Battle &b = start_battle(enemies);
	enemies[0]->take_damage(10, 0, 0);
	tick();
	clock.advance(1000); // its number and die effect are over
	for (int i = 0; i < 40; i++) {
		tick();
	}
	// One member and three enemies remain, the husk among them.
	ASSERT_EQ(b.get_all_entities().size(), 4u);
	// One round is four ticks (the husk's place is skipped): about ten rounds, the same for all.
	for (int turns : {b.fighter(0)->turns, enemies[1]->turns, enemies[2]->turns}) {
		EXPECT_GE(turns, 9);
		EXPECT_LE(turns, 10);
	}
}

// ---- the closing sequence ----

TEST_F(Battle_Test, victory_shows_gold_experience_found_object_and_level_ups_in_order_then_leaves_once)
{
	// Reaching 100 experience gives a level worth 10 max hp. Wren's 96 + 5 = 101 takes it to level
	// 2 and max hp 100 + 10 = 110. Tam's 0 + 5 leaves it at level 1.
	g().levels = {{100, {}}, {1000, {}}};
	g().levels[0].stats.max_hp = 10;
	add_member("Wren", 50).experience = 96;
	add_member("Tam", 50).experience = 0;
	g().objects()->table[{velk::OBJECT_ITEM, 3}] = {"Potion", 5};
	// Goo falls to a single point and gives 10 gold and 5 experience, as the messages below show.
	Test_Battle &b = start_battle({new Dummy_Enemy("Goo", 1, 0, 10, 5)});
	b.found = g().objects()->make_object(velk::OBJECT_ITEM, 3, 2);
	b.get_enemies()[0]->take_damage(1, 0, 0);
	clock.advance(1000);

	// Each message waits for the one before to close; an extra signal (one message watched
	// twice) must not keep the battle from ending.
	std::vector<std::string> expected = {"Found 10 gold!", "Gained 5 experience!", "Found 2 Tonic!",
		"Wrenna gained a level!"};
	for (size_t i = 0; i < expected.size(); i++) {
		tick();
		tick();
		// No message opens until the one before it is closed, so the count grows by exactly one
		// each round.
		ASSERT_EQ(dialogue_texts().size(), i + 1);
		EXPECT_EQ(dialogue_texts().back(), expected[i]);
		EXPECT_EQ(g().dialogues.back().type, velk::DIALOGUE_MESSAGE);
		EXPECT_EQ(g().dialogues.back().position, velk::DIALOGUE_BOTTOM);
		EXPECT_EQ(g().dialogues.back().tag, "");
		EXPECT_EQ(b.transitions_out, 0);
		// The rewards are in by the experience message, and the victory music is on by then.
		if (i == 1) {
			EXPECT_EQ(tav::sprock::music->get_name(), "music/victory.mml");
			EXPECT_EQ(g().instance->gold, 10);
			EXPECT_EQ(g().instance->players[0].experience, 101);
			EXPECT_EQ(g().instance->players[1].experience, 5);
		}
		close_dialogue();
	}
	EXPECT_FALSE(b.get_enemy_stats_shown());
	EXPECT_FALSE(b.get_player_stats_shown());
	EXPECT_EQ(g().instance->players[0].level, 2);
	EXPECT_EQ(g().instance->players[0].base.fixed.max_hp, 110);
	EXPECT_EQ(g().instance->players[1].level, 1);
	EXPECT_EQ(sounds.count(g().levelup_sound.get()), 1);
	EXPECT_EQ(g().instance->inventory.get_all()[0].quantity, 2);
	// After the last message closes, one tick ends the battle and starts the single transition
	// out.
	tick();
	EXPECT_EQ(b.transitions_out, 1); // Tam's stage closed at once
	EXPECT_TRUE(b.is_done());
	// An extra end signal after that neither starts a second transition nor opens a message.
	b.battle_end_signal();
	tick();
	tick();
	EXPECT_EQ(b.transitions_out, 1);
	EXPECT_EQ(dialogue_texts().size(), expected.size());
}

TEST_F(Battle_Test, a_victory_worth_nothing_plays_no_victory_music_and_shows_no_message)
{
	add_member("Wren", 50);
	add_member("Tam", 0);
	Test_Battle &b = start_battle({new Dummy_Enemy("Goo", 1, 0)});
	b.get_enemies()[0]->take_damage(1, 0, 0);
	clock.advance(1000);
	for (int i = 0; i < 4; i++) { // one stage a tick, both level-up stages in one
		tick();
	}
	EXPECT_TRUE(dialogue_texts().empty());
	// With no gold, experience, object or level to show, the battle music keeps playing and the
	// battle goes straight out.
	EXPECT_EQ(tav::sprock::music->get_name(), "music/battle.mml");
	EXPECT_EQ(b.transitions_out, 1);
}

TEST_F(Battle_Test, a_message_heard_twice_still_lets_the_battle_end)
{
	g().levels = {{0, {}}}; // every member gains a level
	add_member("Wren", 50);
	Test_Battle &b = start_battle({new Dummy_Enemy("Goo", 1, 0)});
	b.get_enemies()[0]->take_damage(1, 0, 0);
	clock.advance(1000);
	for (int i = 0; i < 4; i++) {
		tick();
	}
	ASSERT_EQ(dialogue_texts(), std::vector<std::string>{"Wrenna gained a level!"});
	close_dialogue();
	close_dialogue(); // the same message watched twice: past the party size + 3 at once
	tick();
	// Five signals pass the four the battle waits for with one member, yet it still ends with one
	// transition.
	EXPECT_EQ(b.get_end_signals(), 5);
	EXPECT_EQ(b.transitions_out, 1);
}

TEST_F(Battle_Test, an_encounter_is_fought_to_victory_and_the_area_music_comes_back)
{
	add_member("Wren", 60).base.fixed.attack = 12;
	add_member("Tam", 60).base.fixed.attack = 12;
	g().area_game = new velk::Area_Game();
	tav::audio::MML *area_music = tav::sprock::music;
	auto *goo = new Dummy_Enemy("Goo", 40, 8, 7, 3);
	Test_Battle &b = start_battle({goo});
	b.start_transition_in();
	b.fighter(0)->target = goo;
	b.fighter(1)->target = goo;

	// Both sides use the damage rule: the members deal 12 to 14, Goo 8 or 9.
	int ticks = 0;
	// The battle runs in ticks of 100 ms until the first victory message opens, for 2000 ticks at
	// most.
	while (dialogue_texts().empty() && ticks < 2000) {
		ASSERT_TRUE(tick(100));
		ticks++;
	}
	ASSERT_EQ(dialogue_texts(), std::vector<std::string>{"Found 7 gold!"});
	// Goo is gone (removed after its die effect); three or four hits of the party against one
	// of Goo's.
	std::vector<velk::Battle_Entity *> party = b.get_players();
	// This counts the hit effects that landed on a party member; the rest are the party's hits on
	// Goo.
	auto on_party = static_cast<size_t>(std::count_if(b.hit_effects.begin(), b.hit_effects.end(), [&](velk::Battle_Entity *e) {
		return std::find(party.begin(), party.end(), e) != party.end();
	}));
	EXPECT_EQ(on_party, 1u);
	EXPECT_GE(b.hit_effects.size() - on_party, 3u);
	// Goo's single hit took some of the party's 120 hp.
	EXPECT_LT(g().instance->players[0].base.hp + g().instance->players[1].base.hp, 120);
	// The newest message is closed whenever more dialogues exist than end signals received, until
	// the transition out begins.
	for (int i = 0; i < 10 && b.transitions_out == 0; i++) {
		if (g().dialogues.size() > static_cast<size_t>(b.get_end_signals())) {
			close_dialogue();
		}
		tick();
	}
	EXPECT_EQ(b.transitions_out, 1);
	EXPECT_EQ(dialogue_texts(), (std::vector<std::string>{"Found 7 gold!", "Gained 3 experience!"}));

	// The game's transition out ends by deleting the battle.
	delete battle;
	g().battle_game = nullptr;
	EXPECT_EQ(tav::sprock::music, area_music);
	EXPECT_TRUE(area_music->is_playing());
}

// ---- game over ----

TEST_F(Battle_Test, a_lost_battle_ends_exactly_when_the_game_over_delay_has_passed)
{
	add_member("Wren", 10);
	add_member("Tam", 0);
	Test_Battle &b = start_battle({new Dummy_Enemy("Goo", 100, 50)});
	g().area_game = new velk::Area_Game();
	g().retrying_boss = true;
	clock.set(5000);
	sounds.played.clear();
	// 50 preset damage fells Wren's 10 hp, and Tam is already down, so game over starts at 5000.
	b.hit(b.get_enemies()[0], b.get_players()[0], 1.0f, 0, 50);
	EXPECT_TRUE(b.is_gameover());
	EXPECT_EQ(sounds.count(g().gameover_music.get()), 1);
	// Either the first or the last sound played is the looped one; the test accepts both orders.
	EXPECT_TRUE(sounds.played.back().loop || sounds.played.front().loop);
	EXPECT_EQ(tav::gfx::get_current_notification(), "The party has fallen.");
	EXPECT_FALSE(tav::sprock::music->is_playing());

	// 9999 ms after game over the battle runs on and the area game stays. At 10000, run returns
	// false, the area game is gone and retrying_boss is false again.
	clock.set(5000 + 9999);
	EXPECT_TRUE(b.run());
	EXPECT_NE(g().area_game, nullptr);
	clock.set(5000 + 10000);
	EXPECT_FALSE(b.run());
	EXPECT_EQ(g().area_game, nullptr);
	EXPECT_FALSE(g().retrying_boss);
}

TEST_F(Battle_Test, a_lost_boss_battle_asks_once_and_ends_with_the_answer)
{
	for (bool answer : {true, false}) {
		g().instance->players.clear();
		add_member("Wren", 10);
		Test_Battle &b = start_battle({new Dummy_Enemy("Boss", 100, 50)}, true);
		clock.set(0);
		// Game over is set at 0, so by 10000 the delay has passed. A boss battle keeps running
		// anyway and asks its retry question only once over two runs.
		b.set_gameover(true);
		clock.set(10000);
		EXPECT_TRUE(b.run());
		EXPECT_TRUE(b.run());
		EXPECT_EQ(b.retry_questions, 1);

		// The back button during an enemy's turn no longer opens the quit question.
		WULX_Event back{};
		back.type = WULX_KEY_DOWN;
		back.keyboard.code = g().key_b2;
		b.handle_event(&back);
		EXPECT_FALSE(g().is_mini_paused());

		// The answer is stored before the choice is marked as received.
		g().retry_boss_answer = answer;
		b.set_retry_boss_choice_received(true);
		// Once the choice is received, run returns false and retrying_boss takes the answer.
		EXPECT_FALSE(b.run());
		EXPECT_EQ(g().retrying_boss, answer);
		delete battle;
		g().battle_game = nullptr;
	}
}

TEST_F(Battle_Test, the_back_button_in_an_enemys_turn_opens_the_quit_question)
{
	add_member("Wren", 10);
	// The first-strike draw puts the turn on the enemy, index 1, from the start.
	Test_Battle &b = start_battle({new Dummy_Enemy("Goo", 100, 0)}, false, true);
	ASSERT_EQ(b.get_turn(), 1);
	WULX_Event back{};
	back.type = WULX_KEY_DOWN;
	back.keyboard.code = g().key_b2;
	// During the enemy's turn the back key mini-pauses the game, which the retry case above never
	// does.
	b.handle_event(&back);
	EXPECT_TRUE(g().is_mini_paused());
}

} // namespace velk_test
