// An enemy drawn from the always-present game's pass: only in the frames it hooks itself, before or
// after the screen fade as asked, and never once its step is gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/enemy.h"
#include "battle/enemy_drawing_hook_step.h"
#include "recording_globals.h"
#include "velk/omnipresent.h"

namespace {

// An enemy that writes down each drawing of its foreground, and a step that marks where the
// always-present game's other hooks are drawn.
class Drawn_Enemy : public Ferrowyn_Battle_Enemy {
public:
	explicit Drawn_Enemy(std::vector<std::string> &log) : Ferrowyn_Battle_Enemy("Drawn"), log(log) {}
	void draw_fore() override { log.push_back("enemy"); }

private:
	std::vector<std::string> &log;
};

class Marker_Step : public velk::Step {
public:
	Marker_Step(std::vector<std::string> &log, std::string name)
	    : velk::Step(nullptr), log(log), name(std::move(name))
	{
	}
	void draw_fore() override { log.push_back(name); }

private:
	std::vector<std::string> &log;
	std::string name;
};

TEST(Enemy_Drawing_Hook_Step, the_enemy_is_drawn_only_in_frames_it_hooks_on_its_side_of_the_fade)
{
	const struct {
		bool last;
		std::vector<std::string> order;
	} cases[] = {
	    {false, {"before the fade", "enemy", "after the fade"}},
	    {true, {"before the fade", "after the fade", "enemy"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.last);
		test::Globals_Scope g;
		velk::Omnipresent_Game omni;
		omni.set_hide_red_triangle(true);
		g->omnipresent_game = &omni;
		std::vector<std::string> log;
		Drawn_Enemy enemy(log);
		Marker_Step before(log, "before the fade");
		Marker_Step after(log, "after the fade");
		auto step = std::make_unique<Enemy_Drawing_Hook_Step>(&enemy, c.last);

		omni.hook_draw_fore(&before);
		omni.hook_draw_last(&after);
		step->hook();
		omni.draw_fore();
		EXPECT_EQ(log, c.order);

		// A frame without hook(): not drawn.
		log.clear();
		omni.draw_fore();
		EXPECT_TRUE(log.empty());

		// A step deleted after hooking is never called.
		step->hook();
		step.reset();
		omni.draw_fore();
		EXPECT_TRUE(log.empty());
		g->omnipresent_game = nullptr;
	}
}

} // namespace
