// The part the two save targets share.
#include "save_support.h"

#include <map>
#include <memory>

#include "fuzz_support.h"
#include "sprock/error.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/save.h"
#include "velk/spells.h"

namespace fuzz {

namespace {

// Every yes-or-no query answers false, use and start_effect return nothing, and play_sound is
// silent.
class Fuzz_Spells : public velk::Spell_Interface {
public:
	bool is_white_magic(std::string) override { return false; }
	bool can_cast_in_menus(std::string) override { return false; }
	bool can_multi(std::string) override { return false; }
	// The cost is the name's length, e.g. "Cure" costs 4, so costs vary with the input.
	int get_cost(std::string name) override { return static_cast<int>(name.size()); }
	std::vector<int> use(std::string, std::vector<velk::Base_Stats *>, float) override { return {}; }
	void play_sound(std::string) override {}
	std::vector<velk::Step *> start_effect(std::string, std::vector<velk::Battle_Entity *>, void (*)(void *),
	                                       void *) override
	{
		return {};
	}
};

// Globals that answer every hook with "no": only the saved game's reading is exercised.
class Fuzz_Globals : public velk::Globals {
public:
	// Fills both interface pointers: a plain velk::Object_Interface and the spell stub above.
	Fuzz_Globals()
	{
		object_interface = std::make_unique<velk::Object_Interface>();
		spell_interface = std::make_unique<Fuzz_Spells>();
	}
	bool add_title_gui() override { return false; }
	void do_dialogue(std::string, std::string, velk::Dialogue_Type, velk::Dialogue_Position, velk::Step *) override
	{
	}
	bool dialogue_active(velk::Game *, bool) override { return false; }
	void add_yes_no_gui(std::string, bool, bool, void (*)(void *), void *) override {}
	bool can_walk() override { return false; }
	bool title_gui_is_top() override { return false; }
};

void start_engine()
{
	static bool started = false;
	if (!started) {
		// Made on the first call and never deleted; the globals live for the whole process.
		velk::globals = new Fuzz_Globals();
		started = true;
	}
}

} // namespace

void fuzz_save_file(const std::string &path)
{
	start();
	start_engine();
	try {
		std::unique_ptr<tav::util::JSON> json = velk::load_savegame(path);
		// A null root means nothing parsed, so the readers below are never handed null.
		if (json->get_root() == nullptr) {
			return;
		}
		std::map<std::string, std::string> areas;
		// areas is filled and then left unused; only the reading is exercised.
		velk::read_saved_areas(json->get_root(), areas);
		velk::Globals::Instance instance(json->get_root());
		// The text is discarded; the point is that writing runs over whatever was read.
		std::string text = instance.save();
	} catch (const tav::util::Error &) {
	}
}

} // namespace fuzz
