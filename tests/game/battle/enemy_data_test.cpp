// The enemies' data as the game builds it: every kind's sprite with the animations its turns
// play (and enough frames where a turn counts them), and every enemy sound readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "sound_recorder.h"
#include "sprock/sprock.h"
#include "temp_dir.h"
#include "sprock/error.h"
#include "sprock/mml.h"
#include "sprock/sample.h"
#include "sprock/sprite.h"
#include "build_paths.h"

namespace {

const std::string data_dir = test_support::game_data_dir();

// Reads data files from the build's data folder for as long as it lives.
class Built_Data {
public:
	Built_Data() : cwd(data_dir + "/..")
	{
		old_use_cwd = tav::sprock::use_cwd;
		old_archive = tav::sprock::qva;
		tav::sprock::use_cwd = true;
		tav::sprock::qva = nullptr;
	}
	~Built_Data()
	{
		tav::sprock::use_cwd = old_use_cwd;
		tav::sprock::qva = old_archive;
	}

private:
	test_support::Scoped_Cwd cwd;
	bool old_use_cwd = false;
	decltype(tav::sprock::qva) old_archive = nullptr;
};

std::unique_ptr<tav::gfx::Sprite> built_sprite(const std::string &name)
{
	return std::make_unique<tav::gfx::Sprite>(name);
}

TEST(Enemy_Data, every_kind_has_the_animations_its_turns_play)
{
	struct Case {
		const char *sprite;
		std::vector<std::string> animations;
		const char *counted = ""; // an animation a turn counts frames of
		int frames = 0;			  // at least this many
	};
	const std::vector<std::string> base = {"idle", "attack", "hit", "die"};
	auto with = [&](std::vector<std::string> more) {
		std::vector<std::string> all = base;
		all.insert(all.end(), more.begin(), more.end());
		return all;
	};
	const Case cases[] = {
		{"goo", base},
		{"minigoo", base},
		{"mushroom", base},
		{"tentacle", base},
		{"wave", base, "attack", 11},
		{"deck_water", {"flood"}, "flood", 5},
		{"bloated", base},
		{"sludge", base},
		{"gunk", {"fly"}},
		{"treant", with({"cast"})},
		{"werewolf", with({"bite"})},
		{"bones", base},
		{"knightly", with({"throw", "sit"}), "throw", 3},
		{"knightly_head_spin", {"spin"}},
		{"rocky", with({"slam"})},
		{"cyclone", base},
		{"shadow", base},
		{"sandworm", with({"hide"})},
		{"fiddler", base},
		{"fiddler_bottom", base},
		{"ghastly", with({"creepy"})},
		{"reaper", with({"cast"})},
		{"wraith", with({"cast"}), "attack", 3},
		{"shocker", base},
		{"shocker_ring", {"glow"}},
		{"flare", base},
		{"flare_bottom", base},
		{"monster", with({"screech", "whirlpool"})},
		{"monster_top", with({"screech", "whirlpool"})},
		{"whirlpool", {"turn"}},
		{"splash", {"only"}},
		{"palla_battle", with({"throw", "point"})},
		{"palla_sword", {"spin"}},
		{"vamp", {"bite"}},
		{"vamp_small", {"bite"}},
		{"bat", {"fly", "bite"}},
		{"gayan-battle", with({"grow", "cry", "creepy"})},
	};
	Built_Data built;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.sprite);
		std::unique_ptr<tav::gfx::Sprite> sprite = built_sprite(c.sprite);
		for (const std::string &animation : c.animations) {
			EXPECT_TRUE(sprite->set_animation(animation)) << animation;
			EXPECT_GT(sprite->get_length(), 0) << animation;
		}
		if (c.frames > 0) {
			ASSERT_TRUE(sprite->set_animation(c.counted));
			EXPECT_GE(sprite->get_num_frames(), c.frames);
		}
	}
}

// A body and the sprite drawn with it follow each other frame by frame: the same animations
// with the same frame counts and lengths.
TEST(Enemy_Data, synced_halves_match_frame_for_frame)
{
	Built_Data built;
	const std::pair<const char *, const char *> pairs[] = {{"fiddler", "fiddler_bottom"}, {"flare", "flare_bottom"},
		{"monster", "monster_top"}};
	for (const auto &[main, follower] : pairs) {
		SCOPED_TRACE(main);
		auto a = built_sprite(main);
		auto b = built_sprite(follower);
		for (const char *animation : {"idle", "attack", "hit", "die"}) {
			ASSERT_TRUE(a->set_animation(animation));
			ASSERT_TRUE(b->set_animation(animation));
			EXPECT_EQ(a->get_num_frames(), b->get_num_frames()) << animation;
			EXPECT_EQ(a->get_length(), b->get_length()) << animation;
		}
	}
}

TEST(Enemy_Data, every_enemy_sound_reads)
{
	test::Sound_Recorder mixer;
	for (const char *score : {"goo_die", "mini_enemy_attack", "growl", "wave", "big_splash", "spit", "acorn", "slam",
			 "cyclone", "stirupdust", "throw", "knightly_head_spin", "creepy", "darkness", "reaper_cast", "whirlpool",
			 "monster", "shrink", "vampire", "vampire_small", "bats"}) {
		SCOPED_TRACE(score);
		std::string path = data_dir + "/audio/mml/sfx/" + score + ".mml";
		EXPECT_NO_THROW({ tav::audio::MML loaded(path, true); });
	}
	for (const char *sample : {"footsteps", "screech", "cry_big"}) {
		SCOPED_TRACE(sample);
		EXPECT_NO_THROW({ tav::audio::Sample loaded(data_dir + "/audio/samples/" + sample + ".ogg", true); });
	}
}

// A falling pitch must stay above zero Hz: a voice whose pitch goes below it stops dead (the
// synthesizer refuses it), so every voice of every enemy score is played alone to its end and
// has to sound.
TEST(Enemy_Data, every_voice_of_every_enemy_sound_sounds_to_its_end)
{
	test::Sound_Recorder mixer;
	for (const char *score : {"goo_die", "mini_enemy_attack", "growl", "wave", "big_splash", "spit", "acorn", "slam",
			 "cyclone", "stirupdust", "throw", "knightly_head_spin", "creepy", "darkness", "reaper_cast", "whirlpool",
			 "monster", "shrink", "vampire", "vampire_small", "bats", "poison"}) {
		SCOPED_TRACE(score);
		tav::audio::MML loaded(data_dir + "/audio/mml/sfx/" + score + ".mml", true);
		auto &tracks = loaded.get_internal()->tracks;
		ASSERT_FALSE(tracks.empty());
		for (size_t t = 0; t < tracks.size(); t++) {
			SCOPED_TRACE("voice " + std::to_string(t));
			auto &track = *tracks[t];
			track.play(false);
			std::vector<float> buffer(1024);
			float loudest = 0.0f;
			// Ten seconds at most: every enemy sound is far shorter.
			for (int chunk = 0; chunk < 431 && !track.is_done(); chunk++) {
				std::fill(buffer.begin(), buffer.end(), 0.0f);
				try {
					track.update(buffer.data(), static_cast<int>(buffer.size()));
				} catch (const tav::util::Error &e) {
					FAIL() << e.error_message;
				}
				for (float v : buffer) {
					loudest = std::max(loudest, std::fabs(v));
				}
			}
			EXPECT_TRUE(track.is_done());
			EXPECT_GT(loudest, 0.01f);
		}
	}
}

} // namespace
