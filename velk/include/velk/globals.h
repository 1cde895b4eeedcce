// The engine globals: the one bag of shared engine state.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sprock/translation.h"
#include "velk/clock.h"
#include "velk/stats.h"

namespace tav::audio {
class Sound;
}

namespace velk {

class Object_Interface;
class Spell_Interface;

// The game derives its own globals from this class and stores the one object in
// velk::globals. This holds the state that works without a window (rules, the saved
// instance, the object and spell rules, translations, the game clock); the loaded
// resources (sprites, shaders, fonts, sounds), the game slots, the bindings and the
// game's hooks join it with the engine core, in the members' declared order.
class Globals {
public:
	// A row of the level table: the experience needed for the level and the numbers gained.
	struct Level {
		unsigned int experience = 0;
		Fixed_Stats stats;
	};

	// The game in progress (velk/instance.h).
	class Instance;

	Globals();
	virtual ~Globals();
	Globals(const Globals &) = delete;
	Globals &operator=(const Globals &) = delete;

	// The game clock in ms: the platform clock less the time spent in the quit question
	// (the mini-pause), standing still while it is open.
	static Ticks get_ticks();
	// A new instance starts with the quit question closed and no paused time.
	static void reset_mini_pause();

	// Speaker names are followed by this: " : " in French, else ": ".
	std::string tag_end() const;

	int min_battle_steps = 0;
	int max_battle_steps = 0;
	int max_gold = 9999;
	int gameover_delay = 10000;
	int gameover_fade_time = 2500;
	std::vector<Level> levels; // row i: level i + 2

	// Use sound of each item, by object id; entries may be null.
	std::vector<std::unique_ptr<tav::audio::Sound>> item_sounds;
	std::map<std::string, std::unique_ptr<tav::audio::Sound>> spell_sounds;
	std::unique_ptr<Spell_Interface> spell_interface;
	std::unique_ptr<Object_Interface> object_interface;

	std::unique_ptr<Instance> instance;

	std::unique_ptr<tav::util::Translation> translation;         // current language
	std::unique_ptr<tav::util::Translation> english_translation; // English
	std::string language = "English";
};

// The one globals object (the game's subclass); null until the game makes it.
extern Globals *globals;

// The text of translation id in the current language; "" without globals or translations.
std::string translate(int id);
// The current language's text for an English text (names of members, objects, speakers);
// the English text itself when the translations are not loaded.
std::string translate_english(const std::string &english);

} // namespace velk
