// The common base of every fighter: stats, the decoration point and the floating damage number.
#include "velk/battle_entity.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "sprock/font.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/battle_game.h"
#include "velk/general.h"
#include "velk/generic_callback_step.h"
#include "velk/globals.h"
#include "velk/special_number_step.h"
#include "velk/stats.h"
#include "velk/system.h"
#include "velk/task.h"

namespace velk {

namespace {

// Indices into tav::sprock::palette: the first three colour the floating number by kind and sign,
// and the last is its shadow.
constexpr int palette_poison = 29;
constexpr int palette_healing = 13;
constexpr int palette_damage = 20;
constexpr int palette_number_shadow = 27;

// Narrows a 64-bit result to int, stopping at INT_MIN or INT_MAX instead of wrapping; 3000000000
// becomes 2147483647.
int clamp_to_int(std::int64_t value)
{
	return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

} // namespace

// Poison wins over the sign. Otherwise a negative amount, which take_damage treats as healing,
// picks the healing colour, and zero or more picks the damage colour: (-10, DAMAGE_HIT) gives
// palette_healing.
int damage_number_palette_entry(int amount, int kind)
{
	if (kind == Battle_Entity::DAMAGE_POISON) {
		return palette_poison;
	}
	return amount < 0 ? palette_healing : palette_damage;
}

Battle_Entity::Battle_Entity(Type type, std::string name)
	: type(type), name(std::move(name)), serial(next_serial())
{
}

Battle_Entity::~Battle_Entity() = default;

void *Battle_Entity::get_ticket() const
{
	// The serial travels as a pointer-sized number, not an address, so the result can be compared
	// but never dereferenced.
	return reinterpret_cast<void *>(static_cast<std::uintptr_t>(serial));
}

bool Battle_Entity::start()
{
	return true;
}

void Battle_Entity::handle_event(WULX_Event *) {}
void Battle_Entity::draw_back() {}
void Battle_Entity::draw() {}
void Battle_Entity::draw_fore() {}
void Battle_Entity::run() {}
void Battle_Entity::lost_device() {}
void Battle_Entity::found_device() {}
void Battle_Entity::resize(tav::util::Size<int>) {}

bool Battle_Entity::take_turn()
{
	return true;
}

bool Battle_Entity::is_dead()
{
	// A fighter with no stats never counts as dead.
	return stats && stats->hp <= 0;
}

float Battle_Entity::get_poison_odds()
{
	return 0.0f;
}

Base_Stats *Battle_Entity::get_stats()
{
	// Each call copies the entity's name into its stats before handing them out.
	if (stats) {
		stats->set_name(name);
	}
	return stats;
}

Battle_Game *Battle_Entity::get_battle() const
{
	if (battle) {
		return battle;
	}
	return globals ? globals->battle_game : nullptr;
}

// Enemies get the point right of their sprite's right edge (side 0); everyone else gets it width
// plus extra.x left of the sprite's left edge (side 1). For anchor (200,50), bounds top-left
// (-8,-16), width 20 and extra (12,0): x = -32+200-8 = 160, y = 50-16 = 34.
tav::util::Point<int> Battle_Entity::get_decoration_offset(int width, tav::util::Point<int> extra, int *side)
{
	tav::util::Point<int> topleft{0, 0};
	tav::util::Point<int> bottomright{0, 0};
	if (sprite) {
		sprite->get_bounds(topleft, bottomright);
	}
	tav::util::Point<float> anchor = get_anchor();
	if (type == ENEMY) {
		if (side) {
			*side = 0;
		}
		tav::util::Point<int> at{static_cast<int>(anchor.x), static_cast<int>(anchor.y)};
		return {at.x + bottomright.x + extra.x, at.y + topleft.y + extra.y};
	}
	if (side) {
		*side = 1;
	}
	float x = -static_cast<float>(width + extra.x) + anchor.x + static_cast<float>(topleft.x);
	float y = static_cast<float>(extra.y) + anchor.y + static_cast<float>(topleft.y);
	return {static_cast<int>(x), static_cast<int>(y)};
}

void Battle_Entity::take_damage(int amount, int kind, int number_offset)
{
	if (!stats) {
		return;
	}
	// The subtraction runs in 64 bits so a large negative amount (healing) cannot overflow, and hp
	// floors at 0: hp 5 hit for 8 becomes 0, and healed by -3 it becomes 8.
	stats->hp = clamp_to_int(std::max<std::int64_t>(static_cast<std::int64_t>(stats->hp) - amount, 0));

	// The number shows without a sign; the colour tells healing from damage.
	std::string text = std::to_string(std::llabs(static_cast<long long>(amount)));
	int width = tav::sprock::font ? tav::sprock::font->get_text_width(text) : 0;
	int tile = tav::sprock::tile_size;
	// The number sits three quarters of a tile beyond the sprite: a 16-pixel tile gives 12.
	tav::util::Point<int> at = get_decoration_offset(width, {tile * 3 / 4, 0}, nullptr);
	at.y += number_offset;

	Battle_Game *holder = get_battle();
	if (!holder) {
		// No battle to float the number in (a fighter tested or used alone): hp is all.
		return;
	}
	SDL_Color colour = tav::sprock::palette[damage_number_palette_entry(amount, kind)];
	SDL_Color shadow = tav::sprock::palette[palette_number_shadow];

	// One task with two steps: the floating number, then a callback step registered as its monitor
	// that calls battle_hit_callback. That undoes the inc_waiting_for_hit below, and take_turns
	// starts no new turn while the count is above zero.
	auto *system = new System(holder);
	auto *task = new Task(system);
	auto *number = new Special_Number_Step(colour, shadow, text, at, Special_Number_Step::MOVEMENT_JITTER, task,
		false);
	auto *callback = new Generic_Callback_Step(battle_hit_callback, holder, task);
	number->add_monitor(callback);
	task->get_steps().push_back(number);
	task->get_steps().push_back(callback);
	system->get_tasks().push_back(task);
	holder->get_systems().push_back(system);

	holder->inc_waiting_for_hit(1);
}

} // namespace velk
