// A map with the party and the game's battle, run as the main loop runs them.
#include "battle_world.h"

#include "sprock/mml.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/vertex_cache.h"
#include "sound_recorder.h"
#include "test_files.h"

namespace battle_world {

void Logging_Area_Game::battle_ended(velk::Battle_Game *battle)
{
	log.push_back(velk::globals->battle_game == nullptr ? "battle ended, slot empty" : "battle ended, slot held");
	velk::Area_Game::battle_ended(battle);
}

Harness_Battle::Harness_Battle(std::vector<std::string> &log, std::vector<velk_test::Dummy_Enemy *> enemies,
	std::string background) :
	Ferrowyn_Battle_Game(std::move(background), 0),
	log(log), waiting(std::move(enemies))
{
}

Harness_Battle::~Harness_Battle()
{
	for (velk_test::Dummy_Enemy *enemy : waiting)
		delete enemy;
	log.push_back("battle deleted");
}

bool Harness_Battle::start()
{
	log.push_back(velk::globals->battle_game == this ? "battle started in the slot" : "battle started outside");
	if (!Ferrowyn_Battle_Game::start())
		return false;
	for (velk_test::Dummy_Enemy *enemy : waiting) {
		add_gold(enemy->get_gold());
		add_experience(enemy->get_experience());
		add_entity(enemy);
	}
	waiting.clear();
	// Member i strikes enemy i (round the list), so every enemy falls.
	std::vector<velk::Battle_Entity *> enemies = get_enemies();
	std::vector<velk::Battle_Entity *> party = get_players();
	for (size_t i = 0; i < party.size(); i++) {
		auto *member = static_cast<velk_test::Test_Fighter *>(party[i]);
		member->target = enemies.empty() ? nullptr : enemies[i % enemies.size()];
		member->damage = party_damage;
	}
	return true;
}

velk::Battle_Player *Harness_Battle::create_player(int index)
{
	return new velk_test::Test_Fighter(velk::globals->instance->players[static_cast<size_t>(index)].name, index);
}

void Battle_World::SetUp()
{
	World::SetUp();
	// The area game that logs the battle's end replaces the plain one.
	delete game;
	game = new Logging_Area_Game(log);
	g->area_game = game;
	g->instance->milestones.assign(40, false);
	tav::gfx::Sprite::static_start();
	for (const char *name : {"music/battle.mml", "music/boss.mml", "music/victory.mml", "music/forest.mml"})
		data.write(std::string("audio/mml/") + name, test::tiny_score);
	// The hit mark plays two 50 ms frames.
	test_support::write_sprite(data, "hit", {{"only", {{0, 0, 4, 4, 50}, {0, 0, 4, 4, 50}}}});
}

void Battle_World::TearDown()
{
	delete g->battle_game;
	g->battle_game = nullptr;
	World::TearDown();
	// The score a battle left playing (the area's, or the victory music) ends with the test.
	delete tav::sprock::music;
	tav::sprock::music = nullptr;
	// The frames drawn without a window made the platform's vertex cache; no window will end it.
	tav::gfx::Vertex_Cache::destroy();
}

void Battle_World::make_map(const std::string &area_name)
{
	make_area({"........", "........", "........", "........"}, 1, area_name);
	add_party({{1, 1}});
}

void Battle_World::loop_tick()
{
	tav::gfx::Sprite::update_all();
	if (velk::Battle_Game *battle = g->battle_game) {
		if (!battle->run() && g->battle_game == battle) {
			g->battle_game = nullptr;
			delete battle;
		}
	} else {
		game->run();
	}
	ticks_run++;
	clock.set(ticks_run * 1000 / 60);
	// The battle's frame is what moves its hit marks on.
	if (g->battle_game) {
		g->battle_game->draw();
		g->battle_game->draw_fore();
	}
}

int Battle_World::loop_until(const std::function<bool()> &done, int limit)
{
	for (int i = 0; i < limit; i++) {
		if (done())
			return i;
		loop_tick();
	}
	return done() ? limit : -1;
}

void Battle_World::close_dialogue()
{
	ASSERT_LT(dialogues_closed, g->dialogues.size());
	g->dialogues[dialogues_closed++].monitor->done_signal(nullptr);
}

} // namespace battle_world
