// The effect step a spell or vampire ability plays on one target.
#include "battle/spell_effects.h"

#include "battle/effects/fire_effect.h"
#include "battle/effects/healing_effects.h"
#include "battle/effects/ice_effect.h"
#include "battle/effects/lightning_effect.h"
#include "battle/effects/vbolt_effect.h"
#include "battle/effects/vfire_effect.h"
#include "battle/effects/vice_effect.h"
#include "battle/spells.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/battle_entity.h"

namespace {

// The target's frame bounds and decoration point, which every effect is placed from.
spells::Effect_Place place_of(velk::Battle_Entity *target)
{
	tav::util::Point<int> tl, br;
	if (tav::gfx::Sprite *sprite = target->get_sprite())
		sprite->get_bounds(tl, br);
	// Only the top-left corner is shifted by the spell-effect offset; the bottom-right bound stays
	// where the sprite put it.
	tl.x += target->get_spell_effect_offset().x;
	tl.y += target->get_spell_effect_offset().y;
	return spells::effect_place(
		tl, br,
		[target](int extra_x) { return target->get_decoration_offset(0, {extra_x, 0}, nullptr); },
		tav::sprock::tile_size);
}

} // namespace

velk::Step *make_spell_effect(const std::string &name, velk::Battle_Entity *target, velk::Task *task)
{
	// The place is worked out once from the target's current frame, before the name is checked, so
	// every effect below shares it.
	const spells::Effect_Place place = place_of(target);
	const tav::util::Point<int> ground = spells::effect_ground(place);
	const tav::util::Rectangle<int> area = spells::healing_area(place);
	if (name == "Fire")
		return new Fire_Step(ground, task);
	if (name == "Bolt" || name == "vBolt") {
		const tav::util::Point<int> from = spells::bolt_origin(place);
		const SDL_Color *palette = tav::sprock::palette;
		// A bolt on a party member comes from the upper left, towards the enemies' side.
		const bool on_party = target->get_type() == velk::Battle_Entity::PLAYER;
		// The two bolts take the same path and size and differ only in their step type and palette
		// colours.
		if (name == "vBolt")
			return new vBolt_Step(tav::util::Point<float>(from), tav::util::Point<float>(ground), 16, on_party,
				palette[27], palette[28], palette[29], tav::sprock::white, task);
		return new Bolt_Step(tav::util::Point<float>(from), tav::util::Point<float>(ground), 16, on_party, palette[17],
			palette[18], palette[19], tav::sprock::white, task);
	}
	if (name == "Ice")
		return new Ice_Step(task);
	if (name == "vIce")
		return new vIce_Step(tav::util::Point<float>(spells::ice_spike_point(place)), task);
	if (name == "vFire")
		return new vFire_Step(task);
	// heal_pulse_ms is non-zero only for the three healing spells, so this both picks them out and
	// gives their pulse.
	if (const int pulse = spells::heal_pulse_ms(name))
		return new Heal_Step(area.pos(), area.size(), pulse, task);
	// Cure is checked separately because heal_pulse_ms gives it 0.
	if (name == "Cure")
		return new Cure_Step(area.pos(), area.size(), task);
	// start_effect then queues only the callback for this target.
	return nullptr;
}
