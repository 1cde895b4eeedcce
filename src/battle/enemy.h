// The base every enemy kind shares: placement on the battle layout, kind-wide resources, stacked
// damage numbers and the floating heal number.
//
// An encounter constructs a kind, calls start(), then set_position() in battle-layout pixels (the
// 144 x 81 field), and adds it to the battle. On a taller screen the layout is moved down by the
// vertical offset so it stays centred.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "battle/enemy_stats.h"
#include "sprock/geometry.h"
#include "velk/battle_enemy.h"
#include "velk/clock.h"

namespace tav::gfx {
class Sprite;
}
namespace velk {
class Battle_Entity;
class Battle_Player;
class Step;
} // namespace velk

// The pixels the 81-pixel-high battle layout moves down on a screen screen_h pixels high.
int battle_vertical_offset(int screen_h);

// The floating-number offset of an enemy's k-th hit on one member in one turn (k from 0): the
// numbers stack upwards by the font's height.
int stacked_number_offset(int k, int font_height);

// The engine's clock now, in ms: what the kinds time their animations and moves by.
velk::Ticks now();
// Whether the fighter is there and has hit points left.
bool standing(velk::Battle_Entity *entity);
// The size of the fighter's current frame; 0 x 0 without one.
tav::util::Size<int> current_size(const velk::Battle_Entity *entity);

// The kind's name in the current language.
std::string enemy_kind_name(Enemy_Kind kind);

class Ferrowyn_Battle_Enemy : public velk::Battle_Enemy {
public:
	// name: already translated.
	explicit Ferrowyn_Battle_Enemy(std::string name);

	// p in battle-layout pixels; the enemy stands there moved down by the vertical offset.
	void set_position(tav::util::Point<int> p) override;
	// The screen height changed: the enemy keeps its place on the layout (x in whole pixels).
	void resize(tav::util::Size<int> new_size) override;

	int get_vertical_offset() const { return vertical_offset; }
	// Where the enemy stands on the battle layout (its position without the vertical offset).
	tav::util::Point<int> get_layout_position() const;

	// Shows amount rising in green beside the enemy, makes the battle wait for the number, and
	// adds it to hp, at most up to max_hp when capped.
	void heal(int amount, bool capped);

	// Casts a spell of the party's at targets through the game's spell rules: its sound, then one
	// effect per target, each calling callback(get_ticket()) when it ends; the effect steps started.
	// Without spell rules no effect can run, so every callback comes at once and the turn goes on.
	std::vector<velk::Step *> cast_spell(const std::string &spell, std::vector<velk::Battle_Entity *> targets,
		void (*callback)(void *));

protected:
	// Fills the stats, sprite and rewards of a kind from its row of the enemy table.
	void apply_kind(Enemy_Kind kind);
	// Plays the sprite's animation, when the enemy has a sprite (callback as the sprite's).
	void animate(const std::string &animation, void (*callback)(void *) = nullptr, void *data = nullptr);
	// Names the move the enemy makes over the battle: text in the current language.
	void announce(int text);
	// Hits target with the multiplier when both it and the battle are there; the damage dealt.
	int strike(velk::Battle_Entity *target, float multiplier);
	// One tick of a plain attack taking the whole turn: true, with in_turn cleared, once it is over.
	bool turn_plain_attack(bool &in_turn);
	// A second sprite drawn as part of the enemy (legs, an upper half): it follows the enemy's own
	// animation and fades out with it over the die time once it has fallen.
	void draw_part(tav::gfx::Sprite *part);

	int vertical_offset = 0;
};

// Resources all live enemies of one kind share: the first live instance loads them, the last
// one frees them. Each kind keeps one of these as a class member.
template <typename Shared>
class Kind_Resources {
public:
	// The first caller loads them with make(); every caller counts as one live instance.
	template <typename Make>
	Shared &acquire(Make make)
	{
		if (count == 0) {
			shared = make();
		}
		count++;
		return *shared;
	}
	// One live instance is gone; the last frees the resources.
	void release()
	{
		if (count > 0 && --count == 0) {
			shared.reset();
		}
	}
	// The program's start: no instance lives and nothing is loaded.
	void reset()
	{
		count = 0;
		shared.reset();
	}
	int live() const { return count; }
	Shared *get() const { return shared.get(); }

private:
	int count = 0;
	std::unique_ptr<Shared> shared;
};

// One live enemy's count in its kind's resources: taken at most once, given back when the enemy
// goes. Every enemy of a kind holds one, made over the kind's Kind_Resources.
template <typename Shared>
class Kind_Share {
public:
	explicit Kind_Share(Kind_Resources<Shared> &resources) : resources(resources) {}
	~Kind_Share()
	{
		if (held) {
			resources.release();
		}
	}
	Kind_Share(const Kind_Share &) = delete;
	Kind_Share &operator=(const Kind_Share &) = delete;

	// Counts the enemy as live, the first of its kind loading the resources with make().
	template <typename Make>
	void take(Make make)
	{
		if (!held) {
			resources.acquire(make);
			held = true;
		}
	}

private:
	Kind_Resources<Shared> &resources;
	bool held = false;
};
