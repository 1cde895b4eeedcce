// The game's globals: every shared resource loaded from the built data, the engine tables the
// game fills, a missing data file stopping the start with its name, and the engine's hooks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle_fixture.h"
#include "core/globals.h"
#include "fake_clock.h"
#include "core/instance.h"
#include "game_window.h"
#include "gl_window.h"
#include "harness_map.h"
#include "probe_step.h"
#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/model.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "temp_dir.h"
#include "velk/area_game.h"
#include "velk/forwarding_loop_services.h"
#include "velk/game.h"
#include "velk/main.h"
#include "velk/main_loop.h"
#include "velk/map_entity.h"
#include "velk/step.h"
#include "velk/system.h"
#include "velk/task.h"
#include "wulx3/event.h"
#include "build_paths.h"

namespace {

namespace fs = std::filesystem;

// The platform's own loop services, with actions and key presses at given logic ticks and the
// window closed at close_at as a player would close it.
class Driving_Services : public velk::Forwarding_Loop_Services {
public:
	// Passes everything on to the platform's services, adding only what update does.
	explicit Driving_Services(std::int64_t close_at) :
		Forwarding_Loop_Services(velk::get_platform_loop_services()), close_at(close_at)
	{
	}

	// Once a logic tick (frames may be skipped while the loop catches up).
	bool update() override
	{
		// Counted in logic ticks run by the loop, not in frames, so the schedule holds when frames
		// are skipped.
		std::int64_t ticks = velk::get_running_loop()->get_ticks_run();
		// The actions are ordered by tick, so every one that is due runs in order. Each is copied
		// and erased before it is called, so an action that adds more actions does not disturb the
		// loop.
		while (!actions.empty() && ticks >= actions.begin()->first) {
			auto action = actions.begin()->second;
			actions.erase(actions.begin());
			action();
		}
		// A true answer moves the close to the current tick, so the quit goes out on this same
		// update.
		if (every_tick && every_tick())
			close_at = ticks;
		// The quit is pushed only once. closed stays false if the loop ended some other way before
		// close_at, and tests read it to learn which happened.
		if (ticks >= close_at && !closed) {
			SDL_Event quit{};
			quit.type = SDL_QUIT;
			SDL_PushEvent(&quit);
			closed = true;
		}
		return real.update();
	}
	std::int64_t close_at;
	bool closed = false;
	std::multimap<std::int64_t, std::function<void()>> actions;
	// Run once a logic tick; true closes the window.
	std::function<bool()> every_tick;
};

// ---- the icicle's triangles (no window needed) ----

// A triangle of three vertices of 12 floats whose positions all have the given z; the x of the
// first vertex tells the triangles apart.
std::vector<float> triangle(float tag, float z)
{
	// 36 floats make three vertices of 12. Only the z of each vertex, at float 2 of its 12, and
	// the tag in float 0 are set.
	std::vector<float> floats(36, 0.0f);
	for (int v = 0; v < 3; v++)
		floats[static_cast<size_t>(v * 12 + 2)] = z;
	floats[0] = tag;
	return floats;
}

std::vector<float> first_x_of_each_triangle(const std::vector<float> &vertices)
{
	std::vector<float> tags;
	// Walks one triangle (36 floats) at a time and ignores any partial triangle at the end.
	for (size_t i = 0; i + 36 <= vertices.size(); i += 36)
		tags.push_back(vertices[i]);
	return tags;
}

// The triangles are ordered by rising centre z: in the first case the z values 5, -1 and 2 come
// out as the tags 2, 3, 1.
TEST(Icicle_Triangles, SortedByTheZOfTheirCentresIntoBothArrays)
{
	struct Case {
		std::vector<std::pair<float, float>> triangles; // tag, z
		std::vector<float> expected_tags;
	};
	const std::vector<Case> cases = {
		{{{1, 5.0f}, {2, -1.0f}, {3, 2.0f}}, {2, 3, 1}},
		{{{1, 0.5f}, {2, 0.25f}}, {2, 1}},
		{{{1, -3.0f}, {2, -2.0f}, {3, -1.0f}}, {1, 2, 3}},
		{{{7, 1.0f}}, {7}},
	};
	for (const Case &c : cases) {
		tav::gfx::Model model;
		auto node = std::make_unique<tav::gfx::Model::Node>();
		node->name = "Model";
		for (auto [tag, z] : c.triangles) {
			std::vector<float> t = triangle(tag, z);
			node->vertices.insert(node->vertices.end(), t.begin(), t.end());
		}
		// Both arrays start equal, so the check below can demand the same order in each.
		node->animated_vertices = node->vertices;
		node->num_vertices = static_cast<int>(c.triangles.size() * 3);
		node->num_triangles = static_cast<int>(c.triangles.size());
		// The raw pointer is kept before the move, so the mesh can still be read once the model
		// owns it.
		tav::gfx::Model::Node *mesh = node.get();
		model.add_node(std::move(node));

		sort_icicle_triangles(model);
		EXPECT_EQ(first_x_of_each_triangle(mesh->vertices), c.expected_tags);
		EXPECT_EQ(first_x_of_each_triangle(mesh->animated_vertices), c.expected_tags);
	}
}

// The sort looks for a node named Model; a model whose only node has another name throws
// tav::util::Error instead.
TEST(Icicle_Triangles, AModelWithoutItsMeshNodeIsAnError)
{
	tav::gfx::Model model;
	auto node = std::make_unique<tav::gfx::Model::Node>();
	node->name = "Body";
	model.add_node(std::move(node));
	EXPECT_THROW(sort_icicle_triangles(model), tav::util::Error);
}

// ---- the globals on the engine, started from the build folder ----

class Globals_GL : public game_test::Game_Window {
protected:
	// A 1152 x 648 window at the scale of 8 checked below gives the 144 x 81 logical screen that
	// the layout tests assert.
	Globals_GL() : Game_Window({"ferrowyn", "-custom-cursor", "+windowed", "+width", "1152", "+height", "648"}) {}
};

TEST_F(Globals_GL, EverySharedResourceIsLoaded)
{
	ASSERT_NE(tav::sprock::qva, nullptr) << "the archive was not found";
	Ferrowyn_Globals *made = make_globals();
	ASSERT_NE(made, nullptr);
	Ferrowyn_Globals &g = *made;
	ASSERT_TRUE(tav::sprock::opengl);
	// Each pointer is paired with its name, so a null one is reported by name.
	const std::vector<std::pair<const char *, const void *>> loaded = {
		{"sfx_melee", g.sfx_melee.get()}, {"sfx_run", g.sfx_run.get()}, {"sfx_sleep", g.sfx_sleep.get()},
		{"sfx_buysell", g.sfx_buysell.get()}, {"sfx_fire", g.sfx_fire.get()}, {"sfx_jump", g.sfx_jump.get()},
		{"sfx_second_chance", g.sfx_second_chance.get()}, {"sfx_cast_line", g.sfx_cast_line.get()},
		{"sfx_splash", g.sfx_splash.get()}, {"sfx_blind", g.sfx_blind.get()}, {"sfx_pendants", g.sfx_pendants.get()},
		{"sfx_grow", g.sfx_grow.get()}, {"sample_vbolt", g.sample_vbolt.get()},
		{"sample_wind1", g.sample_wind1.get()}, {"sample_wind2", g.sample_wind2.get()},
		{"sample_wind3", g.sample_wind3.get()}, {"sample_vice", g.sample_vice.get()},
		{"sample_cry", g.sample_cry.get()}, {"up_arrow", g.up_arrow.get()}, {"down_arrow", g.down_arrow.get()},
		{"selection_arrow", g.selection_arrow.get()}, {"nomore", g.nomore.get()}, {"mini_wren", g.mini_wren.get()},
		{"mini_brann", g.mini_brann.get()}, {"wren_profile", g.wren_profile.get()},
		{"brann_profile", g.brann_profile.get()}, {"play_pause", g.play_pause.get()},
		{"bottom_shadow", g.bottom_shadow.get()}, {"blind_sprite", g.blind_sprite.get()},
		{"alpha_shader", g.alpha_shader.get()}, {"bander_shader", g.bander_shader.get()},
		{"darken_shader", g.darken_shader.get()}, {"darken_textured_shader", g.darken_textured_shader.get()},
		{"darken_both_shader", g.darken_both_shader.get()}, {"darkness_shader", g.darkness_shader.get()},
		{"solid_colour_shader", g.solid_colour_shader.get()}, {"blur_shader", g.blur_shader.get()},
		{"heat_wave_shader", g.heat_wave_shader.get()}, {"lit_3d_shader", g.lit_3d_shader.get()},
		{"alpha_test_shader", g.alpha_test_shader.get()}, {"zeus_model", g.zeus_model.get()},
		{"icicle_model", g.icicle_model.get()}, {"dragon_model", g.dragon_model.get()},
		// The engine's resources it would leave null.
		{"poison_sprite", g.poison_sprite.get()}, {"dpad_sprite", g.dpad_sprite.get()},
		{"poison_sound", g.poison_sound.get()}, {"levelup_sound", g.levelup_sound.get()},
	};
	for (auto [name, pointer] : loaded)
		EXPECT_NE(pointer, nullptr) << name;
	// A real, loaded image has a width above zero.
	EXPECT_EQ(g.mini_wren->size.w > 0, true);
}

TEST_F(Globals_GL, EngineTablesHoldTheGamesValues)
{
	Ferrowyn_Globals *made = make_globals();
	ASSERT_NE(made, nullptr);
	Ferrowyn_Globals &g = *made;
	ASSERT_EQ(g.player_start_positions.size(), 1u);
	EXPECT_EQ(g.player_start_positions[0].x, 2);
	EXPECT_EQ(g.player_start_positions[0].y, 11);
	ASSERT_EQ(g.player_start_directions.size(), 1u);
	EXPECT_EQ(g.player_start_directions[0], velk::DIRECTION_NORTH);

	struct Row {
		unsigned experience;
		int max_hp, max_mp, attack, defense, luck;
	};
	const std::vector<Row> rows = {{250, 25, 10, 5, 0, 5}, {1000, 25, 15, 5, 5, 5}, {2500, 100, 50, 5, 5, 10},
		{7500, 50, 25, 5, 5, 0}, {10000, 50, 25, 5, 5, 5}, {15000, 649, 100, 15, 15, 5}};
	ASSERT_EQ(g.levels.size(), rows.size());
	for (size_t i = 0; i < rows.size(); i++) {
		const velk::Globals::Level &level = g.levels[i];
		EXPECT_EQ(level.experience, rows[i].experience) << "row " << i;
		EXPECT_EQ(level.stats.max_hp, rows[i].max_hp) << "row " << i;
		EXPECT_EQ(level.stats.max_mp, rows[i].max_mp) << "row " << i;
		EXPECT_EQ(level.stats.attack, rows[i].attack) << "row " << i;
		EXPECT_EQ(level.stats.defense, rows[i].defense) << "row " << i;
		// The first extra stat holds the luck column of each row.
		EXPECT_EQ(level.stats.get_extra(0), rows[i].luck) << "row " << i;
		EXPECT_EQ(level.stats.weakness, 0);
		EXPECT_EQ(level.stats.strength, 0);
	}

	ASSERT_EQ(g.item_sounds.size(), 18u);
	std::vector<int> with_sound;
	for (size_t id = 0; id < g.item_sounds.size(); id++)
		if (g.item_sounds[id])
			with_sound.push_back(static_cast<int>(id));
	// Only these ids of the 18 have a sound; the other slots are empty.
	EXPECT_EQ(with_sound, (std::vector<int>{1, 2, 3, 4, 9, 10, 11, 13, 16}));
	EXPECT_NE(g.item_sounds[1].get(), g.item_sounds[10].get()) << "each item has a sound of its own";

	std::vector<std::string> spells;
	for (const auto &[name, sound] : g.spell_sounds) {
		EXPECT_NE(sound, nullptr) << name;
		spells.push_back(name);
	}
	// The expected names are in byte order, with capitals before the lower-case v of vBolt, so the
	// table is read back sorted by name.
	EXPECT_EQ(spells,
		(std::vector<std::string>{"Bolt", "Cure", "Fire", "Heal", "Heal Omega", "Heal Plus", "Ice", "vBolt"}));

	EXPECT_EQ(g.min_battle_steps, 25);
	EXPECT_EQ(g.max_battle_steps, 50);
	// Palette entries 26 (signal red) and 8 (night).
	EXPECT_EQ((std::vector<int>{g.red_triangle_colour.r, g.red_triangle_colour.g, g.red_triangle_colour.b}),
		(std::vector<int>{228, 42, 64}));
	EXPECT_EQ((std::vector<int>{g.gameover_fade_colour.r, g.gameover_fade_colour.g, g.gameover_fade_colour.b}),
		(std::vector<int>{6, 4, 14}));
	EXPECT_EQ(g.key_b4, SDLK_F1);
	EXPECT_EQ(g.save_slot, -1);
	EXPECT_FALSE(g.tv_safe_mode);
	EXPECT_FALSE(g.hide_onscreen_settings_button);
	EXPECT_FALSE(g.darken_screen_on_next_dialogue);
	EXPECT_FALSE(g.game_loaded);
	EXPECT_EQ(game_globals(), &g);
}

TEST_F(Globals_GL, IcicleFromTheDataIsSortedBackToFront)
{
	Ferrowyn_Globals *made = make_globals();
	ASSERT_NE(made, nullptr);
	Ferrowyn_Globals &g = *made;
	// The same node name the sort looks for; the data's icicle must have it.
	tav::gfx::Model::Node *mesh = g.icicle_model->find("Model");
	ASSERT_NE(mesh, nullptr);
	// 72 floats are two triangles of 36, the fewest for which an order means anything.
	ASSERT_GE(mesh->vertices.size(), 72u) << "the icicle needs at least two triangles";
	float last = -1e30f;
	for (size_t t = 0; t + 36 <= mesh->vertices.size(); t += 36) {
		// Floats 2, 14 and 26 are the z values of the triangle's three 12-float vertices; their
		// mean is the centre z, which must never fall from one triangle to the next.
		float z = (mesh->vertices[t + 2] + mesh->vertices[t + 14] + mesh->vertices[t + 26]) / 3.0f;
		EXPECT_LE(last, z) << "triangle " << t / 36;
		last = z;
	}
	EXPECT_EQ(mesh->animated_vertices, mesh->vertices);
}

// A data folder copied from the build, so that one file at a time can go missing.
class Globals_Missing_Data_GL : public Globals_GL {
protected:
	// The built data is copied to data/ inside a temporary folder. The archive is taken away and
	// the working directory is used instead, so the globals load loose files that can be moved one
	// at a time. Without a started window there is nothing to set up or restore.
	void SetUp() override
	{
		Globals_GL::SetUp();
		if (!started)
			return;
		fs::copy(fs::path(test_support::game_data_dir()), fs::path(folder.path()) / "data", fs::copy_options::recursive);
		archive = tav::sprock::qva;
		use_cwd = tav::sprock::use_cwd;
		tav::sprock::qva = nullptr;
		tav::sprock::use_cwd = true;
		data_cwd.emplace(folder.path());
	}
	void TearDown() override
	{
		// The working directory is put back first, then the archive and the flag saved in SetUp.
		data_cwd.reset();
		if (started) {
			tav::sprock::qva = archive;
			tav::sprock::use_cwd = use_cwd;
		}
		Globals_GL::TearDown();
	}

	test_support::Temp_Dir folder;
	std::optional<test_support::Scoped_Cwd> data_cwd;
	tav::util::QVA *archive = nullptr;
	bool use_cwd = false;
};

// For sprites the error names the sprite's folder, not its sprite.json.
TEST_F(Globals_Missing_Data_GL, AMissingFileStopsTheStartNamingIt)
{
	struct Case {
		std::string removed;  // data name
		std::string named_as; // what the error must say
	};
	const std::vector<Case> cases = {
		{"audio/mml/sfx/holy_water.mml", "audio/mml/sfx/holy_water.mml"},
		{"audio/mml/sfx/vbolt.mml", "audio/mml/sfx/vbolt.mml"},
		{"audio/mml/sfx/grow.mml", "audio/mml/sfx/grow.mml"},
		{"audio/samples/cry.ogg", "audio/samples/cry.ogg"},
		{"gfx/images/misc/bottom_shadow.tga", "gfx/images/misc/bottom_shadow.tga"},
		{"gfx/sprites/blind/sprite.json", "gfx/sprites/blind"},
		{"gfx/shaders/glsl/heat_wave_fragment.txt", "gfx/shaders/glsl/heat_wave_fragment.txt"},
		{"gfx/shaders/glsl/lit_3d_vertex.txt", "gfx/shaders/glsl/lit_3d_vertex.txt"},
		{"gfx/models/dragon.vqm", "gfx/models/dragon.vqm"},
		{"gfx/sprites/poison/sprite.json", "gfx/sprites/poison"},
		{"gfx/sprites/dpad/sprite.json", "gfx/sprites/dpad"},
		{"audio/mml/sfx/poison.mml", "audio/mml/sfx/poison.mml"},
		{"audio/mml/sfx/levelup.mml", "audio/mml/sfx/levelup.mml"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.removed);
		fs::path file = fs::path("data") / c.removed;
		fs::path aside = fs::path(folder.path()) / "aside";
		ASSERT_TRUE(fs::exists(file));
		// The file is moved out of data/ into the temporary folder, so it stays at hand to be put
		// back.
		fs::rename(file, aside);
		std::string message;
		try {
			// Building the globals must throw; reaching the next line is recorded as a failure
			// without leaving the loop.
			Ferrowyn_Globals g;
			ADD_FAILURE() << "the globals were made without " << c.removed;
		}
		catch (const tav::util::Error &e) {
			message = e.error_message;
		}
		// The file goes back before the check, so every later case starts from a complete folder.
		fs::rename(aside, file);
		EXPECT_NE(message.find(c.named_as), std::string::npos) << message;
	}
	// With every file back, the same folder starts.
	EXPECT_NE(make_globals(), nullptr);
}

// ---- hooks ----

TEST_F(Globals_GL, TitleIsPushedUnlessTheQuitWasChosen)
{
	Ferrowyn_Globals *made = make_globals();
	ASSERT_NE(made, nullptr);
	Ferrowyn_Globals &g = *made;
	g.quit_requested = true;
	// With a quit requested, no title is pushed, so none can be the top screen.
	EXPECT_FALSE(g.add_title_gui());
	EXPECT_TRUE(tav::sprock::guis.empty());
	EXPECT_FALSE(g.title_gui_is_top());

	g.quit_requested = false;
	EXPECT_TRUE(g.add_title_gui());
	ASSERT_EQ(tav::sprock::guis.size(), 1u);
	EXPECT_TRUE(g.title_gui_is_top());
}

TEST_F(Globals_GL, BackOnTheTitleEndsTheProgram)
{
	Ferrowyn_Globals *made = make_globals();
	ASSERT_NE(made, nullptr);
	// Escape once the title is up and has faded in.
	Driving_Services services(1200);
	bool pressed = false;
	services.every_tick = [&] {
		// Escape is pressed once, after the title is the top screen and has finished coming in, so
		// the title is the one that takes it.
		if (!pressed && made->title_gui_is_top() && !tav::sprock::guis.back()->is_transitioning_in()) {
			test::push_key(SDLK_ESCAPE);
			pressed = true;
		}
		return false;
	};
	velk::go(services);
	EXPECT_FALSE(services.closed) << "the title did not end the program";
	EXPECT_TRUE(velk::globals->quit_requested);
}

TEST_F(Globals_GL, QuestionsAreAnsweredWithTheActionAndBackKeys)
{
	struct Case {
		std::vector<SDL_Keycode> keys; // one a tick, once the question has opened
		bool back_cancels, yes_selected;
		bool yes, cancelled;
	};
	// With Yes selected, the action key answers yes. With Back set to cancel, Escape cancels. With
	// No selected, the action key gives neither yes nor a cancel.
	const std::vector<Case> cases = {
		{{SDLK_RETURN}, true, true, true, false},
		{{SDLK_ESCAPE}, true, true, false, true},
		{{SDLK_RETURN}, false, false, false, false},
		// Back does nothing here: the answer comes from the Yes button after it.
		{{SDLK_ESCAPE, SDLK_RETURN}, false, true, true, false},
	};
	Ferrowyn_Globals *made = make_globals();
	ASSERT_NE(made, nullptr);
	struct Answer {
		int count = 0;
		velk::Yes_No_Result result;
	};
	std::vector<Answer> answers(cases.size());
	// The question hands back a Yes_No_Result whose callback_data is the Answer given when it was
	// asked; the count shows how many times it answered.
	auto record = [](void *data) {
		auto *result = static_cast<velk::Yes_No_Result *>(data);
		auto *answer = static_cast<Answer *>(result->callback_data);
		answer->count++;
		answer->result = *result;
	};
	// One question at a time: a question is asked, its keys pressed once it is the top screen and
	// has opened, and the next asked once it was answered. The run ends with the last answer; the
	// limit only stops a run whose questions never open or never answer (a slow machine draws seldom).
	Driving_Services services(3000);
	size_t asked = 0;
	size_t pressed = 0;
	tav::gui::GUI *question = nullptr;
	services.every_tick = [&] {
		// While the last question is still unanswered, its keys go out one a tick, and only while
		// it is the top screen and has finished opening.
		if (asked > 0 && answers[asked - 1].count == 0) {
			const std::vector<SDL_Keycode> &keys = cases[asked - 1].keys;
			if (pressed < keys.size() && !tav::sprock::guis.empty() && tav::sprock::guis.back() == question &&
				!question->is_transitioning_in()) {
				test::push_key(keys[pressed++]);
			}
			return false;
		}
		// Returning true once every question has been answered closes the window on this tick.
		if (asked == cases.size())
			return true;
		made->add_yes_no_gui("Rest here?", cases[asked].back_cancels, cases[asked].yes_selected, record,
			&answers[asked]);
		question = tav::sprock::guis.back();
		pressed = 0;
		asked++;
		return false;
	};
	velk::go(services);
	EXPECT_EQ(asked, cases.size());
	for (size_t i = 0; i < cases.size(); i++) {
		SCOPED_TRACE(i);
		// Each question answers exactly once, even the one that got two keys.
		EXPECT_EQ(answers[i].count, 1);
		EXPECT_EQ(answers[i].result.yes, cases[i].yes);
		EXPECT_EQ(answers[i].result.cancelled, cases[i].cancelled);
	}
}

TEST_F(Globals_GL, DialogueGoesIntoTheTopGame)
{
	struct Case {
		bool menu, battle, area;
		int expected; // 0 menu, 1 battle, 2 area, -1 none
	};
	// Menu comes before battle and battle before area. With no game, nothing is added.
	const std::vector<Case> cases = {
		{true, true, true, 0},
		{true, false, true, 0},
		{false, true, true, 1},
		{false, false, true, 2},
		{false, false, false, -1},
	};
	Ferrowyn_Globals *made = make_globals();
	ASSERT_NE(made, nullptr);
	Ferrowyn_Globals &g = *made;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.expected);
		// Fresh games for each case; the globals' pointers to them are cleared at the end of the
		// case, before the unique_ptrs free them.
		auto menu = std::make_unique<velk::Game>();
		auto battle = std::make_unique<velk_test::Test_Battle>();
		auto area = std::make_unique<velk::Area_Game>();
		g.menu_game = c.menu ? menu.get() : nullptr;
		g.battle_game = c.battle ? battle.get() : nullptr;
		g.area_game = c.area ? area.get() : nullptr;
		g.set_darken_screen_on_next_dialogue(true);
		g.do_dialogue("Wren: ", "Hello", velk::DIALOGUE_SPEECH, velk::DIALOGUE_AUTO, nullptr);
		velk::Game *games[] = {menu.get(), battle.get(), area.get()};
		for (int i = 0; i < 3; i++) {
			EXPECT_EQ(games[i]->get_systems().size(), i == c.expected ? 1u : 0u) << "game " << i;
			// The new dialogue counts as active in its game, but not yet as started.
			EXPECT_EQ(g.dialogue_active(games[i], false), i == c.expected) << "game " << i;
			EXPECT_FALSE(g.dialogue_active(games[i], true)) << "not started yet, game " << i;
		}
		// The darkening request is used up only when a dialogue was placed; with no game it is
		// still set.
		EXPECT_EQ(g.darken_screen_on_next_dialogue, c.expected < 0);
		g.menu_game = nullptr;
		g.battle_game = nullptr;
		g.area_game = nullptr;
	}
}

TEST_F(Globals_GL, OnscreenButtonsAreLaidOutFromThePadSprite)
{
	// The pad's frame is 36 x 36 (cells of 12), a button 14 x 14, the tile 12 (margin 6), the
	// screen 144 x 81 and the bold font 9 high.
	struct Case {
		velk::Onscreen_Button part;
		float x, y;
	};
	// The pad sits 6 in from the left and its top is at 81 - 6 - 36 = 39, so a cell at column c
	// and row r is at (6 + 12c, 39 + 12r). Button 2 is 21 left of button 1, and buttons 3 and 4
	// are each 18.475 above the one before. BLOCKED, NOTHING and the value 10 give (0, 0).
	const std::vector<Case> cases = {
		{velk::ONSCREEN_BLOCKED, 0, 0},
		{velk::ONSCREEN_NOTHING, 0, 0},
		{velk::ONSCREEN_UP, 18, 39},
		{velk::ONSCREEN_RIGHT, 30, 51},
		{velk::ONSCREEN_DOWN, 18, 63},
		{velk::ONSCREEN_LEFT, 6, 51},
		{velk::ONSCREEN_BUTTON1, 122.8f, 50},
		{velk::ONSCREEN_BUTTON2, 101.8f, 50},
		{velk::ONSCREEN_BUTTON3, 122.8f, 31.525f},
		{velk::ONSCREEN_BUTTON4, 122.8f, 13.05f},
		{static_cast<velk::Onscreen_Button>(10), 0, 0},
	};
	Ferrowyn_Globals *made = make_globals();
	ASSERT_NE(made, nullptr);
	Ferrowyn_Globals &g = *made;
	ASSERT_EQ(tav::sprock::screen_size.w, 144);
	ASSERT_EQ(tav::sprock::screen_size.h, 81);
	for (const Case &c : cases) {
		tav::util::Point<float> at = g.get_onscreen_button_position(c.part);
		EXPECT_NEAR(at.x, c.x, 0.001f) << "part " << c.part;
		EXPECT_NEAR(at.y, c.y, 0.001f) << "part " << c.part;
	}
	EXPECT_EQ(g.dpad_sprite->get_animation(), "button1");
}

TEST_F(Globals_GL, BlindMarkSitsCentredOnTopOfTheMember)
{
	Ferrowyn_Globals *made = make_globals();
	ASSERT_NE(made, nullptr);
	ASSERT_EQ(tav::sprock::scale, 8.0f);
	velk::Map_Entity wren("wren");
	wren.set_sprite(new tav::gfx::Sprite("wren"));
	// Wren standing is opaque from column 1 to 10 and from row 0; the mark is 9 x 9, its second
	// row outlined from column 2 to 6 and its third row white from column 2 to 6. Drawn for a
	// member at (50, 30) it stands at (52, 30).
	auto is_white = [](int x, int y) {
		// Each logical pixel is 8 x 8 real ones, so its centre, at 8x + 4, is the one read back.
		test_support::RGBA p = test_support::target_pixel(x * 8 + 4, y * 8 + 4);
		SDL_Color white = tav::sprock::palette[20];
		return p.r == white.r && p.g == white.g && p.b == white.b;
	};
	struct Case {
		int status;
		bool drawn;
	};
	// Only status 2 draws the mark; the others leave the target black.
	for (Case c : {Case{2, true}, Case{0, false}, Case{1, false}, Case{3, false}}) {
		SCOPED_TRACE(c.status);
		tav::gfx::clear({0, 0, 0, 255});
		made->draw_custom_status(&wren, c.status, {50, 30});
		// The mark's third row, y 32, is white from column 52 + 2 to 52 + 6. Columns 53 and 59 and
		// the outline row above must not be white.
		for (int x = 54; x <= 58; x++)
			EXPECT_EQ(is_white(x, 32), c.drawn) << "column " << x;
		EXPECT_FALSE(is_white(53, 32));
		EXPECT_FALSE(is_white(59, 32));
		EXPECT_FALSE(is_white(56, 31));
	}
}

TEST_F(Globals_GL, LeaderWalksOnlyOnTheBareMap)
{
	Ferrowyn_Globals *made = make_globals();
	ASSERT_NE(made, nullptr);
	Ferrowyn_Globals &g = *made;
	struct Case {
		const char *what;
		bool area, screen, battle, dialogue;
		bool can_walk;
	};
	// Nothing but the area game may be up: an open screen or a battle stops walking, but a
	// dialogue that has not started does not.
	const std::vector<Case> cases = {
		{"no game", false, false, false, false, false},
		{"the bare map", true, false, false, false, true},
		{"a dialogue not started yet", true, false, false, true, true},
		{"a screen open", true, true, false, false, false},
		{"a battle", true, false, true, false, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		auto area = std::make_unique<velk::Area_Game>();
		auto battle = std::make_unique<velk_test::Test_Battle>();
		g.area_game = c.area ? area.get() : nullptr;
		g.battle_game = c.battle ? battle.get() : nullptr;
		if (c.screen)
			tav::sprock::guis.push_back(new tav::gui::GUI());
		if (c.dialogue)
			g.do_dialogue("", "Over here!", velk::DIALOGUE_SPEECH, velk::DIALOGUE_AUTO, nullptr);
		EXPECT_EQ(g.can_walk(), c.can_walk);
		// Every screen pushed in this case, by the case or by the dialogue, is freed before the
		// next.
		while (!tav::sprock::guis.empty()) {
			delete tav::sprock::guis.back();
			tav::sprock::guis.pop_back();
		}
		g.area_game = nullptr;
		g.battle_game = nullptr;
	}
}

TEST_F(Globals_GL, FinishedDialogueTellsEveryoneWaitingOnIt)
{
	Ferrowyn_Globals *made = make_globals();
	ASSERT_NE(made, nullptr);
	Ferrowyn_Globals &g = *made;
	velk::Game menu;
	auto *system = new velk::System(&menu);
	auto *task = new velk::Task(system);
	// Both counters are steps of one task in the menu game; each one counts the signals it gets.
	auto *caller = new test::Done_Counter(task);
	auto *next = new test::Done_Counter(task);
	task->take_step(caller);
	task->take_step(next);
	system->get_tasks().push_back(task);
	menu.get_systems().push_back(system);
	g.menu_game = &menu;

	// The box is confirmed with the action key, then fades out for 250 ms of game time.
	test::Fake_Clock clock(1000);
	// One run shows the box. The action key then confirms it, and after 300 ms of game time, more
	// than the 250 ms fade, three more runs finish it.
	auto confirm_and_fade = [&] {
		menu.run();
		WULX_Event key;
		key.type = WULX_KEY_DOWN;
		key.keyboard.code = g.key_b1;
		menu.handle_event(&key);
		clock.advance(300);
		for (int tick = 0; tick < 3; tick++)
			menu.run();
	};
	g.add_next_dialogue_monitor(next);
	g.do_dialogue("", "The river is rising.", velk::DIALOGUE_MESSAGE, velk::DIALOGUE_BOTTOM, caller);
	// The monitor registered before the dialogue was taken over by it, which leaves the list empty
	// for the next box.
	EXPECT_TRUE(g.next_dialogue_monitors.empty());
	EXPECT_TRUE(g.dialogue_active(&menu, false));
	confirm_and_fade();
	EXPECT_EQ(caller->signals, 1);
	EXPECT_EQ(next->signals, 1);
	EXPECT_FALSE(g.dialogue_active(&menu, false));

	// A second box tells only its own caller.
	g.do_dialogue("", "Mind the rocks.", velk::DIALOGUE_MESSAGE, velk::DIALOGUE_BOTTOM, caller);
	confirm_and_fade();
	EXPECT_EQ(caller->signals, 2);
	EXPECT_EQ(next->signals, 1);
	g.menu_game = nullptr;
}

TEST(Achievements, a_listener_hears_each_report)
{
	std::vector<int> heard;
	// The listener writes into heard by reference; an empty function replaces it below, so the
	// third report reaches no one.
	set_achievement_listener([&](int id) { heard.push_back(id); });
	report_achievement(8);
	report_achievement(9);
	set_achievement_listener({});
	report_achievement(9);
	EXPECT_EQ(heard, (std::vector<int>{8, 9}));
}

} // namespace
