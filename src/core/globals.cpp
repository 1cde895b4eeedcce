// The game's globals: shared resources, the engine tables the game fills, and the engine's hooks.
#include "core/globals.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "battle/battle_rules.h"
#include "battle/spells.h"
#include "core/dialogue_step.h"
#include "core/game_hooks.h"
#include "core/general.h"
#include "core/instance.h"
#include "core/items.h"
#include "core/saves.h"
#include "menus/dialogs.h"
#include "menus/save_slot_gui.h"
#include "menus/title_gui.h"
#include "sprock/audio.h"
#include "sprock/error.h"
#include "sprock/font.h"
#include "sprock/image.h"
#include "sprock/mml.h"
#include "sprock/model.h"
#include "sprock/pixel_font.h"
#include "sprock/sample.h"
#include "sprock/shader.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/area_game.h"
#include "velk/battle_game.h"
#include "velk/game.h"
#include "velk/map_entity.h"
#include "velk/omnipresent.h"
#include "velk/step.h"
#include "velk/system.h"
#include "velk/task.h"
#include "wulx3/event.h"

using tav::gfx::Shader;
using tav::util::Point;

namespace {

// ---- the tables the engine reads ----

constexpr Point<int> new_game_position{2, 11};
// The one start position and facing a new game gets; fill_engine_tables pushes one of each, so
// both engine start tables hold a single entry.
constexpr velk::Direction new_game_direction = velk::DIRECTION_NORTH;

// Copied field by field into the engine's Level by fill_engine_tables; luck has no field of its
// own there and goes in as the battle_rules luck extra.
struct Level_Row {
	unsigned experience;
	int max_hp, max_mp, attack, defense, luck;
};
// Row i: what reaching level i + 2 adds.
constexpr std::array<Level_Row, 6> level_rows = {{
	{250, 25, 10, 5, 0, 5},
	{1000, 25, 15, 5, 5, 5},
	{2500, 100, 50, 5, 5, 10},
	{7500, 50, 25, 5, 5, 0},
	{10000, 50, 25, 5, 5, 5},
	{15000, 649, 100, 15, 15, 5},
}};

// The size of item_sounds, which is indexed directly by item id, so every id in item_sound_names
// must stay below 18; ids with no entry are left as the resize made them.
constexpr int num_item_sounds = 18;
struct Item_Sound {
	int id;
	const char *name;
};
// Ids may share a file: each entry calls load_mml, so the potion_omega file is loaded as three
// separate MML objects.
constexpr std::array<Item_Sound, 9> item_sound_names = {{
	{1, "sfx/potion.mml"},
	{2, "sfx/cure.mml"},
	{3, "sfx/holy_water.mml"},
	{4, "sfx/elixir.mml"},
	{9, "sfx/potion_omega.mml"},
	{10, "sfx/potion.mml"},
	{11, "sfx/potion_plus.mml"},
	{13, "sfx/potion_omega.mml"},
	{16, "sfx/potion_omega.mml"},
}};

struct Spell_Sound {
	const char *spell;
	const char *name;
};
// Keyed by spell name into spell_sounds; a repeated name would replace the earlier load, and a
// spell absent here gets no entry.
constexpr std::array<Spell_Sound, 8> spell_sound_names = {{
	{"Fire", "sfx/fire.mml"},
	{"Bolt", "sfx/bolt.mml"},
	{"Ice", "sfx/ice.mml"},
	{"Heal", "sfx/potion.mml"},
	{"Cure", "sfx/cure.mml"},
	{"Heal Plus", "sfx/potion_plus.mml"},
	{"Heal Omega", "sfx/potion_omega.mml"},
	{"vBolt", "sfx/vbolt.mml"},
}};

// Palette indexes, turned into colours by the constructor through palette_colour (which takes them
// modulo 256).
constexpr int red_triangle_palette_entry = 26;
constexpr int gameover_fade_palette_entry = 8;
// Copied into the engine's min_battle_steps and max_battle_steps by the constructor.
constexpr int min_random_battle_steps = 25;
constexpr int max_random_battle_steps = 50;

// The only status draw_custom_status draws anything for.
constexpr int blind_status = 2;

// ---- shaders ----

constexpr const char *shader_folder = "gfx/shaders/glsl/";
// The lit 3D shader's fragment stage is built from this inline text and only writes out the colour
// its vertex stage passes, so only its vertex stage is read from shader_folder.
constexpr const char *lit_3d_fragment_source = "varying vec4 colour;\n"
											   "void main()\n"
											   "{\n"
											   "\tgl_FragColor = colour;\n"
											   "}\n";

// Every data file named must exist: a clear message naming it beats running with a hole.
template<typename T, typename... Args>
std::unique_ptr<T> load(const std::string &what, Args &&...args)
{
	// Only tav::util::Error is caught and rethrown with the path prefixed, e.g. a missing run
	// sound gives "Cannot load audio/mml/sfx/run.mml: " and the original message; other exceptions
	// pass through unchanged.
	try {
		return std::make_unique<T>(std::forward<Args>(args)...);
	}
	catch (const tav::util::Error &e) {
		throw tav::util::Error("Cannot load " + what + ": " + e.error_message);
	}
}

std::unique_ptr<tav::audio::MML> load_mml(const std::string &name)
{
	// The constructor gets the bare name; the audio/mml/ prefix appears only in the error message.
	return load<tav::audio::MML>("audio/mml/" + name, name);
}

std::unique_ptr<Shader> load_fragment_shader(const std::string &file, Shader::Precision precision)
{
	// The text load and the shader build are wrapped separately so the message says which step
	// failed; an error thrown while compiling the fragment stage is not rewrapped.
	std::string path = std::string(shader_folder) + file;
	std::string source;
	try {
		source = tav::util::load_text(path);
	}
	catch (const tav::util::Error &e) {
		throw tav::util::Error("Cannot load " + path + ": " + e.error_message);
	}
	// The 2D vertex stage of the platform's default shader, shared and not owned.
	Shader::OpenGL_Shader *vertex = tav::sprock::default_shader->internal->vertex;
	Shader::OpenGL_Shader *fragment = Shader::load_opengl_fragment_shader(source, precision);
	try {
		return std::make_unique<Shader>(vertex, fragment, false, true);
	}
	catch (const tav::util::Error &e) {
		throw tav::util::Error("Cannot build the shader " + path + ": " + e.error_message);
	}
}

// ---- the icicle's triangles, back to front ----

float centre_z(const float *triangle)
{
	// Each vertex takes stride floats and z is its third float, so the three z values sit at
	// offsets 2, stride + 2 and 2 * stride + 2; z values 0, 3 and 6 give a centre of 3.
	constexpr int stride = tav::gfx::Model::floats_per_vertex;
	return (triangle[2] + triangle[stride + 2] + triangle[2 * stride + 2]) / 3.0f;
}

int icicle_compare_vertices(const void *a, const void *b)
{
	float za = centre_z(static_cast<const float *>(a));
	float zb = centre_z(static_cast<const float *>(b));
	// Returns -1, 0 or 1 from comparisons, since casting a float difference to int would turn gaps
	// under 1 into 0 and leave close triangles unsorted.
	return za < zb ? -1 : (za > zb ? 1 : 0);
}

// ---- screens and steps the engine asks for, until the game's own are built ----
// The dialogue box, the title screen and the question box are the only upward reaches from here.

velk::Game *top_game()
{
	// Menu first, then battle, then area: the game drawn on top receives the dialogue; null when
	// none exists.
	velk::Globals &g = *velk::globals;
	if (g.menu_game)
		return g.menu_game;
	if (g.battle_game)
		return g.battle_game;
	return g.area_game;
}

} // namespace

void sort_icicle_triangles(tav::gfx::Model &model)
{
	tav::gfx::Model::Node *node = model.find("Model");
	if (!node)
		throw tav::util::Error("Cannot use gfx/models/icicle.vqm: it has no node \"Model\"");
	// Integer division: floats after the last whole triangle are not sorted and stay where they
	// are.
	size_t triangles = node->vertices.size() / tav::gfx::Model::floats_per_triangle;
	// Each qsort element is a whole triangle's block of floats, so its three vertices move
	// together.
	std::qsort(node->vertices.data(), triangles, tav::gfx::Model::floats_per_triangle * sizeof(float),
		icicle_compare_vertices);
	// Copied after the sort; without it the animated array would keep the old order.
	node->animated_vertices = node->vertices;
}

Ferrowyn_Globals *game_globals()
{
	// Null both when velk::globals is null and when it is some other Globals.
	return dynamic_cast<Ferrowyn_Globals *>(velk::globals);
}

velk::Globals::Instance *saved_game()
{
	return velk::globals ? velk::globals->instance.get() : nullptr;
}

void set_party_following(bool following)
{
	if (velk::Globals::Instance *game = saved_game())
		game->party_following_player = following;
}

int party_size()
{
	velk::Globals::Instance *game = saved_game();
	// Counts the saved instance's players vector.
	return game ? static_cast<int>(game->players.size()) : 0;
}

bool milestone(int n)
{
	velk::Globals::Instance *saved = saved_game();
	return saved && saved->is_milestone_complete(n);
}

void set_milestone(int n, bool complete)
{
	if (velk::Globals::Instance *saved = saved_game())
		saved->set_milestone_complete(n, complete);
}

namespace {

std::function<void(int)> &achievement_listener()
{
	// A function-local static, so the hook exists on first use whatever the order of static
	// initialisation.
	static std::function<void(int)> hook;
	return hook;
}

} // namespace

void report_achievement(int id)
{
	// The id travels to the platform as a pointer value; the listener, when one is set, hears it
	// afterwards.
	tav::util::achieve(reinterpret_cast<void *>(static_cast<std::intptr_t>(id)));
	if (achievement_listener())
		achievement_listener()(id);
}

void set_achievement_listener(std::function<void(int)> listener)
{
	achievement_listener() = std::move(listener);
}

Ferrowyn_Globals::Ferrowyn_Globals()
{
	// Runs first and also loads the item and spell sounds, so a missing sound file stops the start
	// there.
	fill_engine_tables();
	load_sounds();
	load_samples();
	load_images();
	blind_sprite = load<tav::gfx::Sprite>("gfx/sprites/blind", "blind");
	load_shaders();
	load_models();
	// Needs the platform palette, so the constructor must run after the platform has started.
	red_triangle_colour = palette_colour(red_triangle_palette_entry);
	gameover_fade_colour = palette_colour(gameover_fade_palette_entry);
	min_battle_steps = min_random_battle_steps;
	max_battle_steps = max_random_battle_steps;
	// The engine loads its own shared resources with the main loop; loaded now, a missing one that
	// the engine would leave null stops the start with its name instead of failing where it is used.
	load_resources();
	// Each of the four is checked after load_resources so a missing one throws with its file path.
	if (!poison_sprite)
		throw tav::util::Error("Cannot load gfx/sprites/poison");
	if (!dpad_sprite)
		throw tav::util::Error("Cannot load gfx/sprites/dpad");
	if (!poison_sound)
		throw tav::util::Error("Cannot load audio/mml/sfx/poison.mml");
	if (!levelup_sound)
		throw tav::util::Error("Cannot load audio/mml/sfx/levelup.mml");
}

Ferrowyn_Globals::~Ferrowyn_Globals() = default;

void Ferrowyn_Globals::fill_engine_tables()
{
	player_start_positions.push_back(new_game_position);
	player_start_directions.push_back(new_game_direction);
	// Rows are pushed in table order, so levels[i] holds row i.
	for (const Level_Row &row : level_rows) {
		Level level;
		level.experience = row.experience;
		level.stats.max_hp = row.max_hp;
		level.stats.max_mp = row.max_mp;
		level.stats.attack = row.attack;
		level.stats.defense = row.defense;
		level.stats.set_extra(battle_rules::luck_extra, row.luck);
		levels.push_back(level);
	}
	// Resized before the indexed stores below, which would otherwise write past the vector's end.
	item_sounds.resize(num_item_sounds);
	for (const Item_Sound &sound : item_sound_names)
		item_sounds[static_cast<size_t>(sound.id)] = load_mml(sound.name);
	for (const Spell_Sound &sound : spell_sound_names)
		spell_sounds[sound.spell] = load_mml(sound.name);
	object_interface = std::make_unique<Ferrowyn_Object_Interface>();
	// The battle's spell table answers the engine, the menu's spells page and the party in battle.
	spell_interface = std::make_unique<Ferrowyn_Spell_Interface>();
}

void Ferrowyn_Globals::load_sounds()
{
	sfx_melee = load_mml("sfx/melee.mml");
	sfx_run = load_mml("sfx/run.mml");
	sfx_sleep = load_mml("sfx/sleep.mml");
	sfx_buysell = load_mml("sfx/buysell.mml");
	sfx_fire = load_mml("sfx/fire.mml");
	sfx_jump = load_mml("sfx/jump.mml");
	sfx_second_chance = load_mml("sfx/second_chance.mml");
	sfx_cast_line = load_mml("sfx/cast_line.mml");
	sfx_splash = load_mml("sfx/splash.mml");
	sfx_blind = load_mml("sfx/blind.mml");
	sfx_pendants = load_mml("sfx/pendants.mml");
	sfx_grow = load_mml("sfx/grow.mml");
}

void Ferrowyn_Globals::load_samples()
{
	auto sample = [](const std::string &name) {
		return load<tav::audio::Sample>("audio/samples/" + name, name);
	};
	sample_vbolt = sample("vbolt.ogg");
	sample_wind1 = sample("wind1.ogg");
	sample_wind2 = sample("wind2.ogg");
	sample_wind3 = sample("wind3.ogg");
	sample_vice = sample("vice.ogg");
	sample_cry = sample("cry.ogg");
}

void Ferrowyn_Globals::load_images()
{
	auto image = [](const std::string &name) {
		return load<tav::gfx::Image>("gfx/images/" + name, name);
	};
	up_arrow = image("ui/up_arrow.tga");
	down_arrow = image("ui/down_arrow.tga");
	selection_arrow = image("ui/selection_arrow.tga");
	nomore = image("ui/nomore.tga");
	mini_wren = image("misc/mini_wren.tga");
	mini_brann = image("misc/mini_brann.tga");
	wren_profile = image("misc/wren_profile.tga");
	brann_profile = image("misc/brann_profile.tga");
	play_pause = image("ui/play_pause.tga");
	bottom_shadow = image("misc/bottom_shadow.tga");
}

void Ferrowyn_Globals::load_shaders()
{
	// Without OpenGL or a default shader every shader member stays null, and the drawing in
	// general.h then runs without those effects.
	if (!tav::sprock::opengl || !tav::sprock::default_shader)
		return;
	alpha_shader = load_fragment_shader("alpha_fragment.txt", Shader::LOW);
	bander_shader = load_fragment_shader("bander_fragment.txt", Shader::LOW);
	darken_shader = load_fragment_shader("darken_fragment.txt", Shader::LOW);
	darken_textured_shader = load_fragment_shader("darken_textured_fragment.txt", Shader::LOW);
	darken_both_shader = load_fragment_shader("darken_both_fragment.txt", Shader::LOW);
	darkness_shader = load_fragment_shader("darkness_fragment.txt", Shader::LOW);
	solid_colour_shader = load_fragment_shader("solid_colour_fragment.txt", Shader::LOW);
	blur_shader = load_fragment_shader("blur_fragment.txt", Shader::LOW);
	heat_wave_shader = load_fragment_shader("heat_wave_fragment.txt", Shader::HIGH);
	alpha_test_shader = load_fragment_shader("alpha_test_fragment.txt", Shader::HIGH);

	std::string path = std::string(shader_folder) + "lit_3d_vertex.txt";
	std::string vertex_source;
	try {
		vertex_source = tav::util::load_text(path);
	}
	catch (const tav::util::Error &e) {
		throw tav::util::Error("Cannot load " + path + ": " + e.error_message);
	}
	// Unlike load_fragment_shader, this shader gets its own vertex stage at high precision.
	Shader::OpenGL_Shader *vertex = Shader::load_opengl_vertex_shader(vertex_source, Shader::HIGH);
	Shader::OpenGL_Shader *fragment = Shader::load_opengl_fragment_shader(lit_3d_fragment_source, Shader::LOW);
	try {
		lit_3d_shader = std::make_unique<Shader>(vertex, fragment, true, true);
	}
	catch (const tav::util::Error &e) {
		// The message names the vertex file even when the failure was in building the whole
		// shader.
		throw tav::util::Error("Cannot build the shader " + path + ": " + e.error_message);
	}
}

void Ferrowyn_Globals::load_models()
{
	auto model = [](const std::string &name) {
		return load<tav::gfx::Model>("gfx/models/" + name, name, false);
	};
	zeus_model = model("zeus.vqm");
	icicle_model = model("icicle.vqm");
	// Sorted straight after loading; a model without a "Model" node throws here and stops the
	// constructor.
	sort_icicle_triangles(*icicle_model);
	dragon_model = model("dragon.vqm");
}

Ferrowyn_Globals::Instance *Ferrowyn_Globals::game_instance() const
{
	// Null when no instance exists or it is not the game's Instance type.
	return dynamic_cast<Instance *>(instance.get());
}

// ---- hooks ----

bool Ferrowyn_Globals::add_title_gui()
{
	// The wind samples stop before the quit check, so they are silenced even when no title
	// follows.
	for (tav::audio::Sample *wind : {sample_wind1.get(), sample_wind2.get(), sample_wind3.get()})
		if (wind)
			wind->stop();
	// False tells the engine no title was added.
	if (quit_requested)
		return false;
	// Something else may open in the title's place (an encounter asked for by the program).
	if (game_hooks().replaces_title())
		return true;
	tav::sprock::guis.push_back(new Title_GUI());
	return true;
}

bool Ferrowyn_Globals::title_gui_is_top()
{
	// True only when the last pushed GUI is a Title_GUI, not merely one somewhere on the stack.
	return !tav::sprock::guis.empty() && dynamic_cast<Title_GUI *>(tav::sprock::guis.back()) != nullptr;
}

void Ferrowyn_Globals::loop()
{
	report_failed_autosave();
}

void Ferrowyn_Globals::do_dialogue(std::string tag, std::string text, velk::Dialogue_Type type,
	velk::Dialogue_Position position, velk::Step *monitor)
{
	velk::Game *game = top_game();
	// Returns before the darken flag is read, so with no game the flag stays set for the next box.
	if (game == nullptr) {
		tav::util::errormsg("A dialogue box with no game to show it: %s\n", text.c_str());
		return;
	}
	const bool darken = darken_screen_on_next_dialogue;
	// Cleared before the box is added, so the darkening applies to exactly one box.
	darken_screen_on_next_dialogue = false;
	add_dialogue_box(game, std::move(tag), std::move(text), type, position, monitor, darken);
}

bool Ferrowyn_Globals::dialogue_active(velk::Game *game, bool started_only)
{
	// Any Dialogue_Step in any task counts; with started_only, only those already initialised; a
	// null game finds none and gives false.
	for (Dialogue_Step *step : find_steps<Dialogue_Step>(game))
		if (!started_only || step->is_initialised())
			return true;
	return false;
}

void Ferrowyn_Globals::add_yes_no_gui(std::string text, bool back_cancels, bool yes_selected, void (*callback)(void *),
	void *data)
{
	// Hooked: the quit and boss-retry questions must show above everything the always-present game draws.
	auto *question = new Yes_No_GUI(std::move(text), back_cancels, callback, data, true);
	// Pushed last, so the question is the top GUI.
	question->set_selected(yes_selected);
	question->hook_omnipresent(true, true);
	tav::sprock::guis.push_back(question);
}

Point<float> Ferrowyn_Globals::get_onscreen_button_position(velk::Onscreen_Button part)
{
	tav::gfx::Sprite *pad = dpad_sprite.get();
	if (pad == nullptr)
		return {0, 0};
	// Switching animations to read both images leaves the sprite on "button1" afterwards.
	pad->set_animation("dpad");
	tav::gfx::Image *dpad = pad->get_current_image();
	pad->set_animation("button1");
	tav::gfx::Image *button = pad->get_current_image();
	tav::gfx::Image *first_button = pad->get_image(0);
	if (!dpad || !button || !first_button)
		return {0, 0};
	// Integer division before the float conversion: the d-pad is a 3 by 3 grid of cells, each a
	// third of its image, remainder dropped.
	const float cw = static_cast<float>(dpad->size.w / 3);
	const float ch = static_cast<float>(dpad->size.h / 3);
	const float bw = static_cast<float>(button->size.w);
	const float bh = static_cast<float>(button->size.h);
	const float m = static_cast<float>(tav::sprock::tile_size / 2);
	const float w = static_cast<float>(tav::sprock::screen_size.w);
	const float h = static_cast<float>(tav::sprock::screen_size.h);
	const float bx = 0.95f * w - static_cast<float>(first_button->size.w);
	// Centres button 1 on the d-pad's middle row: with h 240, tile_size 16 (m 8), cells 32 high
	// and a button 16 high, 240 - 8 - 48 - 8 gives 176.
	const float button1_y = h - m - 1.5f * ch - bh / 2.0f;
	const float bold_height = bold_font ? static_cast<float>(bold_font->get_height()) : 0.0f;
	const float button4_y = bold_height + 0.05f * h;
	switch (part) {
	case velk::ONSCREEN_UP:
		// Directions sit in the d-pad grid anchored m from the bottom left: up in the top middle
		// cell, down in the bottom middle, left and right in the middle row.
		return {m + cw, h - m - 3 * ch};
	case velk::ONSCREEN_RIGHT:
		return {m + 2 * cw, h - m - 2 * ch};
	case velk::ONSCREEN_DOWN:
		return {m + cw, h - m - ch};
	case velk::ONSCREEN_LEFT:
		return {m, h - m - 2 * ch};
	case velk::ONSCREEN_BUTTON1:
		return {bx, button1_y};
	case velk::ONSCREEN_BUTTON2:
		// Button 2 sits 1.5 button widths left of button 1; button 3 halfway between buttons 1 and
		// 4; button 4 below the bold font's height plus 5 % of the screen.
		return {bx - 1.5f * bw, button1_y};
	case velk::ONSCREEN_BUTTON3:
		return {bx, (button1_y + button4_y) / 2.0f};
	case velk::ONSCREEN_BUTTON4:
		return {bx, button4_y};
	default:
		// Also the answer for any part not listed, as for a missing sprite or image.
		return {0, 0};
	}
}

void Ferrowyn_Globals::draw_custom_status(velk::Map_Entity *entity, int status, Point<float> pos)
{
	if (status != blind_status || !entity || !blind_sprite)
		return;
	tav::gfx::Sprite *sprite = entity->get_sprite();
	tav::gfx::Image *mark = blind_sprite->get_current_image();
	if (!sprite || !mark)
		return;
	Point<int> topleft, bottomright;
	sprite->get_bounds(topleft, bottomright);
	const int width = bottomright.x - topleft.x;
	// Centres the mark over the sprite's bounds, the half width rounded up: width 15 and a mark 8
	// wide give 8 - 4 = 4.
	const int offset = (width + 1) / 2 - mark->size.w / 2;
	mark->draw({pos.x + topleft.x + offset, pos.y + topleft.y});
}

bool Ferrowyn_Globals::can_walk()
{
	// Walking also needs no GUI open and no battle running, on top of what the settings check
	// allows.
	return can_show_settings(false, true, true, true) && tav::sprock::guis.empty() && battle_game == nullptr;
}

// ---- saving from the menu and the inn ----

namespace {
constexpr int text_game_saved = 1437;
} // namespace

void show_save_screen(velk::Step *step)
{
	Ferrowyn_Globals *game = game_globals();
	// The current slot, or 0 when there is none (-1) or no game globals exist.
	const int slot = game != nullptr && game->save_slot >= 0 ? game->save_slot : 0;
	tav::sprock::guis.push_back(new Save_Slot_GUI(true, slot, save_callback, step, false));
}

void save_callback(void *record)
{
	auto *result = static_cast<Save_Slot_Result *>(record);
	auto *step = static_cast<velk::Step *>(result->callback_data);
	Ferrowyn_Globals *game = game_globals();
	// A negative slot means the player backed out: the step is signalled at once with no notice
	// shown.
	if (result->slot < 0 || game == nullptr) {
		if (step != nullptr)
			step->done_signal(nullptr);
		return;
	}
	const int previous_slot = game->save_slot;
	// The chosen slot is set before save() runs; the restore below puts back the old one on
	// failure.
	game->save_slot = result->slot;
	const bool saved = save();
	// A slot that could not be written does not become the game's slot.
	if (!saved)
		game->save_slot = previous_slot;
	// The step's done signal waits for save_callback2, so the step stays held while the notice
	// shows.
	tav::sprock::guis.push_back(
		new Notification_GUI(velk::translate(saved ? text_game_saved : text_save_failed), save_callback2, step, true));
}

void save_callback2(void *record)
{
	// The record is the notice's result, whose callback_data carries the step passed along from
	// save_callback.
	auto *step = static_cast<velk::Step *>(static_cast<Notification_Result *>(record)->callback_data);
	if (step != nullptr)
		step->done_signal(nullptr);
}
