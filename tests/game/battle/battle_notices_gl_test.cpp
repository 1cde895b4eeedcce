// The battle's one-time notices as the player sees them: each stays up its whole time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/instance.h"
#include "menus/battle_lists.h"
#include "party_window.h"
#include "sprock/font.h"
#include "velk/general.h"
#include "velk/inventory.h"

namespace {

using party_window::Party_Member_GL;

constexpr int command_spell_or_ability = 2; // the abilities take the spells' row for a member without spells

// The white pixels of the frame about to be shown in the top-right corner of the virtual screen,
// where notices are drawn (the right half, the top third).
int light_in_notice_corner()
{
	tav::gfx::Font::end_batches(); // the text the fonts hold back until the frame is shown
	const float s = tav::sprock::scale;
	const tav::util::Point<int> o = tav::sprock::screen_offset;
	const int w = static_cast<int>(static_cast<float>(tav::sprock::screen_size.w) * s / 2);
	const int h = static_cast<int>(static_cast<float>(tav::sprock::screen_size.h) * s / 3);
	const std::vector<unsigned char> px = test_support::read_target(o.x + w, o.y, w, h);
	int lit = 0;
	for (size_t i = 0; i + 3 < px.size(); i += 4)
		if (px[i] >= 200 && px[i + 1] >= 200 && px[i + 2] >= 200)
			lit++;
	return lit;
}

class Battle_Notices_GL : public Party_Member_GL {
protected:
	// How long the notice was the one shown, from the first tick it was, and the frames drawn in
	// its fully shown time (after its fade in, before its fade out) that showed it not.
	struct Notice_Life {
		velk::Ticks up = 0;
		int frames = 0;
		std::vector<velk::Ticks> frames_without; // ms after it came
	};

	Notice_Life watch_notice(const std::string &text)
	{
		Notice_Life life;
		EXPECT_TRUE(run_until([&] { return tav::gfx::get_current_notification() == text; }, 120))
			<< "now showing: \"" << tav::gfx::get_current_notification() << "\"";
		const velk::Ticks shown = velk::Globals::get_ticks();
		const int fade = tav::sprock::notification_fade_duration;
		const int fully_shown_until = tav::sprock::notification_duration - fade;
		services.before_present = [&] {
			const velk::Ticks t = velk::Globals::get_ticks() - shown;
			if (t <= fade || t >= fully_shown_until)
				return;
			life.frames++;
			if (light_in_notice_corner() < min_light)
				life.frames_without.push_back(t);
		};
		run_until([&] { return tav::gfx::get_current_notification() != text; }, 400);
		services.before_present = nullptr;
		life.up = velk::Globals::get_ticks() - shown;
		return life;
	}

	void give_potions()
	{
		velk::Object potions = velk::globals->object_interface->make_object(velk::OBJECT_ITEM, 1, 2);
		ASSERT_EQ(game->instance->inventory.add(potions), 2);
	}

	void teach_fire()
	{
		velk::Base_Stats &wren = game->instance->players[0].base;
		wren.spells.clear();
		wren.add_spell("Fire");
		wren.fixed.max_mp = 100;
		wren.mp = 100;
	}

	void learn_vbolt()
	{
		auto *saved = dynamic_cast<Ferrowyn_Globals::Instance *>(game->instance.get());
		ASSERT_NE(saved, nullptr);
		saved->add_vampire("vBolt", true);
		game->instance->players[0].base.spells.clear();
		add_brann(); // the partner who pays
	}

	enum class Path { attack, item, spell, ability };

	// What the path needs in the bag, the spell book or the party.
	void prepare(Path path)
	{
		switch (path) {
		case Path::attack:
			break;
		case Path::item:
			give_potions();
			break;
		case Path::spell:
			teach_fire();
			break;
		case Path::ability:
			learn_vbolt();
			break;
		}
	}

	// From the command menu to the path's target choice: Attack, or the first row of the list.
	void reach_target_choice(Path path)
	{
		Ferrowyn_Battle_Player *wren = member(0);
		if (path == Path::attack) {
			press(SDLK_RETURN);
			return;
		}
		choose_command(path == Path::item ? command_item : command_spell_or_ability);
		tav::gui::GUI *list = nullptr;
		ASSERT_TRUE(run_until([&] {
			list = path == Path::item	 ? static_cast<tav::gui::GUI *>(wren->get_item_gui())
				   : path == Path::spell ? static_cast<tav::gui::GUI *>(wren->get_spell_gui())
										 : static_cast<tav::gui::GUI *>(wren->get_vampire_gui());
			return list_on_top(list);
		}, 20));
		press(SDLK_RETURN);
	}

	// A frame showing a notice lights at least this many pixels of the corner; without one the
	// battle here lights none there.
	static constexpr int min_light = 20;
};

// The target hint ("Pick a target with the arrows and confirm.") comes when the target choice of
// an attack, an item, a spell or an ability starts for the first time: every frame of its time
// shows it, and it stays while the player picks rather than going with the press that showed it.
TEST_F(Battle_Notices_GL, TheTargetHintStaysUpItsWholeTimeOnEveryPath)
{
	const struct {
		const char *what;
		Path path;
	} paths[] = {{"attack", Path::attack}, {"item", Path::item}, {"spell", Path::spell}, {"ability", Path::ability}};
	const std::string hint = velk::translate(1332);
	for (const auto &c : paths) {
		SCOPED_TRACE(c.what);
		game->instance = std::make_unique<Ferrowyn_Globals::Instance>();
		prepare(c.path);
		start_battle({{"Goo"}});
		ASSERT_TRUE(run_until([&] { return menu_open(); }));
		reach_target_choice(c.path);
		const Notice_Life life = watch_notice(hint);
		EXPECT_GE(life.up, 2000) << "the hint was up " << life.up << " ms";
		EXPECT_GT(life.frames, 50);
		EXPECT_TRUE(life.frames_without.empty())
			<< life.frames_without.size() << " of " << life.frames << " frames lack it, the first "
			<< (life.frames_without.empty() ? 0 : life.frames_without.front()) << " ms after it came";
		end_battle();
	}
}

} // namespace
