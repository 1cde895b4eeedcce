// The demo's random battle.
#include "demo_battle.h"

#include "demo_globals.h"
#include "sprock/error.h"
#include "sprock/font.h"
#include "sprock/image.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/chest.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/stats.h"
#include "wulx3/event.h"

namespace demo {

namespace {

// Frames of the background, each shown this long.
constexpr int background_frame_delay = 500;

} // namespace

void Demo_Fighter::handle_event(WULX_Event *event)
{
	// The press is only recorded here; the strike happens in take_turn.
	if (event->type == WULX_KEY_DOWN && event->keyboard.code == velk::globals->key_b1)
		attack_pressed = true;
}

void Demo_Fighter::draw()
{
	if (sprite == nullptr)
		return;
	if (tav::gfx::Image *image = sprite->get_current_image())
		image->draw(get_draw_pos());
}

bool Demo_Fighter::take_turn()
{
	// The turn stays open until the action button has been pressed. Each press is used once, and
	// the turn still ends with no hit when no enemy is left.
	if (!attack_pressed)
		return false;
	attack_pressed = false;
	std::vector<velk::Battle_Entity *> enemies = get_battle()->get_enemies();
	if (!enemies.empty())
		get_battle()->hit(this, enemies.front());
	return true;
}

Dummy_Enemy::Dummy_Enemy() : velk::Battle_Enemy("Dummy")
{
	stats = new velk::Base_Stats();
	// Current and maximum hit points both start at dummy_hp.
	stats->hp = dummy_hp;
	stats->fixed.max_hp = dummy_hp;
	stats->fixed.attack = dummy_attack;
	gold = dummy_gold;
	experience = dummy_experience;
	// A sprite that fails to load is only logged, and the dummy still fights.
	try {
		sprite = velk::new_named_sprite("dummy");
	}
	catch (const tav::util::Error &e) {
		// The fight goes on without a picture.
		tav::util::errormsg("The dummy's sprite cannot be loaded: %s\n", e.error_message.c_str());
	}
	const tav::util::Size<int> screen = tav::sprock::screen_size;
	// Places the dummy a quarter of the way across the screen and a third of the way down, using
	// integer division.
	set_position({screen.w / 4, screen.h / 3});
}

Demo_Battle::Demo_Battle() : velk::Battle_Game("meadow", background_frame_delay) {}

void Demo_Battle::start_transition_in()
{
	// The order matters: base transition, the globals' battle slot, start, then the dummy. The
	// dummy's gold and experience are added as rewards before the dummy itself joins.
	velk::Battle_Game::start_transition_in();
	velk::globals->battle_game = this;
	start();
	auto *dummy = new Dummy_Enemy();
	add_gold(dummy->get_gold());
	add_experience(dummy->get_experience());
	add_entity(dummy);
}

bool Demo_Battle::run()
{
	// start_transition_out sets leaving, and from then on run reports false.
	if (leaving)
		return false;
	return velk::Battle_Game::run();
}

void Demo_Battle::draw()
{
	if (!backgrounds.empty()) {
		velk::Ticks shown = velk::Globals::get_ticks() - start_time;
		// The frame index comes from elapsed ticks. For example, 1700 ticks with a delay of 500
		// gives 3, which with two backgrounds wraps to frame 1.
		size_t frame = static_cast<size_t>(shown / frame_delay) % backgrounds.size();
		tav::util::Point<int> offset = get_offset();
		backgrounds[frame]->draw({static_cast<float>(offset.x), static_cast<float>(offset.y)});
	}
	for (velk::Battle_Entity *fighter : get_all_entities())
		fighter->draw();
	velk::Game::draw();
	int t = get_turn();
	std::vector<velk::Battle_Entity *> all = get_all_entities();
	tav::gfx::Font *font = tav::sprock::font;
	// Whose turn it is, and the key that strikes.
	if (font != nullptr && t >= 0 && t < static_cast<int>(all.size()) &&
	    all[static_cast<size_t>(t)]->get_type() == velk::Battle_Entity::PLAYER)
		font->draw(palette_colour(text_white), all[static_cast<size_t>(t)]->get_name() + ": Enter",
			{tav::sprock::screen_size.w / 2.0f, 8.0f}, true, true);
}

velk::Battle_Player *Demo_Battle::create_player(int index)
{
	// index must be a valid position in the instance's player list.
	return new Demo_Fighter(velk::globals->instance->players[static_cast<size_t>(index)].name, index);
}

} // namespace demo
