// Treasure chests.
#include "velk/chest.h"

#include <algorithm>

#include "sprock/error.h"
#include "sprock/mml.h"
#include "sprock/sprite.h"
#include "sprock/util.h"
#include "velk/instance.h"
#include "velk/output.h"
#include "velk/save.h"
#include "velk/text_format.h"

namespace velk {

using tav::util::JSON;

namespace {

// The object the game's table makes of a stored chest's contents; nothing for numbers that name
// no object.
Object stored_contents(int type, int id, int quantity)
{
	// OBJECT_NONE is the plain empty chest and is not logged; every other bad set of numbers is.
	if (type == OBJECT_NONE) {
		return Object();
	}
	// Rejects unknown types, negative ids and quantities outside 0 to Inventory::max_quantity.
	if (!is_object_type(type) || id < 0 || quantity < 0 || quantity > Inventory::max_quantity) {
		tav::util::errormsg(
		    "Chest contents (type %d, id %d, quantity %d) are not an object; the chest is empty.\n", type, id,
		    quantity);
		return Object();
	}
	// With an object interface the game builds the whole object; without one only type, id and
	// quantity are filled in and the rest keeps Object's defaults.
	if (globals && globals->object_interface) {
		return globals->object_interface->make_object(static_cast<Object_Type>(type), id, quantity);
	}
	Object object;
	object.type = static_cast<Object_Type>(type);
	object.id = id;
	object.quantity = quantity;
	return object;
}

} // namespace

tav::gfx::Sprite *new_named_sprite(const std::string &name)
{
	// An empty name gives a chest with no sprite rather than an error.
	if (name.empty()) {
		return nullptr;
	}
	// Names that fail is_safe_data_path throw LoadError before they are joined into a path; the
	// message shows the name through sanitise_save_string.
	if (!is_safe_data_path(name)) {
		throw tav::util::LoadError("Sprite name \"" + sanitise_save_string(name) + "\" is not a data name");
	}
	std::string folder = "gfx/sprites/" + name;
	// Loads gfx/sprites/<name>/sprite.json, with the sprite's images taken from the same folder.
	return get_sprite_io().load({folder + "/sprite.json", folder, ""});
}

Chest::Chest(std::string name, std::string sprite_name, Object contents, int milestone,
             Dialogue_Position position)
    : Map_Entity(std::move(name)), contents(std::move(contents)), milestone(milestone),
      dialogue_position(position)
{
	set_sprite(new_named_sprite(sprite_name));
}

Chest::Chest(std::string name, std::string sprite_name, int gold, int milestone, Dialogue_Position position)
    : Map_Entity(std::move(name)), gold_amount(gold), milestone(milestone), dialogue_position(position)
{
	set_sprite(new_named_sprite(sprite_name));
}

// Reads back the fields that save writes; keys it does not know are left to Map_Entity.
Chest::Chest(JSON::Node *node) : Map_Entity(node)
{
	int type = 0;
	int id = 0;
	int quantity = 0;
	if (node) {
		for (JSON::Node *child : node->children) {
			const std::string &key = child->key;
			// child->key holds the key with its JSON quotes, so each comparison includes them.
			if (key == "\"chest_open\"") {
				open = json_to_bool(child);
			} else if (key == "\"chest_type\"") {
				type = json_to_integer(child);
			} else if (key == "\"chest_object_id\"") {
				id = json_to_integer(child);
			} else if (key == "\"chest_quantity\"") {
				quantity = json_to_integer(child);
			} else if (key == "\"chest_gold\"") {
				gold_amount = json_to_integer(child);
			} else if (key == "\"chest_milestone\"") {
				milestone = json_to_integer(child);
			} else if (key == "\"chest_dialogue_position\"") {
				int position = json_to_integer(child);
				// A stored position outside DIALOGUE_AUTO..DIALOGUE_BOTTOM falls back to
				// DIALOGUE_AUTO.
				dialogue_position = position >= DIALOGUE_AUTO && position <= DIALOGUE_BOTTOM
				                        ? static_cast<Dialogue_Position>(position)
				                        : DIALOGUE_AUTO;
			}
		}
	}
	// A positive gold amount makes a gold chest, and the stored object fields are then ignored.
	if (gold_amount <= 0) {
		contents = stored_contents(type, id, quantity);
	}
	// A chest saved as open shows its open animation straight after loading.
	if (open && get_sprite()) {
		get_sprite()->set_animation("open");
	}
}

std::string Chest::found_message() const
{
	if (gold_amount > 0) {
		return format_translation(1001, {gold_amount});
	}
	std::string name = translate_english(contents.name);
	// A quantity of 0 or 1 uses message 1005, which takes only the name.
	if (contents.quantity <= 1) {
		return format_translation(1005, {name});
	}
	// Message 1004 takes its arguments in a language's own order: for 3 potions Spanish passes
	// {name, 3}, the rest {3, name}.
	if (globals && globals->language == "Spanish") {
		return format_translation(1004, {name, contents.quantity});
	}
	return format_translation(1004, {contents.quantity, name});
}

void Chest::activate(Map_Entity *)
{
	Globals::Instance *saved = current_instance();
	// An open chest, or no game in progress, makes activation do nothing.
	if (open || !saved) {
		return;
	}
	if (gold_amount <= 0) {
		// add returns how many it took; if that falls short of the whole quantity, message 1003 is
		// shown and the chest stays closed, so it can be tried again.
		if (saved->inventory.add(contents) != contents.quantity) {
			globals->do_dialogue("", translate(1003), DIALOGUE_MESSAGE, dialogue_position, nullptr);
			return;
		}
	} else {
		saved->add_gold(gold_amount);
	}
	// A negative milestone means the chest sets none.
	if (milestone >= 0) {
		saved->set_milestone_complete(milestone, true);
	}
	play_sound(globals->chest_sound.get());
	open = true;
	if (get_sprite()) {
		get_sprite()->set_animation("open");
	}
	globals->do_dialogue("", found_message(), DIALOGUE_MESSAGE, dialogue_position, nullptr);
	// Give_Object_Step's temporary chest clears counts_as_chest, so only real chests raise
	// chests_opened.
	if (counts_as_chest) {
		saved->chests_opened++;
	}
}

std::string Chest::save()
{
	// Every field ends in a comma because Map_Entity::save's fields follow in the same object.
	std::string text = "\"type\": \"chest\",";
	text += "\"chest_open\": " + bool_to_string(open) + ",";
	text += tav::util::string_printf("\"chest_type\": %d,", static_cast<int>(contents.type));
	text += tav::util::string_printf("\"chest_object_id\": %d,", contents.id);
	text += tav::util::string_printf("\"chest_quantity\": %d,", contents.quantity);
	text += tav::util::string_printf("\"chest_gold\": %d,", gold_amount);
	text += tav::util::string_printf("\"chest_milestone\": %d,", milestone);
	text += tav::util::string_printf("\"chest_dialogue_position\": %d,", static_cast<int>(dialogue_position));
	return text + Map_Entity::save();
}

} // namespace velk
