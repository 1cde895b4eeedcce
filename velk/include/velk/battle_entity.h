// The common base of every fighter in a battle: a name, stats, a sprite and the turn interface.
#pragma once

#include <cstdint>
#include <string>

#include "sprock/geometry.h"

class WULX_Event;

namespace tav::gfx {
class Sprite;
}

namespace velk {

class Base_Stats;
class Battle_Game;

class Battle_Entity {
public:
	enum Type {
		PLAYER = 0,
		ENEMY = 1,
	};

	// What take_damage is told about an amount.
	enum Damage_Kind {
		DAMAGE_HIT = 0,
		DAMAGE_POISON = 1,
	};

	Battle_Entity(Type type, std::string name);
	virtual ~Battle_Entity();
	Battle_Entity(const Battle_Entity &) = delete;
	Battle_Entity &operator=(const Battle_Entity &) = delete;

	// Once, when the fighter joins the battle.
	virtual bool start();
	// Events while it is this fighter's turn.
	virtual void handle_event(WULX_Event *event);
	// The three layers the game's battle drawing calls.
	virtual void draw_back();
	virtual void draw();
	virtual void draw_fore();
	// Once per tick, for every fighter.
	virtual void run();
	virtual void lost_device();
	virtual void found_device();
	virtual void resize(tav::util::Size<int> new_size);
	// Polled once per tick during the fighter's turn; true when the turn is complete.
	virtual bool take_turn();
	// Whether the battle may take the fighter out: hp 0 or less.
	virtual bool is_dead();
	// Applies the amount to hp (not below 0; a negative amount heals) and floats it over the
	// fighter, counted as a hit effect of the battle until the number has gone.
	virtual void take_damage(int amount, int kind, int number_offset);
	// The chance (0 to 1) that this fighter's hits poison.
	virtual float get_poison_odds();

	Type get_type() const { return type; }
	std::string get_name() const { return name; }
	tav::gfx::Sprite *get_sprite() const { return sprite; }
	bool is_defending() const { return defending; }
	tav::util::Point<int> get_spell_effect_offset() const { return spell_effect_offset; }
	// The stats, named after this fighter first.
	Base_Stats *get_stats();
	// Where floating numbers and similar texts of that width go beside the fighter: to the right
	// of an enemy (side 0), ending to the left of a party member (side 1). side may be null.
	tav::util::Point<int> get_decoration_offset(int width, tav::util::Point<int> extra, int *side);

	// The battle that holds the fighter: the one it was added to, else the battle in the
	// globals' slot, else null.
	Battle_Game *get_battle() const;
	void set_battle(Battle_Game *value) { battle = value; }

	// The data for a callback that may come after the fighter has gone (an effect's end, a screen's
	// answer): a number no other fighter of this run has, so a fighter made later at the same address
	// is never taken for this one.
	void *get_ticket() const;

protected:
	// Where the fighter is drawn, for the decoration point: the enemy's position or the party
	// member's column.
	virtual tav::util::Point<float> get_anchor() = 0;

	Type type;
	std::string name;
	Base_Stats *stats = nullptr;
	tav::gfx::Sprite *sprite = nullptr;
	bool defending = false;
	tav::util::Point<int> spell_effect_offset;

private:
	Battle_Game *battle = nullptr;
	std::uint64_t serial;
};

// The colours of a floating number: palette entries for poison, healing and damage.
int damage_number_palette_entry(int amount, int kind);

} // namespace velk
