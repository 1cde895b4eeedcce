// Engine test fixture: fake rules, sprites and the globals of a test.
#include "velk_fixture.h"

#include "temp_dir.h"

namespace velk_test {

// Zeroed by each SetUp and checked against 0 by each TearDown.
int Fake_Sprite::live = 0;

Object Test_Object_Interface::make_object(Object_Type type, int id, int quantity)
{
	// The base object is made first; only its name and value are replaced, and only when (type,
	// id) is in the table.
	Object object = Object_Interface::make_object(type, id, quantity);
	auto it = table.find({type, id});
	if (it != table.end()) {
		object.name = it->second.name;
		object.value = it->second.value;
	}
	return object;
}

int Test_Object_Interface::use(Object object, Base_Stats *)
{
	// The target is ignored; only the id is recorded, and every use returns use_result.
	used_ids.push_back(object.id);
	return use_result;
}

Fixed_Stats Test_Object_Interface::get_weapon_stats(int id)
{
	auto it = weapons.find(id);
	// Ids not listed give default-constructed stats.
	return it == weapons.end() ? Fixed_Stats() : it->second;
}

Fixed_Stats Test_Object_Interface::get_armour_stats(int id)
{
	auto it = armour.find(id);
	return it == armour.end() ? Fixed_Stats() : it->second;
}

int Test_Spell_Interface::get_cost(std::string name)
{
	auto it = costs.find(name);
	return it == costs.end() ? 0 : it->second;
}

Test_Globals::Test_Globals()
{
	object_interface = std::make_unique<Test_Object_Interface>();
	spell_interface = std::make_unique<Test_Spell_Interface>();
}

Test_Object_Interface *Test_Globals::objects()
{
	// The cast holds only while the interface is still the one the constructor installed.
	return static_cast<Test_Object_Interface *>(object_interface.get());
}

Test_Spell_Interface *Test_Globals::spells()
{
	return static_cast<Test_Spell_Interface *>(spell_interface.get());
}

void Test_Globals::set_translations(const std::string &current, const std::string &english)
{
	translation = std::make_unique<tav::util::Translation>(current);
	english_translation = std::make_unique<tav::util::Translation>(english);
}

tav::gfx::Sprite *make_fake_sprite(const std::string &json_filename, const std::string &image_directory,
                                   const std::string &animation)
{
	// Each sprite made here is matched by a decrement in the fake destroy hook, so the count
	// returns to 0 only when every sprite is destroyed exactly once.
	Fake_Sprite::live++;
	// Never dereferenced as a Sprite: the engine reaches sprites only through Sprite_Io.
	return reinterpret_cast<tav::gfx::Sprite *>(new Fake_Sprite{{json_filename, image_directory, animation}});
}

Sprite_Description describe_fake_sprite(tav::gfx::Sprite *sprite)
{
	return reinterpret_cast<Fake_Sprite *>(sprite)->description;
}

namespace {

Sprite_Io fake_sprite_io()
{
	Sprite_Io io;
	io.load = [](const Sprite_Description &d) {
		return make_fake_sprite(d.json_filename, d.image_directory, d.animation);
	};
	io.describe = describe_fake_sprite;
	io.destroy = [](tav::gfx::Sprite *sprite) {
		Fake_Sprite::live--;
		delete reinterpret_cast<Fake_Sprite *>(sprite);
	};
	return io;
}

} // namespace

std::string file_bytes(const std::string &path)
{
	// An unreadable file and an empty one both give "".
	return test_support::read_file(path).value_or("");
}

void Engine_Test::SetUp()
{
	clock.set(0);
	set_sprite_io(fake_sprite_io());
	// Zeroed here so that a count left by an earlier test does not carry over.
	Fake_Sprite::live = 0;
	test_globals = new Test_Globals();
	globals = test_globals;
}

void Engine_Test::TearDown()
{
	// Any sprite freed while the globals are deleted still goes through the fake destroy hook, so
	// the leak check comes after this delete and before the graphics sprite io is put back.
	delete test_globals;
	globals = nullptr;
	test_globals = nullptr;
	EXPECT_EQ(Fake_Sprite::live, 0) << "sprites leaked or deleted twice";
	set_sprite_io(internal::graphics_sprite_io());
	// The save file operations go back to the defaults, so a replacement made by one test does not
	// reach the next.
	internal::save_file_ops = internal::default_save_file_ops();
}

} // namespace velk_test
