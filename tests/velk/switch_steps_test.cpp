// The steps that switch one thing (an entity's solidity, visibility, direction or animation, the
// music) do it when they start: one that reaches the front of its task while the frame is drawn
// has acted before the next tick's tasks run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data_folder.h"
#include "probe_step.h"
#include "sound_recorder.h"
#include "sprock/mml.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/game.h"
#include "velk/map_entity.h"
#include "velk/play_music_step.h"
#include "velk/set_animation_step.h"
#include "velk/set_direction_step.h"
#include "velk/set_solid_step.h"
#include "velk/set_visible_step.h"
#include "velk/stop_music_step.h"

namespace {

class Switch_Steps : public ::testing::Test {
protected:
	void SetUp() override
	{
		tav::gfx::Sprite::static_start();
		data.write("audio/mml/music/calm.mml", test::tiny_score);
		data.write("audio/mml/music/storm.mml", test::tiny_score);
		sprite = new tav::gfx::Sprite("switch_steps_test",
			std::vector<tav::gfx::Sprite::Animation_Timing>{{"stand", {10}}, {"wave", {10, 10}}},
			tav::util::Size<int>{2, 2});
		post.set_sprite(sprite);
	}
	// Solid, visible, facing south, standing, with calm music playing.
	void reset_world()
	{
		sprite->set_animation("stand");
		post.set_solid(true);
		post.set_visible(true);
		post.set_direction(velk::DIRECTION_SOUTH, false, false);
		tav::audio::play_music("music/calm.mml");
	}
	void TearDown() override
	{
		tav::audio::stop_music();
	}

	test_support::Data_Folder data;
	test::Sound_Recorder recorder;
	velk::Map_Entity post{"post"};
	// Owned by the entity.
	tav::gfx::Sprite *sprite = nullptr;
};

std::string playing_music()
{
	if (tav::sprock::music == nullptr || !tav::sprock::music->is_playing()) {
		return "";
	}
	return tav::sprock::music->get_name();
}

} // namespace

TEST_F(Switch_Steps, a_switch_acts_in_the_drawing_after_the_step_before_it_ends)
{
	struct Case {
		const char *name;
		std::function<velk::Step *(velk::Task *)> make;
		std::function<bool()> acted;
	};
	const Case cases[] = {
		{"solid", [&](velk::Task *t) { return new velk::Set_Solid_Step(&post, false, t); },
			[&] { return !post.is_solid(); }},
		{"visible", [&](velk::Task *t) { return new velk::Set_Visible_Step(&post, false, t); },
			[&] { return !post.is_visible(); }},
		{"direction",
			[&](velk::Task *t) { return new velk::Set_Direction_Step(&post, velk::DIRECTION_WEST, false, false, t); },
			[&] { return post.get_direction() == velk::DIRECTION_WEST; }},
		{"animation", [&](velk::Task *t) { return new velk::Set_Animation_Step(&post, "wave", t); },
			[&] { return sprite->get_animation() == "wave"; }},
		{"play music", [&](velk::Task *t) { return new velk::Play_Music_Step("music/storm.mml", t); },
			[&] { return playing_music() == "music/storm.mml"; }},
		{"stop music", [&](velk::Task *t) { return new velk::Stop_Music_Step(t); },
			[&] { return playing_music().empty(); }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		reset_world();
		ASSERT_EQ(playing_music(), "music/calm.mml");
		velk::Game game;
		test::Call_Log log;
		test::add_script(&game, [&](velk::Task *t) {
			return std::vector<velk::Step *>{new test::Probe_Step(t, "before", log, 1), c.make(t)};
		});
		game.run(); // "before" ends; the switch is at the front, not yet started
		EXPECT_FALSE(c.acted());
		game.draw(); // the frame starts it
		EXPECT_TRUE(c.acted());
		game.run(); // and it finishes in its first run
		EXPECT_TRUE(game.get_systems().empty());
		EXPECT_TRUE(c.acted());
	}
}
