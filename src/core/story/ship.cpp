// The captain's answer, the area change to the boat trip, and the ship and sailors' drawing.
#include "core/story/ship.h"

#include "core/dialogue_step.h"
#include "core/general.h"
#include "core/question_step.h"
#include "core/story/area_script.h"
#include "sprock/image.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/area.h"
#include "velk/generic_immediate_callback_step.h"
#include "velk/globals.h"

using tav::util::Point;

namespace {

constexpr int text_setting_sail = 1368;
constexpr int text_turning_back = 1370;
constexpr int text_refused = 1372;
constexpr const char *boat_trip_area = "boatin";

// The captain says his line at the bottom of the screen; then the callback runs.
void say_then(int text_id, velk::Callback then)
{
	// Both steps go into one new task, so then runs only after the captain's line ends; with no
	// area game neither runs.
	const std::string tag = speaker_tag(text_captain);
	add_area_steps([&](velk::Task *task) -> std::vector<velk::Step *> {
		return {new Dialogue_Step(tag, velk::translate(text_id), velk::DIALOGUE_SPEECH, velk::DIALOGUE_BOTTOM, task,
					false),
			new velk::Generic_Immediate_Callback_Step(then, nullptr, task)};
	});
}

void board(bool sailing_west)
{
	if (Ferrowyn_Globals::Instance *inst = story_instance()) {
		inst->boatin = true;
		// boat_w is only ever cleared here, when turning back; sailing west leaves it as it was.
		if (!sailing_west)
			inst->boat_w = false;
	}
	velk::Area *area = current_area();
	if (area == nullptr)
		return;
	if (velk::Map_Entity *captain = area->find_entity("captain"))
		captain->set_direction(velk::DIRECTION_EAST, true, false);
	area->set_next_area(boat_trip_area, {{0, 0}, {0, 0}}, {velk::DIRECTION_SOUTH, velk::DIRECTION_SOUTH});
}

// Where an entity's picture of height h stands, the extra offset left out.
Point<float> picture_place(const velk::Map_Entity *entity, int h)
{
	// The picture is raised by h - t so its bottom sits on the tile's bottom. Say t is 16 at tile
	// (3, 5) with no offset: a 32-high picture stands at (48, 64).
	const float t = static_cast<float>(tav::sprock::tile_size);
	const Point<int> tile = entity->get_position();
	const Point<float> offset = entity->get_offset();
	return {t * (tile.x + offset.x), t * (tile.y + offset.y) - (h - t)};
}

tav::gfx::Image *current_image(const velk::Map_Entity *entity)
{
	tav::gfx::Sprite *sprite = entity->get_sprite();
	return sprite ? sprite->get_current_image() : nullptr;
}

} // namespace

// ---- Captain_Step ----

Captain_Step::Captain_Step(velk::Task *task) : velk::Step(task) {}

Captain_Step::~Captain_Step() = default;

bool Captain_Step::run()
{
	if (!done)
		return true;
	send_done_signal();
	return false;
}

void Captain_Step::done_signal(velk::Step *step)
{
	done = true;
	auto *question = dynamic_cast<Question_Step *>(step);
	// A signal that is not a question counts as -1 and is refused.
	const int choice = question ? question->get_choice() : -1;
	Ferrowyn_Globals::Instance *inst = story_instance();
	if (choice == 0) {
		say_then(text_setting_sail, weigh_anchor);
	}
	else if (choice == 1 && inst != nullptr && inst->boatin) {
		say_then(text_turning_back, turn);
	}
	else {
		velk::globals->do_dialogue(speaker_tag(text_captain), velk::translate(text_refused), velk::DIALOGUE_SPEECH,
			velk::DIALOGUE_AUTO, nullptr);
	}
}

void weigh_anchor(void *)
{
	board(true);
}

void turn(void *)
{
	board(false);
}

// ---- Sail_Ship ----

Sail_Ship::Sail_Ship(std::string name) : velk::Map_Entity(std::move(name)) {}

Sail_Ship::Sail_Ship(tav::util::JSON::Node *node) : velk::Map_Entity(node) {}

Sail_Ship::~Sail_Ship() = default;

void Sail_Ship::draw(Point<float> camera)
{
	tav::gfx::Image *image = current_image(this);
	if (image == nullptr)
		return;
	const Point<float> place = picture_place(this, image->size.h);
	// For a 64 x 40 picture the centre is (32, 32). It is drawn at place plus centre, so the ship
	// turns about that pixel of the map.
	const Point<float> centre = {image->size.w / 2.0f, image->size.h * 4.0f / 5.0f};
	image->draw_rotated(centre, camera + place + centre, get_ship_angle(), 0);
}

std::string Sail_Ship::save()
{
	// The type is written first; create_story_entity reads it back.
	return "\"type\": \"sailship\"," + velk::Map_Entity::save();
}

Point<float> ship_rotation_centre(const velk::Map_Entity *ship)
{
	const int t = tav::sprock::tile_size;
	const Point<int> tile = ship->get_position();
	tav::gfx::Image *image = current_image(ship);
	const int w = image ? image->size.w : 0;
	const int h = image ? image->size.h : t;
	// Whole-pixel math: with t 16, tile (10, 4) and a 64 x 48 picture, x is 160 + 32 = 192 and y
	// is 64 - 32 + 38 = 70 (48 * 4 / 5 rounds down to 38).
	return {static_cast<float>(t * tile.x + w / 2), static_cast<float>(t * tile.y + (t - h) + h * 4 / 5)};
}

// ---- Deck_Pivot ----

void Deck_Pivot::draw_on_deck(tav::gfx::Image *image, Point<float> camera, Point<float> place) const
{
	// pivot - place gives the pivot in the picture's own pixels. Drawn at camera + pivot, so an
	// unturned picture still lands at place.
	if (use_pivot)
		image->draw_rotated(pivot - place, camera + pivot, get_ship_angle(), 0);
	else
		image->draw(camera + place, 0);
}

// ---- Sailor ----

Sailor::Sailor(std::string name) : velk::Map_Entity(std::move(name)) {}

Sailor::Sailor(tav::util::JSON::Node *node) : velk::Map_Entity(node) {}

Sailor::~Sailor() = default;

void Sailor::draw(Point<float> camera)
{
	// Unlike Sail_Ship and Sailor_NPC, a sailor marked invisible is not drawn.
	if (!is_visible())
		return;
	tav::gfx::Image *image = current_image(this);
	if (image == nullptr)
		return;
	const Point<float> place = picture_place(this, image->size.h);
	draw_on_deck(image, camera, place);
	// The status mark is drawn at the unturned place.
	draw_status(camera + place);
}

std::string Sailor::save()
{
	return "\"type\": \"sailor\"," + velk::Map_Entity::save();
}

// ---- Sailor_NPC ----

Sailor_NPC::Sailor_NPC(std::string name, std::string tag, std::string sprite_name, std::string dialogue_name)
	: velk::NPC(std::move(name), std::move(tag), std::move(sprite_name), std::move(dialogue_name))
{
}

Sailor_NPC::Sailor_NPC(tav::util::JSON::Node *node) : velk::NPC(node) {}

Sailor_NPC::~Sailor_NPC() = default;

void Sailor_NPC::draw(Point<float> camera)
{
	tav::gfx::Image *image = current_image(this);
	if (image == nullptr)
		return;
	draw_on_deck(image, camera, picture_place(this, image->size.h));
}

std::string Sailor_NPC::save()
{
	return "\"type\": \"sailor_npc\"," + velk::NPC::save();
}
