// The battle of one encounter.
#include "battle/encounters_battle.h"

#include <memory>

#include "battle/enemy.h"
#include "battle/enemy_factory.h"
#include "sprock/image.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/inventory.h"
#include "velk/stats.h"

// The background is copied into a std::string for the base constructor; frame_delay 0 keeps the
// background still.
Encounter_Battle::Encounter_Battle(Encounter encounter) :
	Ferrowyn_Battle_Game(std::string(encounter_info(encounter).background), encounter_info(encounter).frame_delay),
	encounter(encounter)
{
	// The boss flag is copied from the table into the base's member.
	boss_battle = encounter_info(encounter).boss;
}

bool Encounter_Battle::start()
{
	if (!Ferrowyn_Battle_Game::start()) {
		return false;
	}
	const Encounter_Info &info = encounter_info(encounter);
	// Enemies stay owned here until released to the battle; any not named in list_order is
	// destroyed when start returns.
	std::vector<std::unique_ptr<Ferrowyn_Battle_Enemy>> created;
	std::vector<Enemy_Frame> frames;
	for (Enemy_Kind kind : info.enemies) {
		std::unique_ptr<Ferrowyn_Battle_Enemy> enemy(make_enemy(kind));
		// A kind make_enemy cannot make is skipped, so the later enemies move up one index in
		// frames, positions and list_order.
		if (!enemy) {
			continue;
		}
		enemy->start();
		Enemy_Frame frame;
		// An enemy without a sprite or image keeps the frame's default size and top-left.
		if (tav::gfx::Sprite *sprite = enemy->get_sprite()) {
			if (tav::gfx::Image *image = sprite->get_current_image()) {
				frame.size = image->size;
			}
			tav::util::Point<int> bottom_right;
			sprite->get_bounds(frame.opaque_top_left, bottom_right);
		}
		frames.push_back(frame);
		created.push_back(std::move(enemy));
	}
	std::vector<tav::util::Point<int>> positions = encounter_positions(encounter, frames, tav::sprock::tile_size);
	// Bounded by both lists, since a layout may return fewer points than enemies were created.
	for (size_t i = 0; i < created.size() && i < positions.size(); i++) {
		created[i]->set_position(positions[i]);
		add_gold(created[i]->get_gold());
		add_experience(created[i]->get_experience());
	}
	for (int index : info.list_order) {
		if (static_cast<size_t>(index) < created.size()) {
			// The battle takes ownership with release, and out-of-range indices are skipped.
			add_entity(created[static_cast<size_t>(index)].release());
		}
	}
	return true;
}

velk::Object Encounter_Battle::get_found_object()
{
	int poisoned = 0;
	for (velk::Battle_Entity *member : get_players()) {
		velk::Base_Stats *stats = member->get_stats();
		// Members whose status equals 1 are the count passed on as poisoned_members.
		if (stats && stats->status == 1) {
			poisoned++;
		}
	}
	// Any random draws happen before the globals check, so the generator advances even when no
	// object can be made.
	Found_Object found = encounter_found_object(encounter, poisoned);
	if (!velk::globals || !velk::globals->object_interface) {
		return velk::Object();
	}
	return velk::globals->object_interface->make_object(static_cast<velk::Object_Type>(found.type), found.id,
		found.quantity);
}

std::string_view encounter_name(const velk::Battle_Game &battle)
{
	const auto *encounter_battle = dynamic_cast<const Encounter_Battle *>(&battle);
	// dynamic_cast yields null for battles that are not Encounter_Battle, giving the empty view.
	return encounter_battle ? encounter_info(encounter_battle->get_encounter()).class_name : std::string_view();
}
