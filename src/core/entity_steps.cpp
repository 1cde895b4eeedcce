// Small map-entity steps: the straight slide, the jump, the last animation and the drawing hook.
#include "core/entity_steps.h"

#include <algorithm>
#include <cmath>

#include "core/globals.h"
#include "sprock/gui.h"
#include "sprock/mml.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/general.h"
#include "velk/globals.h"
#include "velk/map_entity.h"
#include "velk/omnipresent.h"

using tav::util::Point;

Custom_Slide_Entity_Step::Custom_Slide_Entity_Step(velk::Map_Entity *entity, Point<int> target, float speed, int snap,
	velk::Task *task) :
	velk::Step(task), entity(entity), target(target), speed(speed), snap(snap)
{
}

// Kept so every run aims along the line from where the slide began, however the entity moves
// meanwhile.
void Custom_Slide_Entity_Step::start()
{
	start_tile = entity->get_position();
	start_offset = entity->get_offset();
}

bool Custom_Slide_Entity_Step::run()
{
	Point<float> now, goal, from;
	velk::tile_to_abs(entity->get_position(), entity->get_offset(), now);
	velk::tile_to_abs(target, Point<float>(0, 0), goal);
	velk::tile_to_abs(start_tile, start_offset, from);
	// The direction stays the one from the start: the entity does not steer back if pushed.
	const float angle = std::atan2(goal.y - from.y, goal.x - from.x);
	const Point<float> step(speed * std::cos(angle), speed * std::sin(angle));
	// s equals speed up to rounding, so last holds once at most one step is left: speed 2 with 1.5
	// pixels to go makes this the last call.
	const float d = std::hypot(goal.x - now.x, goal.y - now.y);
	const float s = std::hypot(step.x, step.y);
	const bool last = speed >= d || d <= s;
	// Any snap but 1 makes a full step instead, which can stop beside the target rather than on
	// it.
	if (last && snap == 1) {
		entity->set_position(target);
		entity->set_offset(Point<float>(0, 0));
		send_done_signal();
		return false;
	}
	Point<int> tile;
	Point<float> offset;
	velk::abs_to_tile(Point<float>(now.x + step.x, now.y + step.y), tile, offset);
	entity->set_position(tile);
	entity->set_offset(offset);
	if (last) {
		send_done_signal();
		return false;
	}
	return true;
}

// ---- Jump_Step ----

Jump_Step::Jump_Step(velk::Map_Entity *entity, Point<float> takeoff, float height, Point<int> target,
	velk::Task *task) :
	velk::Step(task), entity(entity), takeoff(takeoff), height(height), target(target)
{
}

// 2 rows down, height 8 and take-off y 0 on 16-pixel tiles give 32 + 16 = 48 pixels, and start
// sets 48 × 24 = 1152 ms.
int Jump_Step::path_length(int rows_down, float height, float takeoff_y, int tile_size)
{
	const int pixels = static_cast<int>(rows_down * tile_size + 2 * height + std::fabs(takeoff_y) * tile_size);
	// A jump far up the map would have no path to fall along: it still takes a pixel's time.
	return std::max(pixels, 1);
}

// The first rising share of t lifts the entity height pixels over half the columns, and the rest
// drops it distance − height pixels over the other half. With the numbers above rising is 1/6, the
// top is y −0.5, and the falling formula at t = 1 gives −0.5 + 40/16 = 2, the target row. When
// rising is 1, fly ends before the falling branch could divide by zero.
Point<float> Jump_Step::arc_offset(float t, Point<float> takeoff, float height, int distance, int columns_across,
	int tile_size)
{
	const float rising = std::min(height / distance, 1.0f);
	const float half_across = (columns_across - takeoff.x) * 0.5f;
	const float top = takeoff.y - height / tile_size;
	if (t <= rising) {
		const float up = rising > 0 ? t / rising : 0.0f;
		return Point<float>(takeoff.x + half_across * up, takeoff.y - up * height / tile_size);
	}
	const float down = (t - rising) / (1 - rising);
	return Point<float>(takeoff.x + half_across + half_across * down, top + down * (distance - height) / tile_size);
}

// Strictly east: a jump straight down the same column counts as westward, both for the animation
// and for the facing on landing.
bool Jump_Step::heading_east() const
{
	return start_tile.x < target.x;
}

// distance and duration are fixed once here. The entity keeps its start tile, moving only by
// offset, until fly lands it, and it is not solid until then.
void Jump_Step::start()
{
	start_tile = entity->get_position();
	distance = path_length(target.y - start_tile.y, height, takeoff.y, tav::sprock::tile_size);
	duration = distance * ms_per_pixel;
	if (tav::gfx::Sprite *sprite = entity->get_sprite()) {
		sprite->set_animation(heading_east() ? "walk_e" : "walk_w");
	}
	was_solid = entity->is_solid();
	entity->set_solid(false);
}

// Three phases in order, one per run call: walk_to_takeoff sets jumping, wait_for_leap sets
// timing, and fly ends the step.
bool Jump_Step::run()
{
	if (!jumping) {
		return walk_to_takeoff();
	}
	if (!timing) {
		return wait_for_leap();
	}
	return fly();
}

bool Jump_Step::walk_to_takeoff()
{
	const Point<float> at = entity->get_offset();
	const float speed = entity->get_speed();
	const float dx = takeoff.x - at.x, dy = takeoff.y - at.y;
	// Within one step of the take-off point the entity is snapped onto it and the jump animation
	// and sound start; the crouch is waited out on later calls.
	if (speed >= std::hypot(dx, dy)) {
		entity->set_offset(takeoff);
		jumping = true;
		timing = false;
		if (tav::gfx::Sprite *sprite = entity->get_sprite()) {
			sprite->set_animation(heading_east() ? "jump_e" : "jump_w");
		}
		if (Ferrowyn_Globals *game = game_globals(); game != nullptr && game->sfx_jump) {
			game->sfx_jump->play(false);
		}
		return true;
	}
	const float angle = std::atan2(dy, dx);
	entity->set_offset(Point<float>(at.x + speed * std::cos(angle), at.y + speed * std::sin(angle)));
	return true;
}

bool Jump_Step::wait_for_leap()
{
	tav::gfx::Sprite *sprite = entity->get_sprite();
	// The first two frames are the crouch: the flight starts with the leap.
	if (sprite != nullptr && sprite->get_current_frame() < 2) {
		return true;
	}
	// The clock starts only here, so the walk and the crouch do not eat into duration, and the
	// stopped sprite holds the leap frame through the flight. Without a sprite the flight starts
	// at once.
	jump_start = velk::Globals::get_ticks();
	timing = true;
	if (sprite != nullptr) {
		sprite->stop();
	}
	return true;
}

bool Jump_Step::fly()
{
	// The share of the flight gone: 576 ms into a 1152 ms flight gives 0.5.
	const float t = static_cast<float>(velk::Globals::get_ticks() - jump_start) / duration;
	if (t >= 1) {
		entity->set_position(target);
		entity->set_offset(Point<float>(0, 0));
		entity->set_direction(heading_east() ? velk::DIRECTION_EAST : velk::DIRECTION_WEST, true, false);
		entity->set_solid(was_solid);
		send_done_signal();
		return false;
	}
	entity->set_offset(arc_offset(t, takeoff, height, distance, target.x - start_tile.x, tav::sprock::tile_size));
	return true;
}

// ---- Play_Animation_And_Delete_Step ----

Play_Animation_And_Delete_Step::Play_Animation_And_Delete_Step(velk::Map_Entity *entity, std::string animation,
	velk::Task *task) :
	velk::Step(task), entity(entity), serial(entity ? entity->get_serial() : 0), animation(std::move(animation))
{
}

// The callback is cleared only while the entity can still be followed. Once removed is set, or the
// area no longer holds the entity, its pointer is not touched.
Play_Animation_And_Delete_Step::~Play_Animation_And_Delete_Step()
{
	if (!removed && area_holding_entity() != nullptr && entity->get_sprite() != nullptr) {
		entity->get_sprite()->clear_end_callback(this);
	}
}

velk::Area *Play_Animation_And_Delete_Step::area_holding_entity() const
{
	// The entity belongs to its area, which deletes it when it is left: the pointer may be followed
	// only while the current area holds an entity of its serial, which no entity made later has.
	if (velk::globals == nullptr || velk::globals->area_game == nullptr) {
		return nullptr;
	}
	velk::Area *current = velk::globals->area_game->get_current_area();
	if (current == nullptr) {
		return nullptr;
	}
	const auto &entities = current->get_entities();
	const auto held = [this](const velk::Map_Entity *e) { return e->get_serial() == serial; };
	return std::any_of(entities.begin(), entities.end(), held) ? current : nullptr;
}

// Without a held entity or a sprite the step is done at once, and run finishes it on its next
// call.
void Play_Animation_And_Delete_Step::start()
{
	if (area_holding_entity() == nullptr || entity->get_sprite() == nullptr) {
		done = true;
		return;
	}
	entity->get_sprite()->set_animation(animation, animation_ended, this);
}

void Play_Animation_And_Delete_Step::animation_ended(void *data)
{
	static_cast<Play_Animation_And_Delete_Step *>(data)->done = true;
}

bool Play_Animation_And_Delete_Step::run()
{
	velk::Area *area = area_holding_entity();
	if (!done && area != nullptr) {
		return true;
	}
	// Gone with an area the party left, the entity ends the step as its animation would have.
	if (area != nullptr) {
		// The callback is cleared before remove_entity, which with true deletes the entity.
		if (entity->get_sprite() != nullptr) {
			entity->get_sprite()->clear_end_callback(this);
		}
		area->remove_entity(entity, true);
	}
	// Set on both paths, so the destructor leaves the entity alone.
	removed = true;
	send_done_signal();
	return false;
}

// ---- GUI_Drawing_Hook_Step ----

GUI_Drawing_Hook_Step::GUI_Drawing_Hook_Step(tav::gui::GUI *gui, bool draw_last) :
	velk::Step(nullptr), gui(gui), draw_last(draw_last)
{
}

// Unregistered so that the always-present game does not draw through a deleted step.
GUI_Drawing_Hook_Step::~GUI_Drawing_Hook_Step()
{
	if (velk::globals != nullptr && velk::globals->omnipresent_game != nullptr) {
		velk::globals->omnipresent_game->forget_hooks(this);
	}
}

void GUI_Drawing_Hook_Step::draw_fore()
{
	gui->draw_fore();
}

void GUI_Drawing_Hook_Step::hook()
{
	// Without globals or an always-present game the call does nothing, and no drawing happens this
	// frame.
	velk::Omnipresent_Game *game = velk::globals != nullptr ? velk::globals->omnipresent_game : nullptr;
	if (game == nullptr) {
		return;
	}
	if (draw_last) {
		game->hook_draw_last(this);
	} else {
		game->hook_draw_fore(this);
	}
}
