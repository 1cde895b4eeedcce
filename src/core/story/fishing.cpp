// A cast of the line, the prize's leap and the catch.
#include "core/story/fishing.h"

#include "core/entity_steps.h"
#include "core/globals.h"
#include "core/optional_resource.h"
#include "core/question_step.h"
#include "core/story/area_script.h"
#include "core/story/ship.h"
#include "sprock/error.h"
#include "sprock/mml.h"
#include "sprock/sprite.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/general.h"
#include "velk/generic_callback_step.h"
#include "velk/generic_immediate_callback_step.h"
#include "velk/give_object_step.h"
#include "velk/inventory.h"
#include "velk/output.h"
#include "velk/slide_entity_step.h"
#include "velk/task.h"

using tav::util::Point;

namespace {

constexpr int text_no_catch_speaker = 0; // the first member says it
constexpr int text_no_catch = 1431;
constexpr int text_no_bait = 1432;
constexpr int achievement_special_catch = 3;
constexpr const char *cast_animation = "fish";
constexpr const char *empty_cast_animation = "fish_no_catch";
constexpr const char *prize_name = "fishing_prize";
constexpr const char *ship_name = "sailship_low";
// Frames of the "fish" animation: the line falls in after the first, the prize leaps at the last.
constexpr int splash_frame = 9;
constexpr int leap_frame = 12;
// Stands for a frame past all the others when the leader is not casting, so each beat in
// Fishing_Prize_Step::run goes ahead on successive ticks.
constexpr int no_frame = 1000;
constexpr float rise_speed = 0.8f;
constexpr float land_speed = 1.6f;

// Falls back on a default-built interface when the globals hold none.
velk::Object single_object(velk::Object_Type type, int id)
{
	if (velk::globals->object_interface)
		return velk::globals->object_interface->make_object(type, id, 1);
	return velk::Object_Interface().make_object(type, id, 1);
}

int fish_caught()
{
	Ferrowyn_Globals::Instance *inst = story_instance();
	// Without the game's instance this reports the limit, so casts catch nothing and no prize
	// leaps.
	return inst ? inst->fish_caught : Fishing_Step::prizes;
}

void play_cast_line()
{
	if (Ferrowyn_Globals *g = game_globals())
		velk::play_sound(g->sfx_cast_line.get());
}

void play_splash()
{
	if (Ferrowyn_Globals *g = game_globals())
		velk::play_sound(g->sfx_splash.get());
}

// The leader's sprite reaches the step through the step's own handle. Its callback is pending only
// from the cast until the catch lands, and the fishing never ends in between: only the end of the
// game can, which deletes the party (and the sprite) before the steps.
Fishing_Step *from(void *data)
{
	// The handle reads null once the step is deleted, and then the callback does nothing.
	return data ? static_cast<velk::Step_Handle<Fishing_Step> *>(data)->get() : nullptr;
}

void cast_over(void *data)
{
	if (Fishing_Step *step = from(data))
		step->land_catch();
}

} // namespace

// ---- Fishing_Step ----

Fishing_Step::Fishing_Step(velk::Task *task) : velk::Step(task), self(velk::Step::handle_of(this))
{
}

Fishing_Step::~Fishing_Step() = default;

bool Fishing_Step::run()
{
	if (!done)
		return true;
	send_done_signal();
	return false;
}

void Fishing_Step::done_signal(velk::Step *step)
{
	// The end step that cast adds when the leader's animation could not be set: its signal means
	// the cast is over.
	if (step != nullptr && step == cast_end.get()) {
		land_catch();
		return;
	}
	// The closing step from wait_for_closing_box: its signal means the last box was read.
	if (step != nullptr && step == closing_box.get()) {
		finish();
		return;
	}
	// Any other signal is taken as the answer to the cast question. A signal that is not a
	// question, or any answer but 0, ends the fishing without a cast.
	auto *question = dynamic_cast<Question_Step *>(step);
	if (question == nullptr || question->get_choice() != 0) {
		done = true;
		return;
	}
	velk::Globals::Instance *inst = velk::globals->instance.get();
	// Without an instance the index is -1, so the player gets the no-bait message.
	const int bait = inst ? inst->inventory.find(single_object(velk::OBJECT_ITEM, bait_item)) : -1;
	if (bait >= 0) {
		cast(bait);
		return;
	}
	// The no-bait box is handed the closing step, so the fishing ends once it is read. If no area
	// game can hold that step, the fishing ends at once.
	velk::Step *closing = wait_for_closing_box();
	if (closing == nullptr) {
		done = true;
		return;
	}
	velk::globals->do_dialogue("", velk::translate(text_no_bait), velk::DIALOGUE_MESSAGE, velk::DIALOGUE_AUTO,
		closing);
}

void Fishing_Step::cast(int bait_index)
{
	// The bait is spent before the outcome is known, so a cast past the prize limit still uses one
	// up.
	velk::globals->instance->inventory.remove(bait_index, 1);
	// This is decided from the count before the cast. For example, with 3 fish caught the cast
	// still catches (the fourth prize); with 4 it lands nothing.
	const bool catches = fish_caught() < prizes;
	velk::Map_Entity *leader = party_leader();
	tav::gfx::Sprite *sprite = leader ? leader->get_sprite() : nullptr;
	// The sprite calls cast_over with this step's handle when the animation ends. A failed set
	// leaves animated false.
	bool animated = sprite && sprite->set_animation(catches ? cast_animation : empty_cast_animation, cast_over, &self);
	if (sprite && !animated)
		sprite->clear_end_callback(&self);
	// Without the leader's animation the cast ends once the prize has leapt (at once without one).
	std::vector<velk::Step *> steps;
	// steps is filled only if an area game runs the lambda; the end step stays off it while the
	// animation can call back.
	velk::Task *task = add_area_steps([&](velk::Task *task) -> std::vector<velk::Step *> {
		if (catches)
			steps.push_back(new Fishing_Prize_Step(task, this));
		if (!animated) {
			auto *end = new velk::Generic_Immediate_Callback_Step(nullptr, nullptr, task);
			end->add_monitor(this);
			// Kept so done_signal can tell this step's signal apart from the question's.
			cast_end = velk::Step::handle_of(static_cast<velk::Step *>(end));
			steps.push_back(end);
		}
		return steps;
	});
	// With neither a scene nor an animation, nothing would ever signal, so the catch lands here.
	if (task == nullptr && !animated)
		land_catch();
	play_cast_line();
	// Presses stay paused until finish resumes them.
	velk::pause_presses(true, false);
}

velk::Step *Fishing_Step::wait_for_closing_box()
{
	velk::Step *waiting = nullptr;
	add_area_steps([&](velk::Task *task) -> std::vector<velk::Step *> {
		waiting = new velk::Generic_Callback_Step(nullptr, nullptr, task);
		return {waiting};
	});
	// The monitor and handle are set only when a scene was made; a null return tells callers to
	// finish themselves.
	if (waiting != nullptr) {
		waiting->add_monitor(this);
		closing_box = velk::Step::handle_of(waiting);
	}
	return waiting;
}

void Fishing_Step::add_prize_slide(velk::Step *slide)
{
	prize_slides.push_back(velk::Step::handle_of(slide));
}

// Deletes each slide still alive, after taking it off its task, so that no slide keeps moving the
// prize figure that land_catch removes. Handles reading null are skipped.
void Fishing_Step::end_prize_slides()
{
	for (const velk::Step_Handle<velk::Step> &handle : prize_slides) {
		velk::Step *slide = handle.get();
		if (slide == nullptr)
			continue;
		if (velk::Task *task = slide->get_task())
			task->remove_step(slide);
		delete slide;
	}
	prize_slides.clear();
}

void Fishing_Step::land_catch()
{
	// The catch can be reached from the sprite's callback, from the end step and from cast itself;
	// only the first call counts.
	if (landed)
		return;
	landed = true;
	if (velk::Map_Entity *leader = party_leader())
		leader->set_direction(velk::DIRECTION_SOUTH, true, false);
	velk::Step *closing = wait_for_closing_box();
	if (closing == nullptr) {
		finish();
		return;
	}
	// The closing step watches the next box the game shows: either the no-catch line below or the
	// box of the Give_Object_Step.
	velk::globals->add_next_dialogue_monitor(closing);

	Ferrowyn_Globals::Instance *inst = story_instance();
	// No instance, or the limit is reached: nothing is given, and the line is spoken instead.
	if (inst == nullptr || inst->fish_caught >= prizes) {
		velk::globals->do_dialogue(speaker_tag(text_no_catch_speaker), velk::translate(text_no_catch),
			velk::DIALOGUE_SPEECH, velk::DIALOGUE_AUTO, nullptr);
		return;
	}
	// The count rises before the prize is picked. For example, 3 becomes 4, which equals prizes,
	// so the special catch and the achievement replace the fish.
	inst->fish_caught++;
	velk::Object prize = single_object(velk::OBJECT_ITEM, fish_item);
	if (inst->fish_caught == prizes) {
		prize = single_object(velk::OBJECT_SPECIAL, special_catch);
		report_achievement(achievement_special_catch);
	}
	add_area_steps([&](velk::Task *task) -> std::vector<velk::Step *> {
		return {new velk::Give_Object_Step(prize, velk::DIALOGUE_AUTO, task)};
	});
	end_prize_slides();
	if (velk::Area *area = current_area())
		if (velk::Map_Entity *figure = area->find_entity(prize_name))
			area->remove_entity(figure, true);
}

void Fishing_Step::finish()
{
	// The finished flag makes sure the presses are resumed only once, even if the closing box and
	// a missing scene both lead here.
	if (finished)
		return;
	finished = true;
	done = true;
	velk::pause_presses(false, false);
}

// ---- Fishing_Prize_Step ----

Fishing_Prize_Step::Fishing_Prize_Step(velk::Task *task, Fishing_Step *fishing)
	: velk::Step(task), owner(velk::Step::handle_of(fishing))
{
}

Fishing_Prize_Step::~Fishing_Prize_Step() = default;

bool Fishing_Prize_Step::run()
{
	velk::Map_Entity *leader = party_leader();
	if (leader == nullptr) {
		send_done_signal();
		return false;
	}
	const Point<int> p = leader->get_position();
	tav::gfx::Sprite *sprite = leader->get_sprite();
	const bool casting = sprite && sprite->get_animation() == cast_animation;
	// Traced without the cast animation (frame is no_frame): the first tick moves stage to 9 and
	// splashes, the next moves it to 12 and leaps, and the third ends the step.
	const int frame = casting ? sprite->get_current_frame() : no_frame;
	const int caught = fish_caught();
	if (casting && frame < splash_frame)
		return true;
	if (stage < splash_frame) {
		stage = splash_frame;
		// The count is read again on each tick; splash and leap happen only while it is below the
		// limit.
		if (caught < Fishing_Step::prizes) {
			play_splash();
			spawn_splash({p.x, p.y - 2});
		}
		return true;
	}
	if (casting && frame < leap_frame)
		return true;
	if (stage < leap_frame) {
		stage = leap_frame;
		if (caught < Fishing_Step::prizes)
			leap(p, caught);
		return true;
	}
	// The step holds while frame 12 is still showing, and ends once the animation moves past it or
	// stops.
	if (frame == leap_frame)
		return true;
	send_done_signal();
	return false;
}

void Fishing_Prize_Step::leap(Point<int> p, int caught_before)
{
	velk::Area *area = current_area();
	if (area == nullptr)
		return;
	play_splash();
	// A Sailor, so that the prize can turn with the ship.
	auto *figure = new Sailor(prize_name);
	figure->start(area);
	figure->set_position({p.x, p.y - 1});
	// The last prize gets its own picture: for example, caught_before 3 when prizes is 4.
	const char *const catch_sprite = caught_before == Fishing_Step::prizes - 1 ? "second_chance" : "fish";
	figure->set_sprite(load_optional<tav::gfx::Sprite>("sprite", catch_sprite).release());
	area->add_entity(figure);
	if (velk::Map_Entity *ship = area->find_entity(ship_name)) {
		figure->set_use_pivot(true);
		figure->set_pivot(ship_rotation_centre(ship));
	}
	std::vector<velk::Step *> slides;
	// Both slides run in order in one task: first up to two tiles above the leader, then down to
	// one tile right and one below.
	add_area_steps([&](velk::Task *task) -> std::vector<velk::Step *> {
		slides = {new velk::Slide_Entity_Step(figure, {p.x, p.y - 2}, rise_speed, task),
			new velk::Slide_Entity_Step(figure, {p.x + 1, p.y + 1}, land_speed, task)};
		return slides;
	});
	// The owner keeps the slides so that land_catch can cut them short.
	if (Fishing_Step *fishing = owner.get())
		for (velk::Step *slide : slides)
			fishing->add_prize_slide(slide);
	spawn_splash({p.x, p.y - 1});
}

void Fishing_Prize_Step::spawn_splash(Point<int> tile)
{
	velk::Area *area = current_area();
	if (area == nullptr)
		return;
	auto *splash = new velk::Map_Entity("splash");
	splash->start(area);
	splash->set_position(tile);
	splash->set_sprite(load_optional<tav::gfx::Sprite>("sprite", "splash").release());
	area->add_entity(splash);
	// The splash entity is deleted by this step once its "only" animation has played.
	add_area_steps([&](velk::Task *task) -> std::vector<velk::Step *> {
		return {new Play_Animation_And_Delete_Step(splash, "only", task)};
	});
	play_splash();
}
