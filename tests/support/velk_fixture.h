// Engine test fixture: a globals object with fake object and spell rules, in-memory
// translations, a controllable clock and sprites that need no graphics.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "recording_globals.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/save.h"
#include "velk/spells.h"

namespace velk_test {

using namespace velk;

// The object rules of the tests: a small named table, weapon and armour numbers by id,
// and a record of every use.
class Test_Object_Interface : public Object_Interface {
public:
	struct Entry {
		std::string name;
		int value = 0;
	};
	Object make_object(Object_Type type, int id, int quantity) override;
	int use(Object object, Base_Stats *target) override;
	Fixed_Stats get_weapon_stats(int id) override;
	Fixed_Stats get_armour_stats(int id) override;

	std::map<std::pair<int, int>, Entry> table; // (type, id) -> entry
	std::map<int, Fixed_Stats> weapons;
	std::map<int, Fixed_Stats> armour;
	int use_result = 0; // the amount every use returns
	std::vector<int> used_ids;
};

// Spell rules with a cost table; unknown names cost 0.
class Test_Spell_Interface : public Spell_Interface {
public:
	bool is_white_magic(std::string) override { return false; }
	bool can_cast_in_menus(std::string) override { return false; }
	bool can_multi(std::string) override { return false; }
	int get_cost(std::string name) override;
	std::vector<int> use(std::string, std::vector<Base_Stats *>, float) override { return {}; }
	void play_sound(std::string) override {}
	std::vector<Step *> start_effect(std::string, std::vector<Battle_Entity *>, void (*)(void *),
	                                 void *) override
	{
		return {};
	}

	std::map<std::string, int> costs;
};

class Test_Globals : public test::Recording_Globals {
public:
	Test_Globals();
	Test_Object_Interface *objects();
	Test_Spell_Interface *spells();
	// Loads the two translations from "id:text" lines.
	void set_translations(const std::string &current, const std::string &english);
};

// A sprite of the tests: only its description. Counts live sprites to catch leaks.
struct Fake_Sprite {
	Sprite_Description description;
	static int live;
};
tav::gfx::Sprite *make_fake_sprite(const std::string &json_filename, const std::string &image_directory,
                                   const std::string &animation);
Sprite_Description describe_fake_sprite(tav::gfx::Sprite *sprite);

// The whole file, or the empty string when it cannot be read.
std::string file_bytes(const std::string &path);

// Installs Test_Globals, a fake clock (at 0) and fake sprites; removes them after the test.
class Engine_Test : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;
	Test_Globals &g() { return *test_globals; }

	test::Fake_Clock clock{0};
	Test_Globals *test_globals = nullptr;
};

} // namespace velk_test
