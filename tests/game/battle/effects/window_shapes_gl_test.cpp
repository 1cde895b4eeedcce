// The battle effects that place themselves by the window's pixels or by the battle picture, or draw through
// an image of the window's size or of a part of the picture, on a wide window and on a tall one (black bars
// above and below the picture there): read back, each lands inside the picture, where it belongs, and copies
// what lies under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "../party_window.h"
#include "battle/boss_encounters.h"
#include "battle/effects/fire_effect.h"
#include "battle/effects/vbolt_effect.h"
#include "battle/effects/vfire_effect.h"
#include "battle/effects/vice_effect.h"
#include "battle/encounters_battle.h"
#include "battle/enemy_casters.h"
#include "battle/enemy_monster.h"
#include "battle/enemy_plain.h"
#include "battle/spells.h"
#include "core/general.h"
#include "battle_view.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/mt19937ar.h"

namespace {

using test_support::Read_Frame;
using tav::util::Point;
using tav::util::Rectangle;
using test_support::RGBA;

struct Window_Shape {
	const char *name;
	int w, h;
};

// A frame cleared to a colour no effect draws shows what an effect drew.
constexpr SDL_Color unpainted_colour{255, 0, 255, 255};
constexpr RGBA unpainted{255, 0, 255, 255};

// Every battle picture is 144 x 81.
constexpr int picture_w = 144;
constexpr int picture_h = 81;

// Edges in picture pixels, inclusive, as a player would count them on the picture.
struct Edges {
	int left, top, right, bottom;
	bool operator==(const Edges &) const = default;
};
std::ostream &operator<<(std::ostream &out, const Edges &e)
{
	return out << "(" << e.left << ", " << e.top << ") to (" << e.right << ", " << e.bottom << ")";
}

// Where the battle picture shows in the window: its window pixels, and which picture pixel a window pixel
// shows.
struct Picture_In_Window {
	Rectangle<int> window;

	// Window pixels a picture pixel; the window may cut the picture's last column or row.
	float scale() const
	{
		return std::max(static_cast<float>(window.w) / picture_w, static_cast<float>(window.h) / picture_h);
	}
	Point<int> picture_pixel(float x, float y) const
	{
		return {static_cast<int>(std::floor((x + 0.5f - window.x) / scale())),
		        static_cast<int>(std::floor((y + 0.5f - window.y) / scale()))};
	}
	Edges edges(Rectangle<int> r) const
	{
		const Point<int> a = picture_pixel(r.x, r.y);
		const Point<int> b = picture_pixel(r.x + r.w - 1, r.y + r.h - 1);
		return {a.x, a.y, b.x, b.y};
	}
	// The picture point at the middle of a window pixel.
	Point<float> picture_point(float x, float y) const
	{
		return {(x + 0.5f - window.x) / scale(), (y + 0.5f - window.y) / scale()};
	}
	// The window point of a picture point.
	Point<float> window_point(Point<float> p) const
	{
		return {window.x + p.x * scale(), window.y + p.y * scale()};
	}
};

// What one drawing painted on a cleared frame.
struct Painting {
	Read_Frame frame;
	Edges edges{};   // picture pixels
	int outside = 0; // window pixels painted beside the picture
	int painted = 0;
	bool empty() const { return painted == 0; }
};

// Edges measured from a point of what they belong to.
Edges from_point(const Edges &e, Point<int> p)
{
	return {e.left - p.x, e.top - p.y, e.right - p.x, e.bottom - p.y};
}
Point<int> corner_of(const Edges &e)
{
	return {e.left, e.top};
}

// Each edge within one picture pixel: the tall window's scale is not whole, so a picture pixel there covers
// six or seven window pixels.
void expect_edges_near(const Edges &seen, const Edges &expected, const std::string &what)
{
	EXPECT_LE(std::abs(seen.left - expected.left), 1) << what << ": " << seen << ", expected " << expected;
	EXPECT_LE(std::abs(seen.top - expected.top), 1) << what << ": " << seen << ", expected " << expected;
	EXPECT_LE(std::abs(seen.right - expected.right), 1) << what << ": " << seen << ", expected " << expected;
	EXPECT_LE(std::abs(seen.bottom - expected.bottom), 1)
	    << what << ": " << seen << ", expected " << expected;
}

class Effect_Window_Shapes_GL;

struct Effect_Case {
	const char *name;
	std::function<Ferrowyn_Battle_Game *()> encounter;
	// Plays the effect to the moments to look at and checks what it draws there.
	std::function<void(Effect_Window_Shapes_GL &)> check;
};

class Effect_Window_Shapes_GL : public party_window::Party_Member_GL,
                                public ::testing::WithParamInterface<std::tuple<Effect_Case, Window_Shape>> {
public:
	Effect_Window_Shapes_GL()
	{
		const Window_Shape &shape = std::get<1>(GetParam());
		args = {"ferrowyn", "-custom-cursor", "+windowed"};
		args.insert(args.end(), {"+width", std::to_string(shape.w), "+height", std::to_string(shape.h)});
	}

	void TearDown() override
	{
		if (fight) {
			velk::globals->battle_game = nullptr;
			delete fight;
		}
		Party_Member_GL::TearDown();
	}

	void open(Ferrowyn_Battle_Game *encounter)
	{
		add_brann();
		fight = encounter;
		velk::globals->battle_game = fight;
		fight->start();
		clear();
		draw_picture();
		picture = {Read_Frame::whole_target().differing_box(unpainted)};
	}

	// One logic tick of the battle's effects, with the animations' clocks; turn, when given, is the turn the
	// battle would be polling.
	void tick(velk::Battle_Entity *turn = nullptr)
	{
		clock.advance(party_window::tick_ms);
		tav::gfx::update_animations();
		fight->velk::Game::run();
		if (turn)
			turn->take_turn();
	}
	void run_ms(int ms, velk::Battle_Entity *turn = nullptr)
	{
		for (int t = 0; t < ms; t += party_window::tick_ms)
			tick(turn);
	}

	static void clear() { tav::gfx::clear(unpainted_colour); }
	// The picture as the battle draws it first.
	void draw_picture()
	{
		if (tav::gfx::Image *background = fight->get_background())
			background->draw(Point<float>(fight->get_offset()));
	}
	// The battle's effect steps, as its foreground pass draws them.
	void draw_effect_steps() { fight->velk::Game::draw_fore(); }

	// What draw paints on a cleared frame.
	Painting painted_by(const std::function<void()> &draw)
	{
		clear();
		draw();
		Painting p{Read_Frame::whole_target()};
		p.painted = p.frame.count_differing(unpainted);
		if (p.empty())
			return p;
		p.edges = picture.edges(p.frame.differing_box(unpainted));
		p.outside = p.painted - p.frame.count_differing(picture.window, unpainted);
		return p;
	}
	Edges edges_of(velk::Battle_Entity *fighter)
	{
		return painted_by([fighter] { fighter->draw(); }).edges;
	}

	// The effect stays inside the picture, its edges where expected from a point of what it belongs to.
	void expect_in_place(const Painting &effect, Point<int> from, const Edges &expected,
	                     const std::string &what)
	{
		ASSERT_FALSE(effect.empty()) << what << " drew nothing";
		EXPECT_EQ(effect.outside, 0) << what << " painted beside the picture, of " << effect.painted;
		expect_edges_near(from_point(effect.edges, from), expected, what);
	}

	void cast(const std::string &name, const std::vector<velk::Battle_Entity *> &targets)
	{
		const auto no_callback = [](void *) {};
		spell_interface()->start_effect(name, targets, no_callback, nullptr);
		tick();
	}
	template <typename Kind> Kind *enemy_of_kind() const
	{
		for (velk::Battle_Entity *enemy : fight->get_enemies())
			if (auto *kind = dynamic_cast<Kind *>(enemy))
				return kind;
		return nullptr;
	}

	Ferrowyn_Battle_Game *fight = nullptr;
	Picture_In_Window picture;
};

void PrintTo(const Effect_Case &effect, std::ostream *out)
{
	*out << effect.name;
}
void PrintTo(const Window_Shape &shape, std::ostream *out)
{
	*out << shape.w << " x " << shape.h;
}

// ---- the cases ----

// The upper Flare's heat haze (rising 40 rows from its feet, above the picture's top row) is cut at the
// picture's top and shows the picture under it: above the Flare's head, where only the haze is, a pixel of
// the picture with the haze drawn over it is the picture's own or its neighbour's (the haze sways by less
// than a pixel there).
void check_heat_haze(Effect_Window_Shapes_GL &t)
{
	Enemy_Flare *flare = nullptr;
	Edges body{0, std::numeric_limits<int>::max(), 0, 0};
	for (velk::Battle_Entity *enemy : t.fight->get_enemies())
		if (auto *f = dynamic_cast<Enemy_Flare *>(enemy); f && t.edges_of(f).top < body.top) {
			flare = f;
			body = t.edges_of(f);
		}
	ASSERT_NE(flare, nullptr);
	t.expect_in_place(t.painted_by([&] { flare->draw_back(); }), corner_of(body), {-7, -9, 17, 24},
	                  "the heat haze");

	const Painting under = t.painted_by([&] { t.draw_picture(); });
	const Painting hazy = t.painted_by([&] {
		t.draw_picture();
		flare->draw_back();
	});
	const int reach = static_cast<int>(std::ceil(t.picture.scale()));
	const Point<float> from = t.picture.window_point({static_cast<float>(body.left - 7), 0.0f});
	const Point<float> to =
	    t.picture.window_point({static_cast<float>(body.right - 2), static_cast<float>(body.top)});
	int looked = 0, foreign = 0;
	for (int y = static_cast<int>(from.y); y < static_cast<int>(to.y); y++)
		for (int x = static_cast<int>(from.x); x < static_cast<int>(to.x); x++) {
			looked++;
			const RGBA seen = hazy.frame.at(x, y);
			bool found = false;
			for (int dy = -reach; dy <= reach && !found; dy++)
				for (int dx = -reach; dx <= reach && !found; dx++)
					found = under.frame.at(std::clamp(x + dx, 0, under.frame.rectangle().w - 1),
					                       std::clamp(y + dy, 0, under.frame.rectangle().h - 1)) == seen;
			foreign += found ? 0 : 1;
		}
	EXPECT_GT(looked, 0);
	EXPECT_EQ(foreign, 0) << "haze pixels not found in the picture under them, of " << looked;
}

// The Monster's whirlpool, 600 ms into its turn, has risen from the water at the Monster's feet, right of it.
void check_whirlpool(Effect_Window_Shapes_GL &t)
{
	auto *monster = t.enemy_of_kind<Enemy_Monster>();
	ASSERT_NE(monster, nullptr);
	ASSERT_FALSE(monster->take_turn());
	ASSERT_EQ(monster->get_mode(), Enemy_Monster::whirlpool);
	t.run_ms(600, monster);
	const Edges body = t.edges_of(monster);
	t.expect_in_place(t.painted_by([&] { monster->draw_fore(); }), {body.right, body.bottom},
	                  {-6, -14, 33, -1}, "the whirlpool");
}

// The Wave's flood covers the deck, the picture's lower 35 rows, while it breaks (the eighth frame).
void check_flooded_deck(Effect_Window_Shapes_GL &t)
{
	auto *wave = t.enemy_of_kind<Enemy_Wave>();
	ASSERT_NE(wave, nullptr);
	ASSERT_FALSE(wave->take_turn());
	for (int i = 0; i < 400 && wave->get_sprite()->get_current_frame() < 8; i++)
		t.tick(wave);
	t.expect_in_place(t.painted_by([&] { wave->draw_back(); }), {0, 0}, {0, 46, 143, 80}, "the flood");
}

// The Shocker's glowing ring, drawn at the window's own pixels, rings the Shocker (the first, standing inside
// the picture at both shapes).
void check_shocker_ring(Effect_Window_Shapes_GL &t)
{
	auto *shocker = t.enemy_of_kind<Enemy_Shocker>();
	ASSERT_NE(shocker, nullptr);
	tav::util::srand(3); // the ring's blur this frame
	t.expect_in_place(t.painted_by([&] { shocker->draw_back(); }), corner_of(t.edges_of(shocker)),
	                  {-4, -2, 19, 21}, "the ring");
}

// Window pixels painted in one painting and not the other, or the other way round.
int painted_apart(const Painting &a, const Painting &b)
{
	const Rectangle<int> r = a.frame.rectangle();
	int n = 0;
	for (int y = 0; y < r.h; y++)
		for (int x = 0; x < r.w; x++)
			n += a.frame.differs(x, y, unpainted) != b.frame.differs(x, y, unpainted) ? 1 : 0;
	return n;
}

// A Bolt on a goo, 200 ms in: the bolts composed through the image the size of the window land on the very
// pixels they take when drawn straight to the screen.
void check_bolt(Effect_Window_Shapes_GL &t)
{
	t.cast("Bolt", {t.fight->get_enemies().front()});
	t.run_ms(200);
	const Painting composed = t.painted_by([&] { t.draw_effect_steps(); });
	std::unique_ptr<tav::gfx::Image> work = std::move(velk::globals->work_image);
	const Painting straight = t.painted_by([&] { t.draw_effect_steps(); });
	velk::globals->work_image = std::move(work);
	ASSERT_FALSE(straight.empty());
	EXPECT_EQ(painted_apart(composed, straight), 0) << "of " << straight.painted;
}

// A Cure on Wren, 300 ms in: its sparkles and their glow (drawn at the window's own pixels) fall over her.
void check_cure(Effect_Window_Shapes_GL &t)
{
	velk::Battle_Entity *wren = t.fight->get_players().front();
	t.cast("Cure", {wren});
	t.run_ms(300);
	t.expect_in_place(t.painted_by([&] { t.draw_effect_steps(); }), corner_of(t.edges_of(wren)),
	                  {-8, -5, 11, 8}, "the cure");
}

// A vBolt on a goo, 3600 ms in: the storm god drawn into the image the size of the window shows on the screen
// at the window pixels he takes in that image (or their neighbours: the copy goes by whole picture pixels,
// which on the tall window are not whole window pixels).
void check_vbolt(Effect_Window_Shapes_GL &t)
{
	vBolt_Step::static_start();
	t.cast("vBolt", {t.fight->get_enemies().front()});
	t.run_ms(3600);
	const Painting god = t.painted_by([&] { t.draw_effect_steps(); });
	tav::gfx::set_target_image(velk::globals->work_image.get());
	const Read_Frame drawn_into = Read_Frame::whole_target();
	tav::gfx::set_target_backbuffer();
	ASSERT_FALSE(god.empty());
	const Rectangle<int> r = god.frame.rectangle();
	auto drawn_near = [&](int x, int y) {
		for (int dy = -1; dy <= 1; dy++)
			for (int dx = -1; dx <= 1; dx++)
				if (drawn_into.at(std::clamp(x + dx, 0, r.w - 1), std::clamp(y + dy, 0, r.h - 1)).a > 0)
					return true;
		return false;
	};
	int elsewhere = 0;
	for (int y = 0; y < r.h; y++)
		for (int x = 0; x < r.w; x++)
			if (god.frame.differs(x, y, unpainted) && !drawn_near(x, y))
				elsewhere++;
	EXPECT_EQ(god.outside, 0) << "of " << god.painted;
	EXPECT_EQ(elsewhere, 0) << "window pixels of the god where the image has none, of " << god.painted;
}

// A vIce on a goo: its icicle flies from the upper right down through the goo, aimed a little above the
// middle of its lower edge: the middle of the icicle, seen whole in the picture before it shatters (the snow
// drawn over it left out), keeps 2.2 picture pixels above the diagonal through that middle.
void check_vice(Effect_Window_Shapes_GL &t)
{
	vIce_Step::static_start();
	velk::Battle_Entity *lower = nullptr;
	Edges goo{0, 0, 0, -1};
	for (velk::Battle_Entity *g : t.fight->get_enemies())
		if (t.edges_of(g).bottom > goo.bottom) {
			lower = g;
			goo = t.edges_of(g);
		}
	t.cast("vIce", {lower});
	const std::vector<vIce_Step *> steps = find_steps<vIce_Step>(t.fight);
	ASSERT_EQ(steps.size(), 1u);
	vIce_Step *step = steps.front();
	const float diagonal = (goo.left + goo.right + 1) / 2.0f + (goo.bottom + 1);
	std::vector<float> off;
	for (int ms = 0; ms < vIce_Step::duration; ms += party_window::tick_ms) {
		t.tick();
		// The step is gone once its effect has ended.
		if (find_steps<vIce_Step>(t.fight) != steps)
			break;
		if (!step->is_dropping() || step->get_released() > 0)
			continue;
		const Painting with_icicle = t.painted_by([&] { step->draw_fore(); });
		const Painting snow = t.painted_by([&] { step->Ice_Step::draw_fore(); });
		double sx = 0, sy = 0;
		int n = 0, outside = 0;
		const Rectangle<int> r = snow.frame.rectangle();
		for (int y = 0; y < r.h; y++)
			for (int x = 0; x < r.w; x++)
				if (with_icicle.frame.at(x, y) != snow.frame.at(x, y)) {
					const Point<int> p = t.picture.picture_pixel(x, y);
					if (p.x < 0 || p.y < 0 || p.x >= picture_w || p.y >= picture_h)
						outside++;
					sx += x;
					sy += y;
					n++;
				}
		if (n == 0 || outside > 0)
			continue;
		const Point<float> middle =
		    t.picture.picture_point(static_cast<float>(sx / n), static_cast<float>(sy / n));
		off.push_back((middle.x + middle.y - diagonal) / std::sqrt(2.0f));
	}
	EXPECT_GE(off.size(), 5u);
	for (float o : off)
		EXPECT_NEAR(o, -2.2f, 0.6f) << "picture pixels from the diagonal through the goo's lower edge";
}

// A vFire on both goos: each fireball leaves from the dragon's mouth where the dragon is drawn.
void check_vfire(Effect_Window_Shapes_GL &t)
{
	vFire_Step::static_start();
	t.cast("vFire", t.fight->get_enemies());
	vFire_Step *dragon = nullptr;
	for (vFire_Step *step : find_steps<vFire_Step>(t.fight))
		if (step->owns_dragon())
			dragon = step;
	ASSERT_NE(dragon, nullptr);
	int launched = 0;
	for (int i = 0; i < 600 && launched < 3; i++) {
		t.tick();
		if (dragon->get_fireball_stage() > launched) {
			launched = dragon->get_fireball_stage();
			const Painting drawn = t.painted_by([&] { dragon->draw_fore(); });
			const Point<float> at = dragon->get_mouth_pos();
			const Point<float> from{tav::sprock::screen_offset.x + at.x * tav::sprock::scale,
			                        tav::sprock::screen_offset.y + at.y * tav::sprock::scale};
			float nearest = std::numeric_limits<float>::max();
			const Rectangle<int> r = drawn.frame.rectangle();
			for (int y = 0; y < r.h; y++)
				for (int x = 0; x < r.w; x++)
					if (drawn.frame.differs(x, y, unpainted))
						nearest = std::min(nearest, std::hypot(x + 0.5f - from.x, y + 0.5f - from.y));
			EXPECT_LE(nearest, t.picture.scale()) << "window pixels from the dragon, fireball " << launched;
		}
	}
	EXPECT_EQ(launched, 3);
}

const Effect_Case effect_cases[] = {
    {"heat_haze", [] { return new Battle_1Sandworm2Flare(); }, check_heat_haze},
    {"whirlpool", [] { return new Battle_Monster(); }, check_whirlpool},
    {"flooded_deck", [] { return new Battle_Wave(); }, check_flooded_deck},
    {"shocker_ring", [] { return new Battle_3Shocker(); }, check_shocker_ring},
    {"bolt", [] { return new Battle_2Goos(); }, check_bolt},
    {"cure", [] { return new Battle_2Goos(); }, check_cure},
    {"vbolt", [] { return new Battle_2Goos(); }, check_vbolt},
    {"vice", [] { return new Battle_2Goos(); }, check_vice},
    {"vfire", [] { return new Battle_2Goos(); }, check_vfire},
};

// 16:9 fills the window with a screen of 160 x 90, the picture in its middle; at 5:4 bars lie above and below
// the screen, and the screen is taller than the picture.
const Window_Shape window_shapes[] = {{"wide", 1280, 720}, {"tall", 1000, 800}};

TEST_P(Effect_Window_Shapes_GL, the_effect_lands_in_the_picture_where_it_belongs)
{
	const Effect_Case &effect = std::get<0>(GetParam());
	open(effect.encounter());
	ASSERT_GT(picture.window.w, 0) << "the battle shows no picture";
	effect.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Effect_Window_Shapes_GL,
                         ::testing::Combine(::testing::ValuesIn(effect_cases),
                                            ::testing::ValuesIn(window_shapes)),
                         [](const ::testing::TestParamInfo<Effect_Window_Shapes_GL::ParamType> &info) {
	                         return std::string(std::get<0>(info.param).name) + "_" +
	                                std::get<1>(info.param).name;
                         });

} // namespace
