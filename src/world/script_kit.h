// Small pieces every area script uses: the story's milestones, objects by type and id, the
// leader and the follower, characters, chests and healing spots placed on a map, speech in a
// scene and the direction of a one-tile step.
#pragma once

#include <cstdint>
#include <string>

#include "core/globals.h"
#include "sprock/geometry.h"
#include "velk/general.h"
#include "velk/globals.h"
#include "velk/inventory.h"
#include "velk/step.h"

namespace tav::gfx {
class Sprite;
}

namespace velk {
class Area;
class Map_Entity;
class NPC;
class Step;
class Task;
} // namespace velk

namespace script_kit {

// Whether the story's milestone is complete in the game being played (false outside one).
bool milestone(int n);
// Sets or clears the milestone of the game being played (nothing outside one).
void set_milestone(int n, bool complete = true);

// The object of that type, id and quantity, or an empty one without the game's object table.
velk::Object make_object(velk::Object_Type type, int id, int quantity);

// The party's leader in the area game, or null.
velk::Map_Entity *leader();
// Whether the entity is the party's leader (member 0) or follower (member 1).
bool is_leader(const velk::Map_Entity *entity);
bool is_follower(const velk::Map_Entity *entity);

// Draws the entity with the named sprite; one that cannot be loaded is logged and leaves the
// entity undrawn (a hand-edited data folder).
void set_sprite(velk::Map_Entity *entity, const std::string &sprite);
// Starts the entity in the area, places it (on the layer when it is 0 or more), turns it with
// its stand animation unless facing is none, and adds it. A wandering entity is told its walk
// before: starting makes its input from it.
void put_on_map(velk::Area *area, velk::Map_Entity *entity, tav::util::Point<int> tile,
	velk::Direction facing = velk::DIRECTION_NONE, int layer = -1);
// A plain character of the map drawn with the sprite (none for an empty name), put on the map.
velk::Map_Entity *add_character(velk::Area *area, const std::string &name, const std::string &sprite,
	tav::util::Point<int> tile, velk::Direction facing = velk::DIRECTION_NONE, int layer = -1);
// A talking character (its sprite and its dialogue file named), put on the map.
velk::NPC *add_npc(velk::Area *area, const std::string &name, const std::string &tag, const std::string &sprite,
	const std::string &dialogue, tav::util::Point<int> tile, velk::Direction facing = velk::DIRECTION_NONE,
	int layer = -1);
// The sprite of a chest, and the empty sprite of a hidden one (found only by facing its tile).
constexpr const char *chest_sprite = "chest";
constexpr const char *hidden_chest = "";
// A chest holding the object, added to the area (on the layer when it is 0 or more).
void add_chest(velk::Area *area, const std::string &name, tav::util::Point<int> tile, velk::Object contents,
	const std::string &sprite = chest_sprite, int layer = -1);
// A chest holding that much gold, added to the area.
void add_gold_chest(velk::Area *area, const std::string &name, tav::util::Point<int> tile, int gold,
	const std::string &sprite = chest_sprite);
// An invisible healing spot, added to the area.
void add_revive(velk::Area *area, tav::util::Point<int> tile);

// A scene's line: the speaker's name (a text id) as the tag, the text already translated.
velk::Step *speech(int speaker_id, const std::string &text, velk::Dialogue_Position position, velk::Task *task);
// The same with the text of an id.
velk::Step *speech(int speaker_id, int text_id, velk::Dialogue_Position position, velk::Task *task);
// A notice of a scene: a message box with no speaker.
velk::Step *notice(int text_id, velk::Dialogue_Position position, velk::Task *task);
// A line outside a scene, at the automatic place; monitor (may be null) hears when it is closed.
void say(int speaker_id, const std::string &text, velk::Step *monitor = nullptr);
void say(int speaker_id, int text_id, velk::Step *monitor = nullptr);
// The texts of the ids joined as pages of one box.
std::string pages(std::initializer_list<int> text_ids);

// The direction of a one-tile move, or none for anything else.
velk::Direction move_direction(tav::util::Point<int> from, tav::util::Point<int> to);
// Keeps the save a lost boss battle is fought again from: the game as it is before the leader's
// one-tile step from `from` to `to`, and that step's way; nothing for any other move.
void keep_boss_retry_save(tav::util::Point<int> from, tav::util::Point<int> to);

// Plays one animation of a character's sprite to its end, as the engine's Play_Animation_Step
// does, but never reaches the sprite again once started: when a game ends during a scene, its
// area deletes the characters before the scene's steps, and the engine's step would then clear
// its callback on a freed sprite. The sprite's callback carries a ticket, not the step.
class Scene_Animation_Step : public velk::Step {
public:
	// The sprite is not owned; it must live until the step starts.
	Scene_Animation_Step(tav::gfx::Sprite *sprite, std::string animation, velk::Task *task);
	~Scene_Animation_Step() override;

	void start() override;
	bool run() override;

private:
	static void ended(void *ticket);

	tav::gfx::Sprite *sprite;
	std::string animation;
	std::uintptr_t ticket;
	bool done = false;
};

} // namespace script_kit
