// A battle for tests.
#include "battle_fixture.h"

#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "sprock/notifications.h"
#include "sprock/sprock.h"
#include "velk/area_game.h"
#include "velk/step.h"

namespace velk_test {

bool Test_Fighter::take_turn()
{
	// Polls count up to turn_ticks: with turn_ticks 3, the third poll ends the turn; with 1 or
	// less, every poll does.
	polls++;
	if (polls < turn_ticks) {
		return false;
	}
	polls = 0;
	turns++;
	if (target) {
		get_battle()->hit(this, target, 1.0f, 0, damage);
	}
	return true;
}

Dummy_Enemy::Dummy_Enemy(std::string name, int hp, int attack, int gold, int experience) :
	Battle_Enemy(std::move(name))
{
	// hp equals max_hp, so the enemy starts at full health.
	stats = new velk::Base_Stats();
	stats->hp = hp;
	stats->fixed.max_hp = hp;
	stats->fixed.attack = attack;
	this->gold = gold;
	this->experience = experience;
}

bool Dummy_Enemy::take_turn()
{
	// Passive enemies end each turn at once; turn_attack is not called for them.
	bool done = passive || turn_attack();
	if (done) {
		turns++;
	}
	return done;
}

velk::Battle_Player *Test_Battle::create_player(int index)
{
	// The saved game must already hold a player at index; operator[] does not check.
	std::string name = velk::globals->instance->players[static_cast<size_t>(index)].name;
	return new Test_Fighter(name, index);
}

int Test_Battle::get_damage(velk::Battle_Entity *attacker, velk::Battle_Entity *target, int number_offset)
{
	// Every offset is recorded, even when fixed_damage answers; any value from 0 up overrides the
	// game's rule.
	asked_offsets.push_back(number_offset);
	if (fixed_damage >= 0) {
		return fixed_damage;
	}
	return Battle_Game::get_damage(attacker, target, number_offset);
}

Test_Fighter *Test_Battle::fighter(int index) const
{
	// at() throws for a bad index; the cast gives null for a player of another type.
	return dynamic_cast<Test_Fighter *>(get_players().at(static_cast<size_t>(index)));
}

void Battle_Test::SetUp()
{
	Engine_Test::SetUp();
	for (const char *name : {"music/battle.mml", "music/boss.mml", "music/victory.mml", "music/area.mml",
			 "sfx/hit.mml", "sfx/die.mml", "sfx/boss_die.mml", "sfx/attack.mml", "sfx/poison.mml",
			 "sfx/levelup.mml", "sfx/start.mml", "music/gameover.mml"}) {
		// Every music and sound name gets the same tiny score, so loading any of them by name
		// finds a file.
		data.write(std::string("audio/mml/") + name, test::tiny_score);
	}
	g().set_translations("1000:Ambush!\n1001:Found %d gold!\n1002:Gained %d experience!\n1003:No room.\n"
						 "1004:Found %d %s!\n1005:Found %s!\n1006:%s gained %d levels!\n1007:%s gained a level!\n"
						 "1008:Poisoned!\n1355:The party has fallen.\n1733:Elements mixed!\n1736:is weak to it!\n"
						 "1737:resists it!\n"
						 "900:Wrenna\n901:Tamsin\n902:Tonic\n",
		"900:Wren\n901:Tam\n902:Potion\n");
	g().start_new_game();
	g().hit_sound = score("sfx/hit.mml");
	g().enemy_die_sound = score("sfx/die.mml");
	g().boss_die_sound = score("sfx/boss_die.mml");
	g().enemy_attack_sound = score("sfx/attack.mml");
	g().poison_sound = score("sfx/poison.mml");
	g().levelup_sound = score("sfx/levelup.mml");
	g().battle_start_sound = score("sfx/start.mml");
	g().gameover_music = score("music/gameover.mml");
	tav::audio::play_music("music/area.mml");
	tav::gfx::internal::clear_notifications();
}

// The games are deleted before Engine_Test's teardown; battle still points at the deleted battle
// afterwards.
void Battle_Test::TearDown()
{
	delete g().battle_game;
	g().battle_game = nullptr;
	delete g().area_game;
	g().area_game = nullptr;
	tav::gfx::internal::clear_notifications();
	Engine_Test::TearDown();
}

velk::Player_Stats &Battle_Test::add_member(const std::string &name, int hp, int max_hp)
{
	velk::Player_Stats member;
	member.name = name;
	member.level = 1;
	member.base.hp = hp;
	member.base.fixed.max_hp = max_hp;
	member.base.fixed.attack = 10;
	g().instance->players.push_back(member);
	// The reference is to the stored copy; a later add_member may reallocate the vector and leave
	// it dangling.
	return g().instance->players.back();
}

void Battle_Test::seed_first_strike(bool first_strike)
{
	// Tries seeds from 1 upwards until the first draw of 1 to 100 lands on the wanted side of 5,
	// then re-seeds so that the battle makes that same draw again.
	for (uint32_t seed = 1;; seed++) {
		tav::util::srand(seed);
		if ((tav::util::rand(1, 100) <= 5) == first_strike) {
			tav::util::srand(seed);
			return;
		}
	}
}

Test_Battle &Battle_Test::start_battle(std::vector<Dummy_Enemy *> enemies, bool boss, bool first_strike)
{
	battle = new Test_Battle(boss);
	g().battle_game = battle;
	// The seed is set right before start(), with no draw between them.
	seed_first_strike(first_strike);
	battle->start();
	for (Dummy_Enemy *enemy : enemies) {
		battle->add_gold(enemy->get_gold());
		battle->add_experience(enemy->get_experience());
		battle->add_entity(enemy);
	}
	return *battle;
}

void Battle_Test::close_dialogue()
{
	// On an empty list the assertion ends the function before back() is reached.
	ASSERT_FALSE(g().dialogues.empty());
	g().dialogues.back().monitor->done_signal(nullptr);
}

std::vector<std::string> Battle_Test::dialogue_texts() const
{
	std::vector<std::string> texts;
	for (const auto &d : test_globals->dialogues) {
		texts.push_back(d.text);
	}
	return texts;
}

bool Battle_Test::tick(velk::Ticks ms)
{
	// The clock moves first, so the battle's step sees the new time.
	clock.advance(ms);
	return battle->run();
}

std::unique_ptr<tav::audio::MML> Battle_Test::score(const std::string &name)
{
	return std::make_unique<tav::audio::MML>(name);
}

} // namespace velk_test
