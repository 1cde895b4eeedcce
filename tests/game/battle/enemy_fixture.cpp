// A battle for enemy tests.
#include "enemy_fixture.h"

#include <filesystem>

#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "build_paths.h"

namespace enemy_test {

namespace {

namespace fs = std::filesystem;

// Each name is a folder under gfx/sprites in the built data, and SetUp copies every file in that
// folder into the test data under the same relative path.
const char *const sprites[] = {"goo", "minigoo", "mushroom", "tentacle", "wave", "deck_water", "bloated", "sludge",
	"gunk", "treant", "werewolf", "rocky", "cyclone", "bones", "shadow", "knightly",
	"knightly_head_spin", "sandworm", "fiddler", "fiddler_bottom", "ghastly", "reaper", "shocker", "shocker_ring", "flare",
	"flare_bottom", "wraith", "palla_battle", "palla_sword", "vamp", "vamp_small", "bat", "monster", "monster_top",
	"whirlpool", "splash", "gayan-battle"};
// Single image files given by their path under gfx/images, copied one by one.
const char *const images[] = {"battle/spit.tga", "battle/acorn.tga", "misc/big_bone.tga", "misc/small_bone.tga",
	"battle/knightly_head.tga", "battle/creep1.tga", "battle/creep2.tga", "battle/darkness_ghost.tga"};
const char *const samples[] = {"footsteps.ogg", "screech.ogg", "cry_big.ogg"};
// Bare score names; SetUp adds the audio/mml/sfx/ folder and the .mml suffix to each before
// copying.
const char *const scores[] = {"goo_die", "mini_enemy_attack", "growl", "wave", "big_splash", "spit", "acorn", "slam", "cyclone",
	"stirupdust", "throw", "knightly_head_spin", "creepy", "darkness", "reaper_cast", "vampire", "vampire_small", "bats", "monster", "whirlpool", "shrink"};

} // namespace

// Tries seeds 1, 2, 3, … and takes one draw from each, which uses up that first value, so on a
// match it seeds again with the same seed so the caller's first rand(lo, hi) repeats it. The loop
// has no bound, so a value no seed ever yields, such as one outside lo..hi, never returns.
void seed_first_draw(int lo, int hi, int value)
{
	for (uint32_t seed = 1;; seed++) {
		tav::util::srand(seed);
		if (tav::util::rand(lo, hi) == value) {
			tav::util::srand(seed);
			return;
		}
	}
}

void Enemy_Battle_Test::SetUp()
{
	// The base setup runs first, before the view sizes are set up and the data is written into it.
	Battle_Test::SetUp();
	battle_view.emplace();
	// The kinds load their pictures and sounds from the game's built data.
	const fs::path built(test_support::game_data_dir());
	for (const char *sprite : sprites) {
		// directory_iterator throws if the built data lacks one of the sprite folders, so a
		// missing sprite fails SetUp rather than a later test.
		for (const auto &entry : fs::directory_iterator(built / "gfx/sprites" / sprite)) {
			data.write(std::string("gfx/sprites/") + sprite + "/" + entry.path().filename().string(),
				velk_test::file_bytes(entry.path().string()));
		}
	}
	for (const char *image : images) {
		std::string name = std::string("gfx/images/") + image;
		data.write(name, velk_test::file_bytes((built / name).string()));
	}
	for (const char *sample : samples) {
		std::string name = std::string("audio/samples/") + sample;
		data.write(name, velk_test::file_bytes((built / name).string()));
	}
	for (const char *score : scores) {
		std::string name = std::string("audio/mml/sfx/") + score + ".mml";
		data.write(name, velk_test::file_bytes((built / name).string()));
	}
	// The first table maps every name and message id the kinds and the battle look up, such as
	// 1415 for the Wave's "Tidal wave" indicator.
	g().set_translations("1000:Ambush!\n1001:Found %d gold!\n1002:Gained %d experience!\n1003:No room.\n"
						 "1004:Found %d %s!\n1005:Found %s!\n1006:%s gained %d levels!\n"
						 "1007:%s gained a level!\n1008:Poisoned!\n1355:The party has fallen.\n"
						 "1398:Bloated\n1399:Spit\n1400:Treant\n1401:Acorn\n1402:Sludge\n1403:Gunk\n1406:Werewolf\n"
						 "1407:Bite\n1394:Fiddler\n1422:Sandworm\n1423:Burrow\n1408:Knightly\n1648:Shadow\n1429:Bones\n1427:Cyclone\n1428:Blinded!\n1647:Rocky\n1654:Slam\n1395:Goo\n1396:Mushroom\n1397:MiniGoo\n1413:Tentacle\n1414:Wave\n1415:Tidal wave\n"
						 "5:Fire\n6:Bolt\n1404:Ghastly\n1405:Creeping tentacles\n1416:Shocker\n1424:Flare\n1646:Wraith\n"
						 "1649:Reaper\n1653:Fireball\n1655:Darkness\n"
						 "91:Palla\n1350:Bite\n1410:Sword\n1412:Bats\n1356:Monster\n1420:Whirlpool\n1421:Screech\n"
						 "1645:Gayan\n",
		"1395:Goo\n");
}

void Enemy_Battle_Test::TearDown()
{
	// Teardown runs in the reverse order of SetUp, so the view sizes are dropped before the base
	// fixture tears down.
	battle_view.reset();
	Battle_Test::TearDown();
}

void Enemy_Battle_Test::step()
{
	// Each call is exactly one 16 ms tick, so every time a test reads off the clock is a multiple
	// of 16. For example, 656 is 41 ticks.
	tav::gfx::Sprite::update_all();
	clock.advance(16);
	g().battle_game->run();
}

Timed_Turn Enemy_Battle_Test::time_turn(velk::Battle_Enemy *enemy, velk::Battle_Entity *member)
{
	Timed_Turn result;
	// Times are measured from 0, so the expected hit_at and done_at values are absolute clock
	// readings. The 400-poll cap allows 6400 ms of game time, and a turn that has not ended by
	// then leaves done_at at -1.
	clock.set(0);
	int hp = member->get_stats()->hp;
	for (int tick = 0; tick < 400; tick++) {
		bool done = enemy->take_turn();
		// The hp check comes before the done check, so a blow that lands on the very poll that
		// ends the turn is still recorded.
		if (result.hit_at < 0 && member->get_stats()->hp != hp) {
			result.hit_at = clock.now();
		}
		// The clock is not advanced after the finishing poll, so done_at equals the clock at that
		// poll and hit_at can equal done_at.
		if (done) {
			result.done_at = clock.now();
			break;
		}
		tav::gfx::Sprite::update_all();
		clock.advance(16);
	}
	result.hp_after = member->get_stats()->hp;
	return result;
}

std::vector<velk::Battle_Enemy *> Enemy_Battle_Test::all_enemies() const
{
	std::vector<velk::Battle_Enemy *> list;
	// The list keeps dying enemies too, because only the type is filtered on. The static_cast
	// relies on get_type() reporting ENEMY only for Battle_Enemy objects.
	for (velk::Battle_Entity *entity : test_globals->battle_game->get_all_entities()) {
		if (entity->get_type() == velk::Battle_Entity::ENEMY) {
			list.push_back(static_cast<velk::Battle_Enemy *>(entity));
		}
	}
	return list;
}

int Enemy_Battle_Test::times_played(const std::string &score) const
{
	int n = 0;
	for (const auto &p : sounds.played) {
		// Sounds that are not MML scores fail the dynamic_cast and are skipped.
		auto *mml = dynamic_cast<tav::audio::MML *>(p.sound);
		if (mml && mml->get_name() == score) {
			n++;
		}
	}
	return n;
}

void Enemy_Battle_Test::end_battle()
{
	// Both the global slot and the fixture's battle pointer are cleared so neither points at the
	// deleted battle. The played list is emptied so the next case's counts start from zero.
	delete g().battle_game;
	g().battle_game = nullptr;
	battle = nullptr;
	sounds.played.clear();
}

} // namespace enemy_test
