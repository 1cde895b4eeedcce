// The title screen's rules: the logo's zoom and pulse, the tile a retried leader steps to (the step itself, after
// a lost boss battle, is played in boss_battles_gl_test), and the renaming of the old healing spell in a loaded
// save.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "menus/title_gui.h"
#include "sprock/json.h"

namespace {

struct Zoom_Case {
	int tick_count;
	int logic_rate;
	float zoom;
};

TEST(Title_Logo, ZoomsInAfterASecondOverTwoSecondsFastestAtTheEnd)
{
	const Zoom_Case cases[] = {
		{0, 60, 10.0f},
		{60, 60, 10.0f},	   // still for the first second
		{61, 60, 9.999424f},   // 16 ms in: t = 0.008
		{122, 60, 7.785856f},  // 992 ms in: t = 0.496
		{184, 60, 1.143424f},  // 1984 ms in: t = 0.992
		{185, 60, 1.0f},	   // 60 + 125 updates of 16 ms: done
		{1000, 60, 1.0f},	   // and stays
		{70, 0, 10.0f},		   // no logic rate: no time passes
		{70, 30, 9.754975f},  // 33 ms a tick: 330 ms in, t = 0.165
	};
	for (const Zoom_Case &c : cases) {
		EXPECT_NEAR(title_logo_zoom(c.tick_count, c.logic_rate), c.zoom, 1e-4f)
			<< c.tick_count << " ticks at " << c.logic_rate;
	}
}

TEST(Title_Logo, PulsesByFivePercentEveryTenSecondsOfTheRealClock)
{
	const std::pair<Uint32, float> cases[] = {
		{0, 1.0f},
		{2500, 1.0125f},
		{4999, 1.04998f},
		{5000, 1.05f},
		{7500, 1.0125f},
		{10000, 1.0f},
		{12500, 1.0125f},
	};
	for (const auto &[ms, scale] : cases) {
		EXPECT_NEAR(title_logo_pulse(ms), scale, 1e-4f) << ms << " ms";
	}
}

TEST(Title_Retry, TheStepsTileIsOneTileFromTheLeaderInTheStoredDirection)
{
	struct Case {
		int direction;
		tav::util::Point<int> goal;
	};
	const Case cases[] = {
		{1, {5, 6}}, // north
		{2, {6, 7}}, // east
		{3, {5, 8}}, // south
		{4, {4, 7}}, // west
		{0, {5, 7}}, // none: stays
		{9, {5, 7}}, // unknown: stays
	};
	for (const Case &c : cases) {
		tav::util::Point<int> goal = title_step_from({5, 7}, c.direction);
		EXPECT_EQ(goal.x, c.goal.x) << "direction " << c.direction;
		EXPECT_EQ(goal.y, c.goal.y) << "direction " << c.direction;
	}
}

std::unique_ptr<tav::util::JSON> parse(const std::string &text)
{
	SDL_RWops *stream = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
	auto json = std::make_unique<tav::util::JSON>(stream);
	SDL_RWclose(stream);
	return json;
}

std::string spells_of(tav::util::JSON &json, int player)
{
	tav::util::JSON::Node *spells = json.get_root()->find("\"players\"")->children.at(player)->find("\"stats\"")->find(
		"\"spells\"");
	std::string list;
	for (tav::util::JSON::Node *spell : spells->children) {
		list += spell->value + ";";
	}
	return list;
}

TEST(Title_Load, TheOldHealingSpellNameBecomesHealPlusAndNothingElseChanges)
{
	auto json = parse(R"({"players": [
		{"name": "Wren", "stats": {"spells": ["Heal2", "Fire", "Heal", "Heal2x"]}},
		{"name": "Brann", "stats": {"spells": ["Heal2"]}},
		{"name": "Nobody"},
		{"name": "Bare", "stats": {}}
	], "spell": "Heal2"})");
	EXPECT_EQ(migrate_old_spell_names(json->get_root()), 2);
	EXPECT_EQ(spells_of(*json, 0), "\"Heal Plus\";\"Fire\";\"Heal\";\"Heal2x\";");
	EXPECT_EQ(spells_of(*json, 1), "\"Heal Plus\";");
	// Only the party's spell lists are touched.
	EXPECT_EQ(json->get_root()->find("\"spell\"")->value, "\"Heal2\"");
}

TEST(Title_Load, ASaveWithoutPlayersIsLeftAlone)
{
	auto json = parse(R"({"game": {"gold": 5}})");
	EXPECT_EQ(migrate_old_spell_names(json->get_root()), 0);
	EXPECT_EQ(migrate_old_spell_names(nullptr), 0);
}

} // namespace
