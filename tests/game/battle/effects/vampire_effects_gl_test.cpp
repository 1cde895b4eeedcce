// The vampire abilities' effects in a battle on the real engine, data and main loop: a cast goes through the
// spell table as the ability's stage starts it, each target's callback comes when its effect has ended, and
// the figure, the icicle and the dragon are read back from the frames the loop shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../party_window.h"
#include "battle/effects/fire_effect.h"
#include "battle/effects/vbolt_effect.h"
#include "battle/effects/vfire_effect.h"
#include "battle/effects/vice_effect.h"
#include "battle/spells.h"
#include "core/globals.h"
#include "sprock/model.h"
#include "sprock/sample.h"
#include "velk/output.h"
#include "velk/system.h"
#include "velk/task.h"

using party_window::Enemy_Spec;
using party_window::Party_Member_GL;
using party_window::tick_ms;

namespace {

// The sounds the engine plays, written down instead of played.
class Played_Sounds : public velk::Output_Sink {
public:
	Played_Sounds() { velk::set_output_sink(this); }
	~Played_Sounds() override { velk::set_output_sink(nullptr); }
	void play_sound(tav::audio::Sound *sound, float volume, bool) override
	{
		played.push_back({sound, volume});
	}
	int count(const tav::audio::Sound *sound) const
	{
		return static_cast<int>(
		    std::count_if(played.begin(), played.end(), [sound](const auto &p) { return p.first == sound; }));
	}
	std::vector<std::pair<tav::audio::Sound *, float>> played;
};

using Frame = std::vector<unsigned char>;

class Vampire_Effects_GL : public Party_Member_GL {
protected:
	void SetUp() override
	{
		Party_Member_GL::SetUp();
		if (HasFatalFailure() || IsSkipped())
			return;
		vBolt_Step::static_start();
		vIce_Step::static_start();
		vFire_Step::static_start();
		sounds = std::make_unique<Played_Sounds>();
		services.before_present = [this] { capture(); };
	}

	void TearDown() override
	{
		services.before_present = nullptr;
		sounds.reset();
		Party_Member_GL::TearDown();
	}

	// Two goos on the left; Wren on the right.
	void start_goo_battle(int goos = 2)
	{
		std::vector<Enemy_Spec> specs;
		for (int i = 0; i < goos; i++)
			specs.push_back({"Goo" + std::to_string(i), 20, 16 + 22 * i});
		start_battle(specs);
		run_steadily();
	}

	// Iterations until the loop has run one logic tick an iteration for two seconds: casts compared frame
	// for frame then run the same ticks at the same times (the loop catches up for a while after it begins).
	void run_steadily()
	{
		int steady = 0;
		for (int i = 0; i < 2000 && steady < 120 && !HasFatalFailure(); i++) {
			const std::int64_t before = loop->get_ticks_run();
			iterate();
			steady = loop->get_ticks_run() == before + 1 ? steady + 1 : 0;
		}
		ASSERT_EQ(steady, 120) << "the loop never settled";
	}

	std::vector<velk::Battle_Entity *> goos() const { return battle->get_enemies(); }

	// The ability's effect on the targets, as its stage starts it; the cast's time is kept.
	// With a seed the effects start at once on that seed (whatever else the battle's next tick may draw), as
	// the battle's own systems tick would start them.
	void cast(const std::string &name, const std::vector<velk::Battle_Entity *> &targets, int seed = -1)
	{
		ASSERT_NE(spell_interface(), nullptr);
		cast_time = velk::Globals::get_ticks();
		finished.clear();
		spell_interface()->start_effect(name, targets, effect_done, this);
		if (seed >= 0) {
			tav::util::srand(static_cast<unsigned long>(seed));
			battle->velk::Game::run();
		}
	}

	static void effect_done(void *data)
	{
		auto *test = static_cast<Vampire_Effects_GL *>(data);
		test->finished.push_back(velk::Globals::get_ticks() - test->cast_time);
	}

	// Keeps the frames shown once the cast is early_at and capture_at ms old.
	void capture()
	{
		const velk::Ticks age = velk::Globals::get_ticks() - cast_time;
		for (auto [at, frame] : {std::pair{&early_at, &early}, std::pair{&capture_at, &captured}}) {
			if (*at < 0 || age < *at)
				continue;
			*at = -1;
			*frame = test_support::read_target(0, 0, tav::sprock::real_screen_size.w,
			                                   tav::sprock::real_screen_size.h);
		}
	}

	// Iterations until the game clock shows the same part of a second as it did at `reference` (clouds and
	// puffs sway with it), so two casts look alike where nothing else differs.
	void align_with(velk::Ticks reference)
	{
		run_until([&] { return (velk::Globals::get_ticks() - reference) % 1000 == 0; }, 1000);
	}

	// Iterations until every target's callback has come; watch looks on after each.
	bool run_cast(size_t targets, int limit = 4000, const std::function<void()> &watch = nullptr)
	{
		return run_until(
		    [&] {
			    if (watch)
				    watch();
			    return finished.size() >= targets;
		    },
		    limit);
	}

	// Pixels of two frames that differ by more than a little in some channel.
	static int differing(const Frame &a, const Frame &b)
	{
		if (a.size() != b.size() || a.empty())
			return -1;
		int n = 0;
		for (size_t i = 0; i + 3 < a.size(); i += 4)
			for (size_t c = 0; c < 3; c++)
				if (std::abs(a[i + c] - b[i + c]) > 24) {
					n++;
					break;
				}
		return n;
	}

	// Writes a frame as raw RGBA for a look at it, when FERROWYN_DUMP_FRAMES names a folder.
	static void dump(const Frame &frame, const std::string &name)
	{
		const char *folder = std::getenv("FERROWYN_DUMP_FRAMES");
		if (!folder)
			return;
		std::ofstream out(std::string(folder) + "/" + name + ".rgba", std::ios::binary);
		out.write(reinterpret_cast<const char *>(frame.data()), static_cast<std::streamsize>(frame.size()));
	}

	// Runs a cast of name on the targets and keeps the frame at `at` ms; the callbacks' times.
	Frame cast_and_capture(const std::string &name, const std::vector<velk::Battle_Entity *> &targets, int at,
	                       const std::function<void()> &watch = nullptr, int seed = -1)
	{
		captured.clear();
		capture_at = at;
		cast(name, targets, seed);
		EXPECT_TRUE(run_cast(targets.size(), 4000, watch)) << name << " never ended";
		return captured;
	}

	// Every step of the kind running in the battle now.
	template <typename S> std::vector<S *> steps_of() const
	{
		std::vector<S *> found;
		for (velk::System *system : battle->get_systems())
			for (velk::Task *task : system->get_tasks())
				for (velk::Step *step : task->get_steps())
					if (auto *s = dynamic_cast<S *>(step))
						found.push_back(s);
		return found;
	}
	std::vector<Fire_Step *> fires() const { return steps_of<Fire_Step>(); }

	std::unique_ptr<Played_Sounds> sounds;
	velk::Ticks cast_time = 0;
	std::vector<velk::Ticks> finished;
	velk::Ticks capture_at = -1;
	Frame captured;
	velk::Ticks early_at = -1;
	Frame early;
};

// ---- vBolt ----

TEST_F(Vampire_Effects_GL, vbolt_shows_the_storm_god_and_strikes_every_target_at_his_throw)
{
	start_goo_battle();
	for (int targets : {1, 2}) {
		SCOPED_TRACE(std::to_string(targets) + " targets");
		const std::vector<velk::Battle_Entity *> all = goos();
		const std::vector<velk::Battle_Entity *> on(all.begin(), all.begin() + targets);
		sounds->played.clear();
		// The figure's key as each bolt starts.
		std::vector<int> bolt_keys;
		std::set<vBolt_Step *> striking;
		auto watch = [&] {
			for (vBolt_Step *step : steps_of<vBolt_Step>())
				if (step->has_bolt_started() && striking.insert(step).second)
					bolt_keys.push_back(game->zeus_model->get_current_frame());
		};
		early_at = 1500;
		const Frame with_god = cast_and_capture("vBolt", on, 4000, watch, 5);
		const Frame puffs_with_god = early;
		ASSERT_EQ(finished.size(), static_cast<size_t>(targets));
		for (velk::Ticks t : finished) {
			// Started on the battle's next tick, ended on the first tick 6000 ms after that.
			EXPECT_GE(t, 6000);
			EXPECT_LE(t, 6000 + 3 * tick_ms);
		}
		EXPECT_EQ(vBolt_Step::get_live_count(), 0);
		EXPECT_EQ(Bolt_Step::get_count(), 0);
		// Every bolt leaves as the god's throw reaches key 75.
		EXPECT_EQ(bolt_keys, std::vector<int>(static_cast<size_t>(targets), 75));
		// The thunder once, loud, and the bolt's sound once for all targets.
		EXPECT_EQ(sounds->count(game->sample_vbolt.get()), 1);
		for (const auto &[sound, volume] : sounds->played) {
			if (sound == game->sample_vbolt.get()) {
				EXPECT_FLOAT_EQ(volume, 5.0f);
			}
		}
		EXPECT_EQ(sounds->count(game->spell_sounds.at("Bolt").get()), 1);

		// The same cast without the figure's model: the clouds alone, no bolt, no thunder, and the cast
		// still ends on time.
		std::unique_ptr<tav::gfx::Model> zeus = std::move(game->zeus_model);
		sounds->played.clear();
		bool bolt = false;
		align_with(cast_time);
		early_at = 1500;
		const Frame without_god = cast_and_capture(
		    "vBolt", on, 4000,
		    [&] {
			    for (vBolt_Step *step : steps_of<vBolt_Step>())
				    bolt = bolt || step->has_bolt_started();
		    },
		    5);
		game->zeus_model = std::move(zeus);
		dump(with_god, "vbolt_with_" + std::to_string(targets));
		dump(without_god, "vbolt_without_" + std::to_string(targets));
		dump(puffs_with_god, "vbolt_puffs_with_" + std::to_string(targets));
		dump(early, "vbolt_puffs_without_" + std::to_string(targets));
		ASSERT_EQ(finished.size(), static_cast<size_t>(targets));
		EXPECT_LE(finished.back(), 6000 + 3 * tick_ms);
		EXPECT_FALSE(bolt);
		EXPECT_EQ(sounds->count(game->sample_vbolt.get()), 0);
		EXPECT_GT(differing(with_god, without_god), 400) << "no figure drawn";
		// Before the god shows, only the puffs: the same with or without him.
		EXPECT_EQ(differing(puffs_with_god, early), 0) << "the figure shows too early";
	}
}

// ---- vIce ----

TEST_F(Vampire_Effects_GL, vice_on_two_goos_makes_one_snowfall_and_two_icicles)
{
	start_goo_battle();
	int snowing = -1;
	bool two_icicles = false;
	auto watch = [&] {
		std::vector<vIce_Step *> steps = steps_of<vIce_Step>();
		if (steps.size() != 2)
			return;
		snowing = static_cast<int>(std::count_if(
		    steps.begin(), steps.end(), [](vIce_Step *step) { return step->get_image_count() > 0; }));
		if (steps[0]->is_dropping() && steps[1]->is_dropping() && !steps[0]->get_drawn_vertices().empty())
			two_icicles = two_icicles || steps[0]->get_drawn_vertices() != steps[1]->get_drawn_vertices();
	};
	early_at = 1500;
	const Frame with_icicle = cast_and_capture("vIce", goos(), 3000, watch, 7);
	const Frame snow_with_icicle = early;
	ASSERT_EQ(finished.size(), 2u);
	for (velk::Ticks t : finished) {
		EXPECT_GE(t, 5000);
		EXPECT_LE(t, 5000 + 3 * tick_ms);
	}
	EXPECT_EQ(snowing, 1);
	EXPECT_TRUE(two_icicles) << "both icicles drawn in one place";
	EXPECT_EQ(sounds->count(game->spell_sounds.at("Ice").get()), 1);
	EXPECT_EQ(sounds->count(game->sample_vice.get()), 1);
	EXPECT_EQ(vIce_Step::get_count(), 0);

	// The same cast with an icicle of as many triangles, all shrunk to a point: the same draws of the
	// generator, the same snow, nothing to see of the icicle.
	std::unique_ptr<tav::gfx::Model> icicle = std::move(game->icicle_model);
	const tav::gfx::Model::Node *solid = icicle->find("Model");
	ASSERT_NE(solid, nullptr);
	auto hollow = std::make_unique<tav::gfx::Model::Node>();
	hollow->name = "Model";
	hollow->num_vertices = solid->num_vertices;
	hollow->num_triangles = solid->num_triangles;
	hollow->vertices = solid->vertices;
	for (size_t v = 0; v + 12 <= hollow->vertices.size(); v += 12)
		hollow->vertices[v] = hollow->vertices[v + 1] = hollow->vertices[v + 2] = 0.0f;
	hollow->animated_vertices = hollow->vertices;
	game->icicle_model = std::make_unique<tav::gfx::Model>();
	game->icicle_model->add_node(std::move(hollow));
	align_with(cast_time);
	early_at = 1500;
	const Frame without_icicle = cast_and_capture("vIce", goos(), 3000, nullptr, 7);
	game->icicle_model = std::move(icicle);
	dump(with_icicle, "vice_with");
	dump(without_icicle, "vice_without");
	EXPECT_GT(differing(with_icicle, without_icicle), 100) << "no icicle drawn";
	// Before it drops, only the snow: the same with or without the icicle.
	EXPECT_EQ(differing(snow_with_icicle, early), 0) << "the icicle shows too early";
}

// ---- vFire ----

// Each fireball of a cast as it was first and last seen.
struct Fireball {
	Fire_Step *step;
	tav::util::Point<float> first;
	tav::util::Point<float> last;
};

class vFire_GL : public Vampire_Effects_GL {
protected:
	vFire_GL()
	{
		set_achievement_listener([this](int id) { dragon_achievements += id == vFire_Step::achievement ? 1 : 0; });
	}
	~vFire_GL() override { set_achievement_listener({}); }

	int dragon_achievements = 0;

	// Casts vFire on the goos until every callback has come; the fireballs it sent.
	std::vector<Fireball> cast_vfire(const std::function<void()> &watch = nullptr)
	{
		std::vector<Fireball> fireballs;
		std::vector<Fire_Step *> before;
		cast("vFire", goos(), 9);
		EXPECT_TRUE(run_cast(2, 6000, [&] {
			// A fire is new when it was not there the tick before.
			std::vector<Fire_Step *> now = fires();
			for (Fire_Step *fire : now) {
				if (std::find(before.begin(), before.end(), fire) == before.end())
					fireballs.push_back({fire, fire->get_current_pos(), fire->get_current_pos()});
				for (Fireball &f : fireballs)
					if (f.step == fire)
						f.last = fire->get_current_pos();
			}
			before = now;
			if (watch)
				watch();
		}));
		return fireballs;
	}
};

TEST_F(vFire_GL, two_targets_get_one_dragon_three_fireballs_at_the_first_and_one_achievement)
{
	start_goo_battle();
	// The wing beats heard by each key of the flight: one in the second half of every 40 keys.
	int flap_errors = 0;
	int dragons = 0;
	captured.clear();
	capture_at = 17 * 200;
	const std::vector<Fireball> fireballs = cast_vfire([&] {
		int owners = 0;
		for (vFire_Step *step : steps_of<vFire_Step>()) {
			if (!step->owns_dragon())
				continue;
			owners++;
			const int key = game->dragon_model->get_current_frame();
			if (!step->is_dragon_done() && step->get_flaps_played() != key / 40 + (key % 40 >= 20 ? 1 : 0))
				flap_errors++;
		}
		dragons = std::max(dragons, owners);
	});
	const Frame with_dragon = captured;
	EXPECT_EQ(dragons, 1);
	EXPECT_EQ(flap_errors, 0);
	ASSERT_EQ(fireballs.size(), 3u);
	EXPECT_EQ(dragon_achievements, 1);
	// All at the first goo (at 20, 16), each to its own spot; the second goo (at 20, 38) is spared.
	const tav::util::Point<float> landed[3] = {{34, 48}, {42, 63}, {49, 53}};
	for (int i = 0; i < 3; i++) {
		SCOPED_TRACE(i);
		EXPECT_NEAR(fireballs[i].last.x, landed[i].x, 1.0f);
		EXPECT_NEAR(fireballs[i].last.y, landed[i].y, 1.0f);
	}

	std::unique_ptr<tav::gfx::Model> dragon = std::move(game->dragon_model);
	captured.clear();
	align_with(cast_time);
	capture_at = 17 * 200;
	EXPECT_EQ(cast_vfire().size(), 3u);
	game->dragon_model = std::move(dragon);
	dump(with_dragon, "vfire_with");
	dump(captured, "vfire_without");
	EXPECT_EQ(dragon_achievements, 2);
	EXPECT_GT(differing(with_dragon, captured), 400) << "no dragon drawn";
}

TEST_F(vFire_GL, a_dragon_without_its_mouth_breathes_from_its_middle)
{
	start_goo_battle();
	const std::vector<Fireball> from_mouth = cast_vfire();
	ASSERT_EQ(from_mouth.size(), 3u);

	std::unique_ptr<tav::gfx::Model> dragon = std::move(game->dragon_model);
	// No mesh at all; then a mesh of ten triangles, far fewer vertices than the mouth's number.
	game->dragon_model = std::make_unique<tav::gfx::Model>();
	const std::vector<Fireball> no_mesh = cast_vfire();
	game->dragon_model = std::make_unique<tav::gfx::Model>();
	auto mesh = std::make_unique<tav::gfx::Model::Node>();
	mesh->name = "Model";
	mesh->num_triangles = 10;
	mesh->num_vertices = 30;
	mesh->vertices.assign(30 * 12, 0.0f);
	for (size_t v = 0; v < 30; v++) {
		// Well away from the origin: a fireball from any of these would leave elsewhere.
		mesh->vertices[12 * v] = 2.0f + 0.1f * static_cast<float>(v);
		mesh->vertices[12 * v + 1] = 1.5f;
	}
	mesh->animated_vertices = mesh->vertices;
	game->dragon_model->add_node(std::move(mesh));
	const std::vector<Fireball> small_mesh = cast_vfire();
	game->dragon_model = std::move(dragon);

	ASSERT_EQ(no_mesh.size(), 3u);
	ASSERT_EQ(small_mesh.size(), 3u);
	float apart_from_mouth = 0;
	for (int i = 0; i < 3; i++) {
		SCOPED_TRACE(i);
		EXPECT_NEAR(no_mesh[i].first.x, small_mesh[i].first.x, 0.01f);
		EXPECT_NEAR(no_mesh[i].first.y, small_mesh[i].first.y, 0.01f);
		apart_from_mouth = std::max(apart_from_mouth, std::hypot(no_mesh[i].first.x - from_mouth[i].first.x,
		                                                         no_mesh[i].first.y - from_mouth[i].first.y));
		// Wherever they leave from, they land on the first goo.
		EXPECT_NEAR(small_mesh[i].last.x, from_mouth[i].last.x, 1.0f);
		EXPECT_NEAR(small_mesh[i].last.y, from_mouth[i].last.y, 1.0f);
	}
	EXPECT_GT(apart_from_mouth, 3.0f);
}

TEST_F(vFire_GL, with_no_enemy_left_the_fireballs_to_come_count_as_burnt_out)
{
	start_goo_battle();
	cast("vFire", goos());
	run_for(3);
	for (velk::Battle_Entity *goo : goos())
		goo->get_stats()->hp = 0;
	ASSERT_TRUE(run_cast(2, 60));
	EXPECT_TRUE(fires().empty());
	EXPECT_EQ(dragon_achievements, 1);
}

} // namespace
