// Enemy kinds that fight tooth and claw: the Werewolf, which may bite instead of striking.
#pragma once

#include <memory>

#include "battle/enemy.h"

namespace tav::audio {
class MML;
}

// What every live Werewolf shares.
struct Werewolf_Shared {
	std::unique_ptr<tav::audio::MML> bite_sound;
};

class Enemy_Werewolf : public Ferrowyn_Battle_Enemy {
public:
	Enemy_Werewolf();
	~Enemy_Werewolf() override;
	bool start() override;
	// Two times in three a plain attack; else a bite (hit x1.25) at the end of "bite".
	bool take_turn() override;

	static void static_start();
	static const Kind_Resources<Werewolf_Shared> &shared_resources() { return shared; }

private:
	bool in_turn = false;
	bool plain_attack = false;
	static Kind_Resources<Werewolf_Shared> shared;
	Kind_Share<Werewolf_Shared> share{shared};
};
