// The revive spot in the whole engine: the leader faces it and presses the action key; the whole
// party is restored, with the holy water's sound, which a second use while it still plays does
// not start again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/story/revive_spot.h"
#include "sprock/mml.h"
#include "sprock/sprock.h"
#include "story_harness.h"
#include "temp_dir.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/instance.h"
#include "velk/output.h"

namespace {

using story_test::Named_Beat;

// Plays what the engine plays, and notes it.
class Noting_Sink : public velk::Output_Sink {
public:
	void play_sound(tav::audio::Sound *sound, float volume, bool loop) override
	{
		played.push_back(sound);
		sound->play(volume, loop);
	}
	std::vector<tav::audio::Sound *> played;
};

struct Member {
	int hp, mp, status;
};

// A long chord, so that it still plays at the second use.
constexpr const char *long_score = "A t60 o4 c1 c1 c1 c1\n";

} // namespace

TEST(Revive_Spot_GL, the_action_key_before_the_spot_restores_the_whole_party)
{
	test_support::Temp_Dir home;
	test_support::Scoped_Env home_env("HOME", home.path());
	test::Engine_Harness harness;
	harness.one_tick_per_iteration = true;
	Noting_Sink sink;
	tav::audio::Sound *holy_water = nullptr;
	std::vector<Member> after_first, after_second;
	std::int64_t healed_at = -1;
	std::vector<Named_Beat> beats = {
		story_test::act("start",
			[&] {
				ASSERT_NE(story_test::start_story_game(harness, {".....", ".....", "....."},
							  {{"Wren", {2, 1}, {255, 0, 0, 255}, 0}, {"Brann", {1, 1}, {0, 0, 255, 255}, 7}}),
					nullptr);
				// Wren is down, Brann poisoned and blind by turns; both short of MP.
				std::vector<velk::Player_Stats> &party = velk::globals->instance->players;
				party[0].base.status = 1;
				party[1].base.status = 2;
				for (velk::Player_Stats &member : party) {
					member.base.fixed.max_mp = 40;
					member.base.mp = 3;
				}
				test::write_data_file("audio/mml/sfx/holy_water.mml", long_score);
				velk::globals->item_sounds.resize(Revive_Entity::sound_item + 1);
				velk::globals->item_sounds[Revive_Entity::sound_item] =
					std::make_unique<tav::audio::MML>("sfx/holy_water.mml");
				holy_water = velk::globals->item_sounds[Revive_Entity::sound_item].get();
				velk::set_output_sink(&sink);
				velk::Area *area = velk::globals->area_game->get_current_area();
				auto *spot = new Revive_Entity();
				spot->set_movement_type(velk::Map_Entity::MOVEMENT_NONE);
				spot->set_position({3, 1}); // east of the leader, who faces east
				area->add_entity(spot);
				spot->start(area);
			}),
		{"title gone", [] { return tav::sprock::guis.empty(); }, nullptr},
		story_test::act("use the spot", [] { test::push_key(SDLK_RETURN); }),
		{"healed",
			[&] {
				if (velk::globals->instance->players[0].base.hp == 0)
					return false;
				healed_at = story_test::now();
				for (const velk::Player_Stats &m : velk::globals->instance->players)
					after_first.push_back({m.base.hp, m.base.mp, m.base.status});
				// Down again, for the second use.
				velk::globals->instance->players[0].base.hp = 0;
				return true;
			},
			nullptr},
		story_test::act("use it again", [] { test::push_key(SDLK_RETURN); }),
		{"healed again", [] { return velk::globals->instance->players[0].base.hp != 0; },
			[&] {
				for (const velk::Player_Stats &m : velk::globals->instance->players)
					after_second.push_back({m.base.hp, m.base.mp, m.base.status});
				velk::set_output_sink(nullptr);
			}},
	};
	std::vector<std::string> ran = story_test::run_beats(harness, beats, 1500);
	velk::set_output_sink(nullptr);
	ASSERT_EQ(ran.size(), beats.size()) << "stopped after: " << (ran.empty() ? "nothing" : ran.back());

	for (const std::vector<Member> *healed : {&after_first, &after_second}) {
		ASSERT_EQ(healed->size(), 2u);
		for (const Member &m : *healed) {
			EXPECT_EQ(m.hp, 100);
			EXPECT_EQ(m.mp, 40);
			EXPECT_EQ(m.status, 0);
		}
	}
	// Once: the second use came while the chord still played.
	ASSERT_EQ(sink.played.size(), 1u);
	EXPECT_EQ(sink.played[0], holy_water);
	EXPECT_GE(healed_at, 0);
}
