// The item table: what using each item does to a party member and how the result is shown,
// the objects, weapon and armour numbers, and the texts the screens look the names up by.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/items.h"
#include "sound_recorder.h"
#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "sprock/sprock.h"
#include "sprock/translation.h"
#include "temp_dir.h"
#include "velk/inventory.h"
#include "velk_fixture.h"
#include "build_paths.h"

namespace {

using velk::Base_Stats;
using velk::Object;

class Counting_Sound : public tav::audio::Sound {
public:
	void play(float, bool) override { plays++; }
	void play(bool) override { plays++; }
	bool is_done() override { return true; }
	void stop() override {}
	int plays = 0;
};

constexpr int num_sounds = 18;

Base_Stats member_stats(int hp, int max_hp, int mp, int max_mp, int status = 0)
{
	Base_Stats stats;
	stats.hp = hp;
	stats.fixed.max_hp = max_hp;
	stats.mp = mp;
	stats.fixed.max_mp = max_mp;
	stats.status = status;
	return stats;
}

// The game's table installed in the engine's test globals, a counting sound for every item id
// and real (silent) level-up and poison scores the recorder sees played.
class Items_Test : public velk_test::Engine_Test {
protected:
	void SetUp() override
	{
		Engine_Test::SetUp();
		g().object_interface = std::make_unique<Ferrowyn_Object_Interface>();
		g().item_sounds.clear();
		for (int id = 0; id < num_sounds; id++) {
			auto sound = std::make_unique<Counting_Sound>();
			item_sound.push_back(sound.get());
			g().item_sounds.push_back(std::move(sound));
		}
		std::ofstream(dir / "levelup.mml") << test::tiny_score;
		std::ofstream(dir / "poison.mml") << test::tiny_score;
		g().levelup_sound = std::make_unique<tav::audio::MML>(dir / "levelup.mml", true);
		g().poison_sound = std::make_unique<tav::audio::MML>(dir / "poison.mml", true);
		g().set_translations("1727:Sort appris : %s\n4100:Feu\n4101:Soin\n1439:Guéri\n1440:PM rendus\n1441:Revenu\n",
			"1727:Learned %s!\n4100:Fire\n4101:Heal\n1439:Cured\n1440:MP restored\n1441:Revived\n");
		tav::util::srand(1234);
	}
	void TearDown() override
	{
		g().levelup_sound.reset();
		g().poison_sound.reset();
		g().item_sounds.clear();
		Engine_Test::TearDown();
	}

	Object item(int id) { return table().make_object(velk::OBJECT_ITEM, id, 1); }
	Ferrowyn_Object_Interface &table() { return static_cast<Ferrowyn_Object_Interface &>(*g().object_interface); }
	int item_plays() const
	{
		int total = 0;
		for (const Counting_Sound *sound : item_sound)
			total += sound->plays;
		return total;
	}

	test_support::Temp_Dir dir;
	test::Sound_Recorder recorder;
	std::vector<Counting_Sound *> item_sound;
};

// Every item on a living member (40 of 300 HP, 5 of 80 MP, poisoned) and on a fallen one.
// The item table itself plays no item sound: the inventory plays it once per use.
TEST_F(Items_Test, every_item_changes_the_member_and_returns_the_amount_shown)
{
	struct Case {
		int id;
		int hp_before;
		int hp, mp, status, returned;
		std::vector<std::string> spells;
	};
	const Case cases[] = {
		{1, 40, 140, 5, 1, 100, {}},
		{1, 250, 300, 5, 1, 100, {}}, // nominal amount even when less was missing
		{1, 0, 0, 5, 1, 0, {}},
		{2, 40, 40, 5, 0, 0, {}},
		{2, 0, 0, 5, 0, 0, {}},
		{3, 10, 300, 5, 1, 0, {}}, // also on a living member
		{3, 0, 300, 5, 1, 0, {}},
		{4, 40, 40, 80, 1, 0, {}},
		{4, 0, 0, 80, 1, 0, {}},
		{5, 40, 40, 5, 1, 0, {"Fire"}},
		{6, 40, 40, 5, 1, 0, {"Heal"}},
		{7, 40, 40, 5, 1, 0, {"Cure"}},
		{8, 40, 40, 5, 1, 0, {"Bolt"}},
		{12, 40, 40, 5, 1, 0, {"Heal Plus"}},
		{14, 40, 40, 5, 1, 0, {"Ice"}},
		{15, 0, 0, 5, 1, 0, {"Heal Omega"}}, // a fallen member still learns
		{9, 40, 300, 5, 1, 300, {}},
		{9, 0, 0, 5, 1, 0, {}},
		{10, 40, 41, 5, 1, 1, {}},
		{10, 300, 300, 5, 1, 1, {}},
		{10, 0, 0, 5, 1, 0, {}},
		{11, 40, 290, 5, 1, 250, {}},
		{11, 100, 300, 5, 1, 250, {}},
		{11, 0, 0, 5, 1, 0, {}},
		{13, 40, 300, 80, 1, 300, {}},
		{13, 0, 0, 5, 1, 0, {}},
		{16, 40, 300, 5, 1, 999, {}},
		{16, 0, 0, 5, 1, 0, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE("item " + std::to_string(c.id) + " at " + std::to_string(c.hp_before) + " HP");
		Base_Stats stats = member_stats(c.hp_before, 300, 5, 80, 1);
		int plays_before = item_plays();

		EXPECT_EQ(table().use(item(c.id), &stats), c.returned);
		EXPECT_EQ(stats.hp, c.hp);
		EXPECT_EQ(stats.mp, c.mp);
		EXPECT_EQ(stats.status, c.status);
		EXPECT_EQ(stats.fixed.max_hp, 300);
		EXPECT_EQ(stats.spells, c.spells);
		EXPECT_EQ(item_plays(), plays_before);
	}
}

// Through the inventory, as the items page and battles use it: one sound per use, the item's own.
TEST_F(Items_Test, an_item_used_from_the_inventory_sounds_once)
{
	g().start_new_game();
	velk::Inventory &bag = g().instance->inventory;
	for (int id : {1, 2, 5, 10})
		bag.add(item(id));
	Base_Stats stats = member_stats(0, 100, 0, 10); // fallen: a potion does nothing but still sounds

	EXPECT_EQ(bag.use(bag.find(item(1)), &stats), 0);
	EXPECT_EQ(item_sound[1]->plays, 1);
	EXPECT_EQ(item_plays(), 1);
	EXPECT_EQ(bag.find(item(1)), -1) << "the potion is used up";
	bag.use(bag.find(item(5)), &stats);
	EXPECT_EQ(item_sound[5]->plays, 1);
	EXPECT_EQ(recorder.count(g().levelup_sound.get()), 1);
	EXPECT_EQ(item_plays(), 2);
}

// Objects, ids or members the table does not know leave everything alone and sound nothing.
TEST_F(Items_Test, unknown_items_and_other_objects_do_nothing)
{
	struct Case {
		const char *what;
		velk::Object_Type type;
		int id;
	};
	const Case cases[] = {
		{"item id 0", velk::OBJECT_ITEM, 0},
		{"item id 18", velk::OBJECT_ITEM, 18},
		{"negative item id", velk::OBJECT_ITEM, -3},
		{"huge item id", velk::OBJECT_ITEM, 2147483647},
		{"a weapon", velk::OBJECT_WEAPON, 1},
		{"armour", velk::OBJECT_ARMOUR, 1},
		{"a ring", velk::OBJECT_SPECIAL, 1},
		{"an empty slot", velk::OBJECT_NONE, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Base_Stats stats = member_stats(40, 300, 5, 80, 1);
		EXPECT_EQ(table().use(table().make_object(c.type, c.id, 1), &stats), 0);
		EXPECT_EQ(stats.hp, 40);
		EXPECT_EQ(stats.mp, 5);
		EXPECT_EQ(stats.status, 1);
		EXPECT_TRUE(stats.spells.empty());
	}
	Object potion = item(1);
	EXPECT_EQ(table().use(potion, nullptr), 0) << "no member";
	EXPECT_EQ(item_plays(), 0);
	EXPECT_TRUE(recorder.played.empty());
	EXPECT_TRUE(g().dialogues.empty());
}

// The cactus fruit: one roll in four hurts (never below 1 HP) with the poison sound, the rest
// heal 50 with the potion's sound. Seeds chosen for a first roll of each kind.
TEST_F(Items_Test, cactus_fruit_hurts_or_heals_by_its_roll)
{
	struct Case {
		const char *what;
		uint32_t seed;
		int hp_before, hp, returned, poison_plays, potion_plays;
	};
	const Case cases[] = {
		{"bad roll", 5, 30, 1, -50, 1, 0},
		{"bad roll, plenty of HP", 5, 200, 150, -50, 1, 0},
		{"bad roll, fallen", 5, 0, 0, 0, 1, 0},
		{"good roll", 1, 30, 80, 50, 0, 1},
		{"good roll near the top", 1, 280, 300, 50, 0, 1},
		{"good roll, fallen", 1, 0, 0, 0, 0, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		tav::util::srand(c.seed);
		recorder.played.clear();
		item_sound[1]->plays = 0;
		Base_Stats stats = member_stats(c.hp_before, 300, 5, 80);

		EXPECT_EQ(table().use(item(17), &stats), c.returned);
		EXPECT_EQ(stats.hp, c.hp);
		EXPECT_EQ(recorder.count(g().poison_sound.get()), c.poison_plays);
		EXPECT_EQ(item_sound[1]->plays, c.potion_plays);
		EXPECT_EQ(item_sound[17]->plays, 0);
	}
}

TEST_F(Items_Test, cactus_fruit_hurts_about_one_time_in_four)
{
	tav::util::srand(20261214);
	int hurt = 0;
	for (int i = 0; i < 2000; i++) {
		Base_Stats stats = member_stats(100, 300, 0, 0);
		if (table().use(item(17), &stats) < 0)
			hurt++;
	}
	EXPECT_GT(hurt, 430);
	EXPECT_LT(hurt, 570);
}

// A scroll teaches its spell with the level-up sound and a message box at the bottom in the
// current language; the spell joins the list in the engine's order.
TEST_F(Items_Test, a_scroll_teaches_its_spell_and_says_so)
{
	g().spells()->costs = {{"Fire", 5}, {"Heal", 3}, {"Bolt", 8}};
	Base_Stats stats = member_stats(40, 300, 5, 80);
	stats.add_spell("Heal");
	stats.add_spell("Bolt");

	EXPECT_EQ(table().use(item(5), &stats), 0);

	EXPECT_EQ(stats.spells, (std::vector<std::string>{"Bolt", "Fire", "Heal"}));
	EXPECT_EQ(recorder.count(g().levelup_sound.get()), 1);
	ASSERT_EQ(g().dialogues.size(), 1u);
	EXPECT_EQ(g().dialogues[0].tag, "");
	EXPECT_EQ(g().dialogues[0].text, "Sort appris : Feu");
	EXPECT_EQ(g().dialogues[0].type, velk::DIALOGUE_MESSAGE);
	EXPECT_EQ(g().dialogues[0].position, velk::DIALOGUE_BOTTOM);
	EXPECT_EQ(g().dialogues[0].monitor, nullptr);
}

// A translation whose learned-spell text has the wrong conversions shows them plainly; it
// never reads an argument that is not there.
TEST_F(Items_Test, a_broken_learned_spell_text_is_shown_safely)
{
	struct Case {
		const char *translated;
		const char *shown;
	};
	const Case cases[] = {
		{"1727:%s appris", "Feu appris"},
		{"1727:%d appris", "Feu appris"},
		{"1727:%s et %s", "Feu et %s"},
		{"1727:%n%p%s", "%n%p%s"}, // %n takes the one argument; nothing is written through it
		{"1727:Sort appris", "Sort appris"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.translated);
		g().dialogues.clear();
		g().set_translations(std::string(c.translated) + "\n4100:Feu\n", "1727:Learned %s!\n4100:Fire\n");
		Base_Stats stats;
		learn_spell("Fire", &stats);
		ASSERT_EQ(g().dialogues.size(), 1u);
		EXPECT_EQ(g().dialogues[0].text, c.shown);
	}
}

// Use results as the battle and the items page show them: colours are palette entries, set
// here to distinct literal colours.
TEST_F(Items_Test, use_results_are_shown_in_their_colours)
{
	SDL_Color old_palette[256];
	std::copy(std::begin(tav::sprock::palette), std::end(tav::sprock::palette), old_palette);
	for (int i = 0; i < 256; i++)
		tav::sprock::palette[i] = {static_cast<Uint8>(i), 1, 2, 255};
	struct Case {
		int amount, item_id;
		const char *text;
		int colour, shadow;
	};
	const Case cases[] = {
		{100, 1, "100", 13, 27},
		{-50, 17, "50", 9, 27},
		{999, 2, "999", 13, 27},      // a number wins over the item's word
		{-2147483647 - 1, 17, "2147483648", 9, 27},
		{0, 2, "Guéri", 19, 27},
		{0, 4, "PM rendus", 11, 7},
		{0, 3, "Revenu", 13, 27},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		SDL_Color colour{}, shadow{};
		std::string text = "old";
		get_use_item_info(c.amount, c.item_id, colour, shadow, text);
		EXPECT_EQ(text, c.text);
		EXPECT_EQ(colour.r, c.colour);
		EXPECT_EQ(colour.a, 255);
		EXPECT_EQ(shadow.r, c.shadow);
	}
	for (int id : {1, 5, 17, 0, 99}) {
		SDL_Color colour{1, 1, 1, 255}, shadow{1, 1, 1, 255};
		std::string text = "old";
		get_use_item_info(0, id, colour, shadow, text);
		EXPECT_EQ(text, "");
		EXPECT_EQ(colour.a, 0);
		EXPECT_EQ(shadow.a, 0);
		EXPECT_EQ(colour.r, tav::sprock::white.r);
	}
	std::copy(std::begin(old_palette), std::end(old_palette), tav::sprock::palette);
}

TEST_F(Items_Test, objects_carry_their_name_value_and_description)
{
	struct Case {
		velk::Object_Type type;
		int id;
		const char *name;
		int value;
		const char *description;
	};
	const Case cases[] = {
		{velk::OBJECT_ITEM, 1, "Potion", 5, "A small vial.$Heals 100 HP."},
		{velk::OBJECT_ITEM, 3, "Holy Water", 25, "Blessed water.$Revives KO'd party member."},
		{velk::OBJECT_ITEM, 15, "Heal Omega Scroll", 0, "A dusty Magic Scroll."},
		{velk::OBJECT_ITEM, 17, "Cactus Fruit", 5, "Yum! Or not!"},
		{velk::OBJECT_WEAPON, 1, "Axe", 20, "A blunt axe.$Good for chopping wood."},
		{velk::OBJECT_WEAPON, 11, "Flame Sword", 5000, "A molten blade.$Burns continuously."},
		{velk::OBJECT_ARMOUR, 6, "Jade Armour", 2000, "Rare armour.$Light and strong."},
		{velk::OBJECT_SPECIAL, 2, "Ring", 0, "A silver ring.$Engraved with initials."},
		{velk::OBJECT_SPECIAL, 6, "Rune", 0, "NNWNEEN"},
		{velk::OBJECT_ITEM, 18, "", 0, "Unknown..."},
		{velk::OBJECT_WEAPON, 12, "", 0, "Unknown..."},
		{velk::OBJECT_WEAPON, 0, "", 0, "Unknown..."},
		{velk::OBJECT_ARMOUR, 7, "", 0, "Unknown..."},
		{velk::OBJECT_SPECIAL, 7, "", 0, "Unknown..."},
		{velk::OBJECT_NONE, 1, "", 0, "Unknown..."},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.id));
		Object object = table().make_object(c.type, c.id, 7);
		EXPECT_EQ(object.type, c.type);
		EXPECT_EQ(object.id, c.id);
		EXPECT_EQ(object.quantity, 7);
		EXPECT_EQ(object.name, c.name);
		EXPECT_EQ(object.value, c.value);
		EXPECT_EQ(object.description, c.description);
	}
}

// Weapon attack, element (1 fire, 3 ice) and luck; armour defence. Luck is always readable,
// also for ids a damaged save may hold.
TEST_F(Items_Test, weapons_and_armour_give_their_numbers)
{
	struct Weapon_Case {
		int id, attack, element, luck;
	};
	const Weapon_Case weapons[] = {
		{1, 5, 1, 0}, {2, 7, 0, 0}, {3, 10, 0, 0}, {4, 12, 0, 0}, {5, 20, 1, 0}, {6, 60, 0, 0},
		{7, 150, 0, 0}, {8, 200, 3, 0}, {9, 300, 0, 0}, {10, 300, 0, 10}, {11, 500, 1, 10},
		{0, 0, 0, 0}, {12, 0, 0, 0}, {-1, 0, 0, 0},
	};
	for (const Weapon_Case &c : weapons) {
		SCOPED_TRACE("weapon " + std::to_string(c.id));
		velk::Fixed_Stats stats = table().get_weapon_stats(c.id);
		EXPECT_EQ(stats.attack, c.attack);
		EXPECT_EQ(stats.strength, c.element);
		ASSERT_EQ(stats.extra, std::vector<int>{c.luck});
		EXPECT_EQ(stats.max_hp + stats.max_mp + stats.defense + stats.weakness, 0);
	}
	struct Armour_Case {
		int id, defense;
	};
	const Armour_Case armour[] = {{1, 5}, {2, 10}, {3, 7}, {4, 50}, {5, 100}, {6, 125}, {0, 0}, {7, 0}, {-4, 0}};
	for (const Armour_Case &c : armour) {
		SCOPED_TRACE("armour " + std::to_string(c.id));
		velk::Fixed_Stats stats = table().get_armour_stats(c.id);
		EXPECT_EQ(stats.defense, c.defense);
		ASSERT_EQ(stats.extra, std::vector<int>{0});
		EXPECT_EQ(stats.max_hp + stats.max_mp + stats.attack + stats.weakness + stats.strength, 0);
	}
}

TEST_F(Items_Test, ids_are_classed_as_scrolls_knives_and_sickles)
{
	std::string scroll, white, knife, sickle;
	for (int id = -1; id <= 18; id++) {
		scroll += is_scroll(id) ? 'S' : '.';
		white += scroll_is_white(id) ? 'W' : '.';
		knife += is_knife(id) ? 'K' : '.';
		sickle += is_sickle(id) ? 'I' : '.';
	}
	// ids -1 to 18
	EXPECT_EQ(scroll, "......SSSS...S.SS...");
	EXPECT_EQ(white, ".......WW....W..W...");
	EXPECT_EQ(knife, ".....K.K............");
	EXPECT_EQ(sickle, ".........I..........");
}

// Only weapons have a sprite; nothing is loaded for anything else.
TEST_F(Items_Test, only_weapons_have_sprites)
{
	for (velk::Object_Type type : {velk::OBJECT_NONE, velk::OBJECT_ITEM, velk::OBJECT_ARMOUR, velk::OBJECT_SPECIAL})
		for (int id : {0, 1, 6, 11})
			EXPECT_EQ(table().get_sprite(table().make_object(type, id, 1)), nullptr);
	for (int id : {0, 12, -1})
		EXPECT_EQ(table().get_sprite(table().make_object(velk::OBJECT_WEAPON, id, 1)), nullptr);
}

// Screens find object names and descriptions by their English text, so every one must be a
// text of the English file, and each language must have a text of that id.
TEST(Items_Texts, every_name_and_description_is_a_text_of_every_language)
{
	const std::string folder = std::string(test_support::game_data_dir()) + "/text/";
	tav::util::Translation english(velk_test::file_bytes(folder + "English.utf8"));
	std::vector<tav::util::Translation> others;
	for (const char *language : {"French", "Spanish", "Brazilian"})
		others.emplace_back(velk_test::file_bytes(folder + language + ".utf8"));
	Ferrowyn_Object_Interface table;
	const std::array<std::pair<velk::Object_Type, int>, 4> counts = {
		{{velk::OBJECT_ITEM, 17}, {velk::OBJECT_WEAPON, 11}, {velk::OBJECT_ARMOUR, 6}, {velk::OBJECT_SPECIAL, 6}}};
	int checked = 0;
	for (auto [type, count] : counts) {
		for (int id = 1; id <= count; id++) {
			Object object = table.make_object(type, id, 1);
			for (const std::string &text : {object.name, object.description}) {
				SCOPED_TRACE(text);
				int text_id = english.get_id(text);
				ASSERT_GE(text_id, 0);
				for (const tav::util::Translation &other : others)
					EXPECT_NE(other.translate(text_id), "");
				checked++;
			}
		}
	}
	EXPECT_EQ(checked, 80);
	for (int id : {1439, 1440, 1441, 1727})
		EXPECT_NE(english.translate(id), "") << id;
	EXPECT_EQ(english.translate(1727).find("%s"), english.translate(1727).rfind("%s"));
	EXPECT_NE(english.translate(1727).find("%s"), std::string::npos);
}

// The swing sprite of every weapon is in the game's data with the strikes the battle plays:
// knives stab, the sickle reaps, every weapon attacks and stands.
TEST(Items_Texts, every_weapon_has_its_swing_sprite_in_the_data)
{
	struct Case {
		const char *sprite;
		std::vector<std::string> animations;
	};
	const Case cases[] = {
		{"axe", {"stand_w", "attack"}}, {"short_sword", {"stand_w", "attack"}},
		{"ghoul_sword", {"stand_w", "attack"}}, {"shank", {"stand_w", "attack", "stab"}},
		{"tomahawk", {"stand_w", "attack"}}, {"spear", {"stand_w", "attack", "stab"}},
		{"long_sword", {"stand_w", "attack"}}, {"ice_sickle", {"stand_w", "attack", "reap"}},
		{"onyx_blade", {"stand_w", "attack"}}, {"jade_sword", {"stand_w", "attack"}},
		{"flame_sword", {"stand_w", "attack"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.sprite);
		const std::string folder = std::string(test_support::game_data_dir()) + "/gfx/sprites/" + c.sprite + "/";
		const std::string list = velk_test::file_bytes(folder + "sprite.json");
		ASSERT_NE(list, "");
		for (const std::string &animation : c.animations) {
			EXPECT_NE(list.find(animation + ","), std::string::npos) << animation;
			EXPECT_NE(velk_test::file_bytes(folder + animation + ".tga"), "") << animation;
		}
	}
}

} // namespace
