// The engine globals: shared state, translations, the game clock and the mini-pause.
#include "velk/globals.h"

#include <algorithm>
#include <ctime>

#include "sprock/audio.h"
#include "sprock/font.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "sprock/pixel_font.h"
#include "sprock/shader.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/area_game.h"
#include "velk/battle_game.h"
#include "velk/general.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/omnipresent.h"
#include "velk/output.h"
#include "velk/spells.h"
#include "velk/step.h"

namespace velk {

// current_instance, translate, translate_english and get_ticks all check this for null before
// using it.
Globals *globals = nullptr;

Globals::Instance *current_instance()
{
	// Null when there are no globals or no game in progress; callers treat null as having no party
	// to act on.
	return globals ? globals->instance.get() : nullptr;
}

namespace {

// The quit question: while it is open the game clock stands still.
Mini_Pause_Clock mini_pause_clock;

constexpr int quit_question_text = 1014;
constexpr int noise_side = 256;

// A step being deleted leaves every list that names it without owning it.
void forget_step(Step *step)
{
	if (!globals) {
		return;
	}
	// Removes every occurrence of the step from the monitor list, not only the first.
	std::erase(globals->next_dialogue_monitors, step);
	if (globals->omnipresent_game) {
		globals->omnipresent_game->forget_hooks(step);
	}
}

// The answer to the quit question.
void quit_callback(void *data)
{
	// A cancelled question counts as no, whatever yes holds.
	auto *result = static_cast<Yes_No_Result *>(data);
	if (globals) {
		globals->quit(!result->cancelled && result->yes);
	}
}

} // namespace

Globals::Globals()
{
	// Installs the hook through which a step being deleted reaches forget_step, so no global list
	// keeps a pointer to it.
	internal::forget_step = forget_step;
}

Globals::~Globals()
{
	// Members are released one by one in this order; die_vertex_shader is a plain pointer shared
	// by both die shaders and is only set to null here.
	dpad_sprite.reset();
	enemy_die_shader.reset();
	boss_die_shader.reset();
	die_vertex_shader = nullptr;
	bold_font.reset();
	chest_sound.reset();
	battle_start_sound.reset();
	hit_sound.reset();
	enemy_die_sound.reset();
	boss_die_sound.reset();
	enemy_attack_sound.reset();
	button_sound.reset();
	poison_sound.reset();
	levelup_sound.reset();
	gameover_music.reset();
	item_sounds.clear();
	spell_sounds.clear();
	spell_interface.reset();
	object_interface.reset();
	instance.reset();
	poison_sprite.reset();
	work_image.reset();
	noise_image.reset();
	noise_bytes.clear();
	translation.reset();
	english_translation.reset();
}

namespace {

// The vertex stage shared by the die shaders and the game's effect shaders.
const char *die_vertex_source = R"(uniform mat4 modelview;
uniform mat4 proj;
attribute vec3 in_position;
attribute vec2 in_texcoord;
attribute vec4 in_colour;
varying vec2 texcoord;
varying vec4 colour;
void main()
{
	texcoord = in_texcoord;
	colour = in_colour;
	gl_Position = proj * modelview * vec4(in_position, 1.0);
}
)";

// Unlike try_load_sound, a failure here goes on to the caller, so a missing required sound stops
// load_resources.
std::unique_ptr<tav::audio::MML> load_sound(const std::string &name)
{
	return std::make_unique<tav::audio::MML>(name);
}

// Null (and logged) when the sprite cannot be loaded.
std::unique_ptr<tav::gfx::Sprite> try_load_sprite(const std::string &name)
{
	// Errors of tav::util::Error type are logged and give null; any other exception goes on to the
	// caller.
	try {
		return std::make_unique<tav::gfx::Sprite>(name);
	}
	catch (const tav::util::Error &e) {
		tav::util::infomsg("Sprite %s not loaded: %s\n", name.c_str(), e.error_message.c_str());
		return nullptr;
	}
}

// Null (and logged) when the sound cannot be loaded.
std::unique_ptr<tav::audio::MML> try_load_sound(const std::string &name)
{
	try {
		return load_sound(name);
	}
	catch (const tav::util::Error &e) {
		tav::util::infomsg("Sound %s not loaded: %s\n", name.c_str(), e.error_message.c_str());
		return nullptr;
	}
}

} // namespace

void Globals::load_resources()
{
	// Loading happens once; loaded is set only at the end, so after a throw a later call starts
	// over.
	if (loaded) {
		return;
	}
	load_sprites();
	load_shaders();
	make_bold_font();
	chest_sound = load_sound("sfx/chest.mml");
	battle_start_sound = load_sound("sfx/battle_start.mml");
	hit_sound = load_sound("sfx/hit.mml");
	enemy_die_sound = load_sound("sfx/enemy_die.mml");
	boss_die_sound = load_sound("sfx/boss_die.mml");
	enemy_attack_sound = load_sound("sfx/enemy_attack.mml");
	button_sound = load_sound("sfx/button.mml");
	// The button sound keeps playing while sound effects are paused, so it is heard when the quit
	// question opens.
	button_sound->set_pause_with_sfx(false);
	// Poison and level-up sounds are optional, and the level-up sound is tried only when the
	// poison sound loaded.
	poison_sound = try_load_sound("sfx/poison.mml");
	if (poison_sound) {
		levelup_sound = try_load_sound("sfx/levelup.mml");
	}
	gameover_music = load_sound("music/gameover.mml");
	create_work_image();
	create_noise();
	loaded = true;
}

void Globals::load_sprites()
{
	poison_sprite = try_load_sprite("poison");
	dpad_sprite = try_load_sprite("dpad");
}

void Globals::make_bold_font()
{
	// The old bold font goes before the new one is built.
	bold_font.reset();
	auto font = std::make_unique<tav::gfx::Pixel_Font>(tav::sprock::use_hires_font ? "hbold" : "bold");
	// The bold font batches under vertex cache id 2 and the main font under id 1, keeping their
	// batches apart.
	font->set_vertex_cache_id(2);
	font->start_batch();
	bold_font = std::move(font);
}

void Globals::reload_fonts()
{
	// Fonts are destroyed before loading and the bold font dropped with them; the main font's
	// batch restarts before the bold font is made again.
	tav::gfx::destroy_fonts();
	bold_font.reset();
	tav::gfx::load_fonts();
	internal::start_main_font();
	make_bold_font();
}

void Globals::load_shaders()
{
	// Without OpenGL the die shaders stay null.
	if (!tav::sprock::opengl) {
		return;
	}
	using tav::gfx::Shader;
	// Both texts first, so a missing file leaves no stage behind.
	std::string enemy_source = tav::util::load_text("gfx/shaders/glsl/enemy_die_fragment.txt");
	std::string boss_source = tav::util::load_text("gfx/shaders/glsl/boss_die_fragment.txt");
	// One vertex stage serves both die shaders and is kept in die_vertex_shader; the enemy
	// fragment stage is built at LOW and the boss one at HIGH.
	Shader::OpenGL_Shader *vertex = Shader::load_opengl_vertex_shader(die_vertex_source, Shader::HIGH);
	Shader::OpenGL_Shader *enemy = Shader::load_opengl_fragment_shader(enemy_source, Shader::LOW);
	Shader::OpenGL_Shader *boss = Shader::load_opengl_fragment_shader(boss_source, Shader::HIGH);
	enemy_die_shader = std::make_unique<Shader>(vertex, enemy, true, true);
	boss_die_shader = std::make_unique<Shader>(vertex, boss, false, true);
	die_vertex_shader = vertex;
}

void Globals::create_work_image()
{
	// The depth-buffer flag is forced on only for the work image and put back whether or not the
	// image is made.
	bool depth = tav::gfx::Image_Base::create_depth_buffer;
	tav::gfx::Image_Base::create_depth_buffer = true;
	try {
		work_image = std::make_unique<tav::gfx::Image>(tav::sprock::real_screen_size);
	}
	catch (...) {
		tav::gfx::Image_Base::create_depth_buffer = depth;
		throw;
	}
	tav::gfx::Image_Base::create_depth_buffer = depth;
}

void Globals::create_noise()
{
	// The bytes are 256 × 256 × 4 = 262144 values; const_cast is needed because the Image
	// constructor takes a non-const pointer.
	const std::vector<unsigned char> &bytes = get_noise_bytes();
	noise_image = std::make_unique<tav::gfx::Image>(const_cast<unsigned char *>(bytes.data()),
		tav::util::Size<int>(noise_side, noise_side), false);
}

tav::util::Point<float> Globals::get_onscreen_button_position(Onscreen_Button)
{
	return {0, 0};
}

void Globals::draw_custom_status(Map_Entity *, int, tav::util::Point<float>) {}

void Globals::loop() {}

const std::vector<unsigned char> &Globals::get_noise_bytes()
{
	// The noise is made once; seeding with 0 gives the same bytes every run, and reseeding from
	// the time afterwards affects every later tav::util::rand caller.
	if (noise_bytes.empty()) {
		// The same noise in every run, then the generator goes back to the time.
		noise_bytes.resize(noise_side * noise_side * 4);
		tav::util::srand(0);
		for (unsigned char &byte : noise_bytes) {
			byte = static_cast<unsigned char>(tav::util::rand(0, 255));
		}
		tav::util::srand(static_cast<uint32_t>(time(nullptr)));
	}
	return noise_bytes;
}

bool Globals::load_translation()
{
	// Both tables are loaded into locals first, so if either fails the old pair stays in place
	// unchanged.
	std::unique_ptr<tav::util::Translation> current;
	std::unique_ptr<tav::util::Translation> english;
	try {
		current = std::make_unique<tav::util::Translation>(tav::util::load_text("text/" + language + ".utf8"));
		english = std::make_unique<tav::util::Translation>(tav::util::load_text("text/English.utf8"));
	}
	catch (const tav::util::Error &e) {
		tav::util::errormsg("Translations for \"%s\" not loaded, keeping the old ones: %s\n", language.c_str(),
			e.error_message.c_str());
		return false;
	}
	translation = std::move(current);
	english_translation = std::move(english);
	return true;
}

std::string Globals::tag_end() const
{
	// French sets a space before the colon of a speaker tag.
	return language == "French" ? " : " : ": ";
}

void Globals::add_next_dialogue_monitor(Step *step)
{
	next_dialogue_monitors.push_back(step);
}

Ticks Globals::get_ticks()
{
	// Without a game in progress this is real time; with one, game_time leaves out time spent
	// mini-paused.
	Ticks now = real_ticks();
	if (!globals || !globals->instance) {
		return now;
	}
	return mini_pause_clock.game_time(now);
}

void Globals::reset_mini_pause()
{
	mini_pause_clock.reset();
}

void Globals::mini_pause()
{
	Ticks now = real_ticks();
	// No question opens without a game in progress or while the lockout after the last one lasts.
	if (!instance || !mini_pause_clock.can_open(now)) {
		return;
	}
	play_sound(button_sound.get());
	mini_pause_clock.open_at(now);
	// Sound effects stay paused until quit, which the yes/no answer calls through quit_callback.
	tav::audio::pause_sfx(true);
	add_yes_no_gui(translate(quit_question_text), true, false, quit_callback, nullptr);
}

bool Globals::is_mini_paused() const
{
	return instance && mini_pause_clock.is_open();
}

void Globals::quit(bool yes)
{
	// On yes every game is ended before the pause closes, so the lockout starts after the quit.
	if (yes) {
		quit_all();
	}
	mini_pause_clock.close_at(real_ticks());
	tav::audio::pause_sfx(false);
}

void internal::start_main_font()
{
	if (tav::sprock::font) {
		// Does nothing when no main font is loaded.
		tav::sprock::font->set_vertex_cache_id(1);
		tav::sprock::font->start_batch();
	}
}

std::string translate(int id)
{
	// Gives an empty string when no translation is loaded.
	if (!globals || !globals->translation) {
		return "";
	}
	return globals->translation->translate(id);
}

std::string translate_english(const std::string &english)
{
	if (!globals || !globals->translation || !globals->english_translation) {
		return english;
	}
	// English text is looked up for its id in the English table, and that id is then translated
	// into the current language.
	return globals->translation->translate(globals->english_translation->get_id(english));
}

} // namespace velk
