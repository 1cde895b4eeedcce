// The enemy base: placement, the floating heal number and the kinds' numbers from the table.
#include "battle/enemy.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "battle/battle_game.h"
#include "sprock/font.h"
#include "sprock/image.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/battle_game.h"
#include "velk/globals.h"
#include "velk/spells.h"
#include "velk/stats.h"

namespace {

// The height of the field the battle is laid out on.
constexpr int layout_height = 81;
// Palette entries of a heal number and its shadow.
constexpr int palette_heal = 13;
constexpr int palette_shadow = 27;

} // namespace

int battle_vertical_offset(int screen_h)
{
	// With layout_height 81, a 120-pixel screen gives (120 - 81) / 2 = 19. An 80-pixel screen
	// gives -1 / 2, which truncates to 0. Screens of 79 or less skip the division and also get 0,
	// so the offset never goes negative.
	return screen_h > layout_height - 2 ? (screen_h - layout_height) / 2 : 0;
}

int stacked_number_offset(int k, int font_height)
{
	// For k = 2 and an 8-pixel font this is -16: each further hit's number sits one line higher.
	return -(font_height * k);
}

Ferrowyn_Battle_Enemy::Ferrowyn_Battle_Enemy(std::string name) : Battle_Enemy(std::move(name)) {}

void Ferrowyn_Battle_Enemy::set_position(tav::util::Point<int> p)
{
	// The offset is stored so resize and get_layout_position can take it back out.
	vertical_offset = battle_vertical_offset(tav::sprock::screen_size.h);
	position = {static_cast<float>(p.x), static_cast<float>(p.y + vertical_offset)};
}

void Ferrowyn_Battle_Enemy::resize(tav::util::Size<int> new_size)
{
	int offset = battle_vertical_offset(new_size.h);
	// The old offset is removed before vertical_offset is overwritten. Both coordinates are
	// truncated to whole pixels before the new offset is added.
	position = {static_cast<float>(static_cast<int>(position.x)),
		static_cast<float>(static_cast<int>(position.y - static_cast<float>(vertical_offset)) + offset)};
	vertical_offset = offset;
}

tav::util::Point<int> Ferrowyn_Battle_Enemy::get_layout_position() const
{
	return {static_cast<int>(position.x), static_cast<int>(position.y) - vertical_offset};
}

void Ferrowyn_Battle_Enemy::heal(int amount, bool capped)
{
	// Without stats, nothing is shown and nothing is healed.
	if (!stats) {
		return;
	}
	std::string text = std::to_string(amount);
	velk::Battle_Game *battle = get_battle();
	if (battle) {
		show_floating_text(battle, this, text, tav::sprock::palette[palette_heal], tav::sprock::palette[palette_shadow],
			true);
		battle->inc_waiting_for_hit(1);
	}
	// The sum is done in 64 bits so hp + amount cannot overflow int, then clamped into int range.
	// For example, hp 90 with max_hp 100 and amount 30 capped gives 100. An hp already above
	// max_hp is lowered by the cap.
	std::int64_t hp = static_cast<std::int64_t>(stats->hp) + amount;
	if (capped) {
		hp = std::min<std::int64_t>(hp, stats->fixed.max_hp);
	}
	stats->hp = static_cast<int>(std::clamp<std::int64_t>(hp, INT_MIN, INT_MAX));
}

std::vector<velk::Step *> Ferrowyn_Battle_Enemy::cast_spell(const std::string &spell,
	std::vector<velk::Battle_Entity *> targets, void (*callback)(void *))
{
	velk::Spell_Interface *spells = velk::globals ? velk::globals->spell_interface.get() : nullptr;
	if (!spells) {
		// Each target's callback fires immediately with the ticket, so empty targets fire none and
		// no steps are returned.
		tav::util::errormsg("%s casts %s with no spell rules to show it\n", name.c_str(), spell.c_str());
		for (size_t i = 0; i < targets.size(); i++) {
			callback(get_ticket());
		}
		return {};
	}
	spells->play_sound(spell);
	return spells->start_effect(spell, std::move(targets), callback, get_ticket());
}

void Ferrowyn_Battle_Enemy::apply_kind(Enemy_Kind kind)
{
	const Enemy_Stats &row = enemy_stats(kind);
	// Any previous stats and sprite are freed, so applying a kind again replaces them instead of
	// leaking.
	delete stats;
	stats = new velk::Base_Stats();
	stats->fixed.max_hp = row.max_hp;
	stats->fixed.attack = row.attack;
	stats->fixed.defense = row.defense;
	stats->fixed.weakness = row.weakness;
	stats->fixed.strength = row.strength;
	// Luck is stored in extra slot 0 of the fixed stats.
	stats->fixed.set_extra(0, row.luck);
	stats->hp = row.max_hp;
	delete sprite;
	// Cleared first so that, if the new Sprite throws, sprite does not point at the deleted one.
	sprite = nullptr;
	sprite = new tav::gfx::Sprite(std::string(row.sprite));
	experience = row.experience;
	gold = row.gold;
}

void Ferrowyn_Battle_Enemy::animate(const std::string &animation, void (*callback)(void *), void *data)
{
	if (sprite) {
		sprite->set_animation(animation, callback, data);
	}
}

void Ferrowyn_Battle_Enemy::announce(int text)
{
	if (velk::Battle_Game *battle = get_battle()) {
		battle->set_indicator(velk::translate(text), true);
	}
}

int Ferrowyn_Battle_Enemy::strike(velk::Battle_Entity *target, float multiplier)
{
	velk::Battle_Game *battle = get_battle();
	return battle && target ? battle->hit(this, target, multiplier, 0, 0) : 0;
}

bool Ferrowyn_Battle_Enemy::turn_plain_attack(bool &in_turn)
{
	bool done = turn_attack();
	if (done) {
		in_turn = false;
	}
	return done;
}

void Ferrowyn_Battle_Enemy::draw_part(tav::gfx::Sprite *part)
{
	if (!part || !sprite) {
		return;
	}
	// Makes the part show the same animation frame as the enemy's sprite.
	part->sync_with(sprite, true);
	float f = 1.0f;
	// Living enemies draw at full strength. A fallen one fades by elapsed time over die_time: 250
	// ms into a 500 ms die_time gives 0.5. A die_time of 0 makes it vanish at once.
	if (stats && stats->hp <= 0) {
		f = die_time > 0 ? 1.0f - static_cast<float>(velk::Globals::get_ticks() - dead_time) / static_cast<float>(die_time)
						 : 0.0f;
		f = std::clamp(f, 0.0f, 1.0f);
	}
	if (tav::gfx::Image *image = part->get_current_image()) {
		SDL_Color white = tav::sprock::white;
		// Every channel, alpha included, is scaled and truncated, so the part dims and turns
		// transparent together.
		auto scale = [f](Uint8 v) { return static_cast<Uint8>(static_cast<float>(v) * f); };
		image->draw_tinted({scale(white.r), scale(white.g), scale(white.b), scale(white.a)}, position);
	}
}

velk::Ticks now()
{
	return velk::Globals::get_ticks();
}

bool standing(velk::Battle_Entity *entity)
{
	// A null entity or one without stats counts as not standing.
	velk::Base_Stats *stats = entity ? entity->get_stats() : nullptr;
	return stats && stats->hp > 0;
}

tav::util::Size<int> current_size(const velk::Battle_Entity *entity)
{
	tav::gfx::Sprite *sprite = entity ? entity->get_sprite() : nullptr;
	tav::gfx::Image *image = sprite ? sprite->get_current_image() : nullptr;
	return image ? image->size : tav::util::Size<int>{0, 0};
}

std::string enemy_kind_name(Enemy_Kind kind)
{
	return velk::translate(enemy_stats(kind).name_id);
}
