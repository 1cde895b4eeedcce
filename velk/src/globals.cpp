// The engine globals: shared state, translations and the game clock.
#include "velk/globals.h"

#include "sprock/audio.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/spells.h"

namespace velk {

Globals *globals = nullptr;

namespace {

// The quit question: while it is open the game clock stands still.
Mini_Pause_Clock mini_pause_clock;

} // namespace

Globals::Globals() = default;

Globals::~Globals()
{
	item_sounds.clear();
	spell_sounds.clear();
	spell_interface.reset();
	object_interface.reset();
	instance.reset();
	translation.reset();
	english_translation.reset();
}

Ticks Globals::get_ticks()
{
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

std::string Globals::tag_end() const
{
	return language == "French" ? " : " : ": ";
}

std::string translate(int id)
{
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
	return globals->translation->translate(globals->english_translation->get_id(english));
}

} // namespace velk
