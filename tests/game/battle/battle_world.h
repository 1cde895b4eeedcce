// A map with the party on it and the game's battle started from it, run tick by tick as the main loop runs
// them: the battle in the slot instead of the map, the sprites' clocks, and a frame drawn every tick.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "battle/battle_game.h"
#include "battle_fixture.h"
#include "velk/area_game.h"
#include "world_fixture.h"

namespace battle_world {

// The area game that writes down when a battle's end reached it.
class Logging_Area_Game : public velk::Area_Game {
public:
	explicit Logging_Area_Game(std::vector<std::string> &log) : log(log) {}
	void battle_ended(velk::Battle_Game *battle) override;

private:
	std::vector<std::string> &log;
};

// The game's battle with scripted party fighters, dummy enemies and a log of its deletion.
class Harness_Battle : public Ferrowyn_Battle_Game {
public:
	Harness_Battle(std::vector<std::string> &log, std::vector<velk_test::Dummy_Enemy *> enemies,
		std::string background = "");
	~Harness_Battle() override;
	bool start() override;
	velk::Battle_Player *create_player(int index) override;

	// Every party fighter strikes the first enemy for this much (0: the game's damage rule).
	int party_damage = 1000;

private:
	std::vector<std::string> &log;
	std::vector<velk_test::Dummy_Enemy *> waiting; // owned until start adds them
};

class Battle_World : public world_test::World {
protected:
	void SetUp() override;
	void TearDown() override;

	// A map "<area_name>" with the party standing on it.
	void make_map(const std::string &area_name = "forest1");
	// One logic tick as the main loop runs it, then one frame drawn.
	void loop_tick();
	// Ticks until the predicate holds, at most limit ticks; the ticks taken, or -1.
	int loop_until(const std::function<bool()> &done, int limit = 2000);
	// Closes the newest dialogue as its box would.
	void close_dialogue();

	std::vector<std::string> log;
	size_t dialogues_closed = 0;
};

} // namespace battle_world
