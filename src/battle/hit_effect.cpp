// The mark of a hit beside the struck fighter.
#include "battle/hit_effect.h"

#include "sprock/error.h"
#include "sprock/image.h"
#include "sprock/sprite.h"
#include "sprock/util.h"
#include "velk/battle_entity.h"
#include "velk/battle_game.h"
#include "velk/globals.h"

Hit_Step::Hit_Step(velk::Battle_Entity *entity, int delay, velk::Task *task) :
	velk::Step(task), start_time(velk::Globals::get_ticks() + delay), entity(entity),
	entity_sprite(entity ? entity->get_sprite() : nullptr)
{
	try {
		hit_sprite = std::make_unique<tav::gfx::Sprite>("hit");
	} catch (const tav::util::Error &e) {
		// The fighter still flinches and the turn goes on without the mark.
		tav::util::errormsg("The hit mark: %s\n", e.error_message.c_str());
	}
	if (tav::gfx::Image *mark = hit_sprite ? hit_sprite->get_current_image() : nullptr)
		hit_size = mark->size;
	if (entity_sprite) {
		saved_animation = entity_sprite->get_animation();
		if (!keeps_animation(saved_animation))
			entity_sprite->set_animation("hit");
	}
	tav::gfx::Image *frame = entity_sprite ? entity_sprite->get_current_image() : nullptr;
	const int entity_h = frame ? frame->size.h : 0;
	// The decoration point's side value is also the image flag: 1 flips a party member's mark.
	if (entity)
		position = entity->get_decoration_offset(hit_size.w, mark_offset(entity_h, hit_size.h), &flags);
}

Hit_Step::~Hit_Step() = default;

tav::util::Point<int> Hit_Step::mark_offset(int entity_h, int mark_h)
{
	return {1, mark_h > entity_h ? entity_h - mark_h : 0};
}

bool Hit_Step::keeps_animation(const std::string &animation)
{
	return animation == "dead" || animation == "die";
}

// The mark plays on the game's logic, drawn or not: a loop that skips frames still ends the hit.
bool Hit_Step::run()
{
	if (done)
		return false;
	if (!started) {
		if (velk::Globals::get_ticks() < start_time)
			return true;
		started = true;
		if (hit_sprite)
			hit_sprite->reset();
	}
	done = !hit_sprite || hit_sprite->is_finished();
	if (done) {
		finish();
		return false;
	}
	return true;
}

void Hit_Step::draw()
{
	if (done || !started)
		return;
	if (tav::gfx::Image *mark = hit_sprite->get_current_image())
		mark->draw({static_cast<float>(position.x), static_cast<float>(position.y)}, flags);
}

void Hit_Step::finish()
{
	velk::Battle_Game *battle = velk::globals ? velk::globals->battle_game : nullptr;
	bool still_fighting = false;
	if (battle)
		for (velk::Battle_Entity *e : battle->get_all_entities())
			still_fighting = still_fighting || e == entity;
	if (still_fighting && entity_sprite && !keeps_animation(saved_animation) &&
		entity_sprite->get_animation() != saved_animation)
		entity_sprite->set_animation(saved_animation);
	send_done_signal();
}
