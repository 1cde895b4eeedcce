// Party statistics: extras, level-up addition, spell order, writers and readers.
#include <SDL.h>

#include "velk/stats.h"
#include "velk_fixture.h"

namespace {

using velk::Armour_Stats;
using velk::Base_Stats;
using velk::Fixed_Stats;
using velk::Player_Stats;
using velk::Sprite_Description;
using velk::Weapon_Stats;
using velk_test::Engine_Test;

// Parses a text for the duration of a test.
struct Parsed {
	// The JSON is built from an in-memory buffer and the RWops is closed right after construction;
	// root() stays valid for as long as this object lives.
	explicit Parsed(const std::string &text)
	{
		SDL_RWops *rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
		json = std::make_unique<tav::util::JSON>(rw);
		SDL_RWclose(rw);
	}
	tav::util::JSON::Node *root() { return json->get_root(); }
	std::unique_ptr<tav::util::JSON> json;
};

class Stats_Test : public Engine_Test {
protected:
	void SetUp() override
	{
		Engine_Test::SetUp();
		// Every test in this fixture starts with two spells costing 5 and one costing 20, so spell
		// order is decided by cost first and then by name.
		g().spells()->costs = {{"Fire", 5}, {"Heal", 5}, {"Ice", 20}};
	}
};

TEST(Fixed_Stats, SetExtraGrowsWithZerosOrReplaces)
{
	Fixed_Stats empty;
	// Setting index 3 on an empty list grows it to four entries and fills the new ones with 0.
	empty.set_extra(3, 7);
	EXPECT_EQ(empty.extra, (std::vector<int>{0, 0, 0, 7}));

	Fixed_Stats five;
	five.extra = {1, 2, 3, 4, 5};
	five.set_extra(3, 7);
	EXPECT_EQ(five.extra, (std::vector<int>{1, 2, 3, 7, 5}));
}

TEST(Fixed_Stats, ExtraIndexOutsideTheListIsHarmless)
{
	Base_Stats stats;
	stats.extra = {4};
	EXPECT_EQ(stats.get_extra(0), 4);
	EXPECT_EQ(stats.get_extra(1), 0);
	// get_extra gives 0 for an index past the end or below zero, and set_extra ignores a negative
	// index, leaving the list unchanged.
	EXPECT_EQ(stats.get_extra(-1), 0);
	stats.set_extra(-2, 9);
	EXPECT_EQ(stats.extra, std::vector<int>{4});
}

TEST(Fixed_Stats, AddingKeepsElementsAndOwnExtraLength)
{
	Fixed_Stats a;
	a.max_hp = 100;
	a.attack = 10;
	a.weakness = 1;
	a.strength = 2;
	a.extra = {10, 20};
	Fixed_Stats b;
	b.max_hp = 5;
	b.max_mp = 3;
	b.attack = 1;
	b.defense = 2;
	b.weakness = 3;
	b.strength = 3;
	b.extra = {1, 2, 3};
	// += adds hp, mp, attack and defense, keeps a's two element fields, and adds extras only up to
	// a's own length: {10, 20} + {1, 2, 3} = {11, 22}, so b's third value is dropped.
	a += b;
	EXPECT_EQ(a.max_hp, 105);
	EXPECT_EQ(a.max_mp, 3);
	EXPECT_EQ(a.attack, 11);
	EXPECT_EQ(a.defense, 2);
	EXPECT_EQ(a.weakness, 1);
	EXPECT_EQ(a.strength, 2);
	EXPECT_EQ(a.extra, (std::vector<int>{11, 22}));
}

TEST_F(Stats_Test, SpellsRunDearestFirstThenByName)
{
	const std::vector<std::vector<std::string>> orders = {
	    {"Fire", "Heal", "Ice"}, {"Ice", "Heal", "Fire"}, {"Heal", "Ice", "Fire"}, {"Heal", "Fire", "Ice"}};
	// Every insertion order gives the same list: Ice (cost 20) first, then the cost-5 spells by
	// name, Fire before Heal. A duplicate sits next to its equal, and spell() past the end gives
	// an empty name.
	for (const auto &order : orders) {
		Base_Stats stats;
		for (const auto &name : order) {
			stats.add_spell(name);
		}
		EXPECT_EQ(stats.get_spells(), (std::vector<std::string>{"Ice", "Fire", "Heal"}));
		stats.add_spell("Fire");
		EXPECT_EQ(stats.get_spells(), (std::vector<std::string>{"Ice", "Fire", "Fire", "Heal"}));
		EXPECT_EQ(stats.num_spells(), 4);
		EXPECT_EQ(stats.spell(0), "Ice");
		EXPECT_EQ(stats.spell(4), "");
	}
}

TEST_F(Stats_Test, NameIsAPrefixSortsFirst)
{
	// At equal cost "Fir" sorts before "Fire" because a prefix compares less than the longer name.
	g().spells()->costs["Fir"] = 5;
	Base_Stats stats;
	stats.add_spell("Fire");
	stats.add_spell("Fir");
	EXPECT_EQ(stats.get_spells(), (std::vector<std::string>{"Fir", "Fire"}));
}

TEST(Stats_Writers, ExactTexts)
{
	Fixed_Stats fixed;
	// The exact byte layout is fixed, including the missing space before "extra".
	EXPECT_EQ(fixed.save(), "{\"max_hp\": 0, \"max_mp\": 0, \"attack\": 0, \"defense\": 0, \"weakness\": 0, "
	                        "\"strength\": 0,\"extra\": []}");
	fixed.extra = {1, -2};
	EXPECT_EQ(fixed.save(), "{\"max_hp\": 0, \"max_mp\": 0, \"attack\": 0, \"defense\": 0, \"weakness\": 0, "
	                        "\"strength\": 0,\"extra\": [1,-2]}");

	Base_Stats base;
	base.hp = 7;
	// The name is not part of the text Base_Stats writes.
	base.name = "never saved";
	EXPECT_EQ(base.save(), "{\"status\": 0, \"hp\": 7, \"mp\": 0, \"fixed\": " + Fixed_Stats().save() +
	                           ",\"spells\": [],\"extra\": []}");
}

TEST_F(Stats_Test, EquipmentNumbersComeFromTheItemTableNotTheSave)
{
	Fixed_Stats sword;
	sword.attack = 12;
	sword.strength = 1;
	// Weapon table entry 4 supplies the numbers, so the "attack": 999 in the text is ignored and
	// only the id is written back.
	g().objects()->weapons[4] = sword;
	Parsed parsed("{\"w\": { \"id\": 4, \"attack\": 999 }}");
	Weapon_Stats weapon(parsed.root()->find("\"w\""));
	EXPECT_EQ(weapon.id, 4);
	EXPECT_EQ(weapon.stats.attack, 12);
	EXPECT_EQ(weapon.stats.strength, 1);
	EXPECT_EQ(weapon.save(), "{ \"id\": 4 }");
	EXPECT_EQ(Armour_Stats(2).save(), "{ \"id\": 2 }");
}

TEST_F(Stats_Test, HostileEquipmentAndExperienceAreHeldInRange)
{
	// Negative experience is raised to 0 while level is kept as read; an id below zero becomes 0,
	// one beyond int range clamps to INT_MAX, and a missing sprite member reads as null.
	Parsed parsed("{\"p\": {\"name\": \"Wren\",\"level\": -4,\"experience\": -100,"
	              "\"weapon\": { \"id\": -7 },\"armour\": { \"id\": 99999999999 }}}");
	Player_Stats player(parsed.root()->find("\"p\""));
	EXPECT_EQ(player.experience, 0);
	EXPECT_EQ(player.level, -4);
	EXPECT_EQ(player.weapon.id, 0);
	EXPECT_EQ(player.armour.id, 2147483647);
	EXPECT_EQ(player.sprite, nullptr);
}

TEST_F(Stats_Test, PlayerWritesAndReadsBackEveryField)
{
	Player_Stats player;
	player.name = "Wren";
	player.level = 3;
	player.experience = 250;
	player.base.status = 1;
	player.base.hp = 80;
	player.base.mp = 20;
	player.base.fixed.max_hp = 100;
	player.base.fixed.max_mp = 25;
	player.base.fixed.attack = 25;
	player.base.fixed.defense = 24;
	player.base.fixed.weakness = 3;
	player.base.fixed.strength = 2;
	player.base.fixed.extra = {10};
	player.base.add_spell("Heal");
	player.base.add_spell("Ice");
	player.base.extra = {5, 6};
	player.weapon = Weapon_Stats(2);
	player.armour = Armour_Stats(1);
	player.sprite =
	    velk_test::make_fake_sprite("gfx/sprites/wren/sprite.json", "gfx/sprites/wren", "stand_s");
	std::string text = player.save();
	// The sprite is destroyed once its text is written; the reader builds a new one from the saved
	// description.
	velk::destroy_sprite(player.sprite);

	// The reader re-sorts spells with the current costs.
	g().spells()->costs["Heal"] = 50;
	Parsed parsed("{\"p\": " + text + "}");
	Player_Stats read(parsed.root()->find("\"p\""));
	EXPECT_EQ(read.name, "Wren");
	EXPECT_EQ(read.level, 3);
	EXPECT_EQ(read.experience, 250);
	EXPECT_EQ(read.base.status, 1);
	EXPECT_EQ(read.base.hp, 80);
	EXPECT_EQ(read.base.mp, 20);
	EXPECT_EQ(read.base.fixed.save(), player.base.fixed.save());
	EXPECT_EQ(read.base.extra, (std::vector<int>{5, 6}));
	// Heal now costs 50, so it comes before Ice (20) even though it was saved after it.
	EXPECT_EQ(read.base.get_spells(), (std::vector<std::string>{"Heal", "Ice"}));
	EXPECT_EQ(read.weapon.id, 2);
	EXPECT_EQ(read.armour.id, 1);
	ASSERT_NE(read.sprite, nullptr);
	Sprite_Description d = velk_test::describe_fake_sprite(read.sprite);
	EXPECT_EQ(d.json_filename, "gfx/sprites/wren/sprite.json");
	EXPECT_EQ(d.image_directory, "gfx/sprites/wren");
	EXPECT_EQ(d.animation, "stand_s");
	velk::destroy_sprite(read.sprite);
}

TEST_F(Stats_Test, MemberWithoutSpriteIsWrittenWithoutOne)
{
	Player_Stats player;
	player.name = "Bran";
	std::string text = player.save();
	// With no sprite, no "sprite" key is written at all, and reading the text back gives a null
	// sprite.
	EXPECT_EQ(text.find("sprite"), std::string::npos);
	Parsed parsed("{\"p\": " + text + "}");
	EXPECT_EQ(Player_Stats(parsed.root()->find("\"p\"")).sprite, nullptr);
}

TEST_F(Stats_Test, QuotesInNamesCannotBreakTheText)
{
	Player_Stats player;
	// Quotes, backslashes and newlines are stripped on writing, so the injected "level": 99 stays
	// inside the name and level reads as 0.
	player.name = "Evil\", \"level\": 99, \"x\\";
	player.base.spells = {"Fi\"re\n"};
	Parsed parsed("{\"p\": " + player.save() + "}");
	Player_Stats read(parsed.root()->find("\"p\""));
	EXPECT_EQ(read.name, "Evil, level: 99, x");
	EXPECT_EQ(read.level, 0);
	EXPECT_EQ(read.base.get_spells(), std::vector<std::string>{"Fire"});
}

} // namespace
