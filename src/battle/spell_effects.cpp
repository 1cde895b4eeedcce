// The effect step a spell or vampire ability plays on one target.
#include "battle/spell_effects.h"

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
	(void)task;
	const spells::Effect_Place place = place_of(target);
	(void)place;
	(void)name;
	return nullptr;
}
