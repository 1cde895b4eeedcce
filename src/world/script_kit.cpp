// Small pieces every area script uses.
#include "world/script_kit.h"

#include "core/dialogue_step.h"
#include "core/story/area_script.h"
#include "core/story/revive_spot.h"
#include "sprock/error.h"
#include "sprock/sprite.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/chest.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "velk/npc.h"
#include "velk/output.h"
#include "velk/save.h"

#include <map>

using tav::util::Point;

namespace script_kit {

// Both the globals and their object interface are checked before use; without either, the caller
// gets a default-constructed Object.
velk::Object make_object(velk::Object_Type type, int id, int quantity)
{
	if (!velk::globals || !velk::globals->object_interface) {
		return velk::Object();
	}
	return velk::globals->object_interface->make_object(type, id, quantity);
}

// The null check matters: a null leader would otherwise compare equal to a null entity.
bool is_leader(const velk::Map_Entity *entity)
{
	return entity != nullptr && entity == party_leader();
}

bool is_follower(const velk::Map_Entity *entity)
{
	return entity != nullptr && entity == party_follower();
}

// Only tav::util::Error is caught. The sprite is built before set_sprite is called, so a throw
// leaves the entity's current sprite unchanged.
void set_sprite(velk::Map_Entity *entity, const std::string &sprite)
{
	try {
		entity->set_sprite(velk::new_named_sprite(sprite));
	}
	catch (const tav::util::Error &e) {
		tav::util::errormsg("The sprite %s cannot be loaded: %s\n", sprite.c_str(), e.error_message.c_str());
	}
}

// The entity is started in the area before its layer, tile and facing are set, and it is handed to
// the area only at the end. A negative layer keeps the entity's own layer.
void put_on_map(velk::Area *area, velk::Map_Entity *entity, Point<int> tile, velk::Direction facing, int layer)
{
	entity->start(area);
	if (layer >= 0) {
		entity->set_layer(layer);
	}
	entity->set_position(tile);
	if (facing != velk::DIRECTION_NONE) {
		entity->set_direction(facing, true, false);
	}
	area->add_entity(entity);
}

// The entity is allocated here and passed to the area through put_on_map. An empty sprite name
// skips set_sprite entirely.
velk::Map_Entity *add_character(velk::Area *area, const std::string &name, const std::string &sprite,
	Point<int> tile, velk::Direction facing, int layer)
{
	auto *entity = new velk::Map_Entity(name);
	if (!sprite.empty()) {
		set_sprite(entity, sprite);
	}
	put_on_map(area, entity, tile, facing, layer);
	return entity;
}

velk::NPC *add_npc(velk::Area *area, const std::string &name, const std::string &tag, const std::string &sprite,
	const std::string &dialogue, Point<int> tile, velk::Direction facing, int layer)
{
	auto *npc = new velk::NPC(name, tag, sprite, dialogue);
	put_on_map(area, npc, tile, facing, layer);
	return npc;
}

void add_chest(velk::Area *area, const std::string &name, Point<int> tile, velk::Object contents,
	const std::string &sprite, int layer)
{
	// Both chest helpers allocate the chest and place it without a facing. Only add_chest passes a
	// layer through.
	put_on_map(area, new velk::Chest(name, sprite, contents, -1, velk::DIALOGUE_AUTO), tile, velk::DIRECTION_NONE, layer);
}

void add_gold_chest(velk::Area *area, const std::string &name, Point<int> tile, int gold, const std::string &sprite)
{
	put_on_map(area, new velk::Chest(name, sprite, gold, -1, velk::DIALOGUE_AUTO), tile, velk::DIRECTION_NONE);
}

void add_revive(velk::Area *area, Point<int> tile)
{
	put_on_map(area, new Revive_Entity(), tile);
}

// The speaker's id becomes the tag through speaker_tag. The text is used exactly as given, with no
// translation.
velk::Step *speech(int speaker_id, const std::string &text, velk::Dialogue_Position position, velk::Task *task)
{
	return new Dialogue_Step(speaker_tag(speaker_id), text, velk::DIALOGUE_SPEECH, position, task, false);
}

velk::Step *speech(int speaker_id, int text_id, velk::Dialogue_Position position, velk::Task *task)
{
	return speech(speaker_id, velk::translate(text_id), position, task);
}

// The empty tag and the message kind are what separate a notice from speech.
velk::Step *notice(int text_id, velk::Dialogue_Position position, velk::Task *task)
{
	return new Dialogue_Step("", velk::translate(text_id), velk::DIALOGUE_MESSAGE, position, task, false);
}

void say(int speaker_id, const std::string &text, velk::Step *monitor)
{
	say_tagged(speaker_tag(speaker_id), text, monitor);
}

void say(int speaker_id, int text_id, velk::Step *monitor)
{
	say(speaker_id, velk::translate(text_id), monitor);
}

// Example: ids a and b give translate(a) + "^" + translate(b). The separator goes in only after
// non-empty text, so one id yields no caret, an empty list yields an empty string, and an empty
// first text gets no caret before the second.
std::string pages(std::initializer_list<int> text_ids)
{
	std::string text;
	for (int id : text_ids) {
		if (!text.empty()) {
			text += "^";
		}
		text += velk::translate(id);
	}
	return text;
}

// Only the four orthogonal neighbours count, and y grows southward. For example, (4,7) to (4,6) is
// north, (4,7) to (4,8) is south, while (4,7) to (5,8) or to (4,7) itself is none.
velk::Direction move_direction(Point<int> from, Point<int> to)
{
	if (to.x == from.x && to.y == from.y - 1) {
		return velk::DIRECTION_NORTH;
	}
	if (to.x == from.x + 1 && to.y == from.y) {
		return velk::DIRECTION_EAST;
	}
	if (to.x == from.x && to.y == from.y + 1) {
		return velk::DIRECTION_SOUTH;
	}
	if (to.x == from.x - 1 && to.y == from.y) {
		return velk::DIRECTION_WEST;
	}
	return velk::DIRECTION_NONE;
}

// velk::save() is taken at the moment of this call, so it must run before the step is carried out.
// Any other move leaves the stored save and direction as they were.
void keep_boss_retry_save(Point<int> from, Point<int> to)
{
	const velk::Direction way = move_direction(from, to);
	if (way != velk::DIRECTION_NONE) {
		velk::globals->retry_boss_save = velk::save();
		velk::globals->retry_boss_direction = way;
	}
}

namespace {

// The animation steps still alive, by ticket.
std::map<std::uintptr_t, Scene_Animation_Step *> &live_animation_steps()
{
	// The map is a function-local static, so it is built on first use and shared by every step and
	// by the static callback.
	static std::map<std::uintptr_t, Scene_Animation_Step *> steps;
	return steps;
}

// Tickets start at 1 and only grow, so a ticket is not reused during a run. A callback arriving
// after its step was deleted therefore finds no entry.
std::uintptr_t next_ticket = 1;

} // namespace

// Registration by ticket is undone in the destructor, so the map only ever holds live steps.
Scene_Animation_Step::Scene_Animation_Step(tav::gfx::Sprite *sprite, std::string animation, velk::Task *task) :
	velk::Step(task), sprite(sprite), animation(std::move(animation)), ticket(next_ticket++)
{
	live_animation_steps()[ticket] = this;
}

Scene_Animation_Step::~Scene_Animation_Step()
{
	live_animation_steps().erase(ticket);
}

// When the sprite is null or refuses the animation, the step finishes at once. Otherwise the
// animation is reset and started from its beginning. The callback receives the ticket rather than
// this.
void Scene_Animation_Step::start()
{
	if (sprite == nullptr || !sprite->set_animation(animation, ended, reinterpret_cast<void *>(ticket))) {
		done = true;
		send_done_signal();
		return;
	}
	sprite->reset();
	sprite->start();
}

// The step stays alive until start or ended sets done.
bool Scene_Animation_Step::run()
{
	return !done;
}

// A step that was already deleted is not in the map, so nothing is touched. Checking done keeps
// the done signal from being sent twice.
void Scene_Animation_Step::ended(void *ticket)
{
	auto &steps = live_animation_steps();
	auto found = steps.find(reinterpret_cast<std::uintptr_t>(ticket));
	if (found == steps.end() || found->second->done) {
		return;
	}
	found->second->done = true;
	found->second->send_done_signal();
}

} // namespace script_kit
