// The widget manager: ownership of the tree, drawing order, event owners, dispatch and focus movement.
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "widget_tree.h"
#include "wulx3/wulx3.h"

namespace {

// A widget that writes what happens to it into a shared log.
struct Probe : WULX_Widget {
	std::string name;
	// Not owned; the vector must outlive every Probe, including those the manager deletes, because
	// the destructor writes to it.
	std::vector<std::string> *log;
	WULX_Widget *focus_seen = nullptr;

	Probe(std::string name, std::vector<std::string> *log, int w, int h)
	    : WULX_Widget(w, h), name(std::move(name)), log(log)
	{
	}
	// Logging destruction lets tests check whether, and in which order, the manager deletes
	// widgets.
	~Probe() override { log->push_back("~" + name); }
	void draw() override { log->push_back("draw " + name); }
	void end_draw() override { log->push_back("end " + name); }
	void handle_event(WULX_Event *) override
	{
		log->push_back("event " + name);
		// Records the focus at the moment this widget sees the event, so tests can tell whether
		// the focus moved before or after dispatch.
		focus_seen = gui != nullptr ? gui->get_focus() : nullptr;
	}
};

// A widget placed at an absolute point of a root that sits at (0, 0) without paddings.
WULX_Widget *place(WULX_Widget *root, int x, int y, int w, int h, bool focusable = true)
{
	// The relative position is taken from the root's origin at (0, 0), so the given point is
	// absolute; widgets accept focus unless told otherwise.
	auto *widget = add(root, new WULX_Widget(w, h));
	widget->set_relative_position(x, y);
	widget->set_accepts_focus(focusable);
	return widget;
}

WULX_Event pointer_event(int type, float x, float y)
{
	WULX_Event e;
	e.type = type;
	// Button 1 on every pointer event; only type and position vary between tests.
	e.mouse.button = 1;
	e.mouse.x = x;
	e.mouse.y = y;
	return e;
}

WULX_Event focus_event(int direction)
{
	WULX_Event e;
	e.type = WULX_FOCUS;
	e.focus.type = direction;
	return e;
}

// Keeps the class-wide sloppiness from leaking between tests.
class Focus_Test : public testing::Test {
protected:
	// Sloppiness is set through a static call and so outlives a test; each test is reset to 2
	// afterwards.
	void TearDown() override { WULX::set_focus_sloppiness(2); }
};

TEST(Manager, DestroysTheWholeTreeChildrenFirst)
{
	std::vector<std::string> log;
	{
		auto *root = new Probe("root", &log, 10, 10);
		auto *a = add(root, new Probe("a", &log, 1, 1));
		add(a, new Probe("a1", &log, 1, 1));
		add(root, new Probe("b", &log, 1, 1));
		WULX gui(root, 10, 10);
	}
	// Children go before their parent and siblings in list order: a1, a, b, then root.
	EXPECT_EQ(log, (std::vector<std::string>{"~a1", "~a", "~b", "~root"}));
}

TEST(Manager, DestroyingASubtreeUnlinksItAndForgetsAFocusInside)
{
	std::vector<std::string> log;
	auto *root = new Probe("root", &log, 10, 10);
	auto *a = add(root, new Probe("a", &log, 1, 1));
	auto *a1 = add(a, new Probe("a1", &log, 1, 1));
	auto *b = add(root, new Probe("b", &log, 1, 1));
	a1->set_accepts_focus(true);
	b->set_accepts_focus(true);
	WULX gui(root, 10, 10);
	ASSERT_EQ(gui.get_focus(), a1);

	// destroy deletes a and a1 children-first and unlinks a from root; a focus inside is dropped,
	// not moved on, until focus_something picks b.
	gui.destroy(a);
	EXPECT_EQ(log, (std::vector<std::string>{"~a1", "~a"}));
	EXPECT_EQ(root->get_children(), (std::vector<WULX_Widget *>{b}));
	EXPECT_EQ(gui.get_focus(), nullptr);
	gui.focus_something();
	EXPECT_EQ(gui.get_focus(), b);
}

TEST(Manager, DrawsEachWidgetThenItsChildrenThenItsEnd)
{
	std::vector<std::string> log;
	auto *root = new Probe("root", &log, 10, 10);
	auto *a = add(root, new Probe("a", &log, 1, 1));
	add(a, new Probe("a1", &log, 1, 1));
	add(root, new Probe("b", &log, 1, 1));
	WULX gui(root, 10, 10);
	log.clear();
	// Pre-order draw, with each end_draw after the widget's children, so a's end follows a1's.
	gui.draw();
	EXPECT_EQ(log, (std::vector<std::string>{"draw root", "draw a", "draw a1", "end a1", "end a", "draw b",
	                                         "end b", "end root"}));
	log.clear();
}

TEST(Manager, WithoutAMainWidgetEverythingIsANoOp)
{
	// A null main widget: each call below must return without touching a tree.
	WULX gui(nullptr, 10, 10);
	WULX_Event e = pointer_event(WULX_MOUSE_DOWN, 1, 1);
	gui.layout();
	gui.draw();
	gui.handle_event(&e);
	gui.focus_something();
	EXPECT_EQ(gui.get_event_owner(&e), nullptr);
	EXPECT_EQ(gui.get_focus(), nullptr);
}

TEST(Manager, ConstructionFocusesTheFirstFocusableWidgetInPreOrder)
{
	auto *root = new WULX_Widget(1.0f, 1.0f);
	auto *a = add(root, new WULX_Widget(10, 10));
	auto *a1 = add(a, new WULX_Widget(5, 5));
	auto *b = add(root, new WULX_Widget(10, 10));
	a1->set_accepts_focus(true);
	b->set_accepts_focus(true);
	WULX gui(root, 100, 100);
	// a1 comes before b in pre-order, and a, though earlier, takes no focus.
	EXPECT_EQ(gui.get_focus(), a1);
}

struct Owner_Case {
	float x, y;
	const char *owner; // name of the expected owner, or "" for none
};

class Event_Owner : public testing::TestWithParam<Owner_Case> {};

// A 100 x 100 root; "box" at (10, 10) 20 x 20; "under" and "over" overlap at (50..70, 50..70).
TEST_P(Event_Owner, PointerEventsBelongToTheLastDrawnWidgetUnderThePointer)
{
	const Owner_Case &c = GetParam();
	auto *root = new WULX_Widget(1.0f, 1.0f);
	WULX_Widget *box = place(root, 10, 10, 20, 20);
	WULX_Widget *under = place(root, 40, 40, 30, 30);
	WULX_Widget *over = place(root, 50, 50, 30, 30);
	WULX gui(root, 100, 100);
	std::vector<std::pair<std::string, WULX_Widget *>> names = {
	    {"root", root}, {"box", box}, {"under", under}, {"over", over}};

	// Down, up and motion are all owned by position alike.
	for (int type : {WULX_MOUSE_DOWN, WULX_MOUSE_UP, WULX_MOUSE_AXIS}) {
		WULX_Event e = pointer_event(type, c.x, c.y);
		WULX_Widget *owner = gui.get_event_owner(&e);
		// Stays empty when the owner is null or is none of the named widgets.
		std::string name = "";
		for (auto &[n, w] : names) {
			if (w == owner) {
				name = n;
			}
		}
		EXPECT_EQ(name, c.owner) << "at " << c.x << ", " << c.y << " type " << type;
	}
}

// Boxes are half-open, x from 10 up to but not including 30; (100, 50) and (-1, 50) fall outside
// the 100-wide root.
INSTANTIATE_TEST_SUITE_P(
    Points, Event_Owner,
    testing::Values(Owner_Case{10, 10, "box"}, // left and top edges belong to the widget
                    Owner_Case{29.5f, 29.5f, "box"}, Owner_Case{30, 10, "root"}, // right edge does not
                    Owner_Case{10, 30, "root"},                                  // bottom edge does not
                    Owner_Case{9.5f, 10, "root"}, Owner_Case{45, 45, "under"},
                    Owner_Case{55, 55, "over"}, // the later sibling wins where they overlap
                    Owner_Case{75, 75, "over"}, Owner_Case{0, 0, "root"}, Owner_Case{100, 50, ""},
                    Owner_Case{-1, 50, ""}));

TEST(Manager, OtherEventsBelongToTheFocusAndUnknownOnesToNobody)
{
	auto *root = new WULX_Widget(1.0f, 1.0f);
	WULX_Widget *a = place(root, 0, 0, 10, 10);
	WULX gui(root, 100, 100);
	WULX_Event key;
	key.type = WULX_KEY_DOWN;
	WULX_Event unknown;
	unknown.type = WULX_UNKNOWN;

	ASSERT_EQ(gui.get_focus(), a);
	// Non-pointer events go to the focused widget, and with the focus cleared to nobody.
	EXPECT_EQ(gui.get_event_owner(&key), a);
	EXPECT_EQ(gui.get_event_owner(&unknown), nullptr);
	gui.set_focus(nullptr);
	EXPECT_EQ(gui.get_event_owner(&key), nullptr);
}

TEST(Manager, RelativelyPlacedWidgetsAreHitAtTheirRelativePosition)
{
	auto *root = new WULX_Widget(1.0f, 1.0f);
	auto *panel = add(root, new WULX_Widget(50, 50));
	panel->set_padding(20);
	auto *b = add(panel, new WULX_Widget(10, 10));
	b->set_relative_position(5, 5);
	WULX gui(root, 100, 100);
	ASSERT_EQ(b->get_x(), 25); // laid out inside the panel's padding
	WULX_Event at_relative = pointer_event(WULX_MOUSE_DOWN, 6, 6);
	WULX_Event at_laid_out = pointer_event(WULX_MOUSE_DOWN, 26, 26);
	// The hit test uses the relative position as given, so (6, 6) hits b although b is laid out at
	// (25, 25); (26, 26) falls inside panel's box instead.
	EXPECT_EQ(gui.get_event_owner(&at_relative), b);
	EXPECT_EQ(gui.get_event_owner(&at_laid_out), panel);
}

TEST(Manager, EveryWidgetSeesEveryEventInPreOrderWithOrWithoutOwner)
{
	std::vector<std::string> log;
	auto *root = new Probe("root", &log, 10, 10);
	auto *a = add(root, new Probe("a", &log, 5, 5));
	add(a, new Probe("a1", &log, 1, 1));
	add(root, new Probe("b", &log, 1, 1));
	WULX gui(root, 10, 10);
	// No widget accepts focus, so the key has no owner, yet every widget still gets it.
	ASSERT_EQ(gui.get_focus(), nullptr);
	WULX_Event key;
	key.type = WULX_KEY_DOWN;
	EXPECT_EQ(gui.get_event_owner(&key), nullptr);
	log.clear();
	gui.handle_event(&key);
	EXPECT_EQ(log, (std::vector<std::string>{"event root", "event a", "event a1", "event b"}));
	log.clear();
}

TEST(Manager, PressFocusesItsOwnerBeforeAnyWidgetSeesIt)
{
	std::vector<std::string> log;
	auto *root = new Probe("root", &log, 100, 100);
	auto *a = add(root, new Probe("a", &log, 10, 10));
	auto *b = add(root, new Probe("b", &log, 10, 10));
	auto *plain = add(root, new Probe("plain", &log, 10, 10));
	a->set_accepts_focus(true);
	b->set_accepts_focus(true);
	WULX gui(root, 100, 100);
	ASSERT_EQ(gui.get_focus(), a);

	// A row of 10-wide children puts a at 0..10, b at 10..20 and plain at 20..30, so (15, 5) is on
	// b.
	WULX_Event on_b = pointer_event(WULX_MOUSE_DOWN, 15, 5);
	gui.handle_event(&on_b);
	EXPECT_EQ(gui.get_focus(), b);
	// root, the first to see the press, already sees b focused.
	EXPECT_EQ(root->focus_seen, b);

	WULX_Event on_plain = pointer_event(WULX_MOUSE_DOWN, 25, 5);
	gui.handle_event(&on_plain);
	EXPECT_EQ(gui.get_focus(), b) << "a widget that takes no focus does not get it by a press";

	WULX_Event release_on_a = pointer_event(WULX_MOUSE_UP, 5, 5);
	gui.handle_event(&release_on_a);
	EXPECT_EQ(gui.get_focus(), b) << "only presses move the focus";
	(void)plain;
	log.clear();
}

TEST(Manager, SwitchingFocusOffMovesTheFocusToTheFirstFocusableWidget)
{
	auto *root = new WULX_Widget(1.0f, 1.0f);
	WULX_Widget *a = place(root, 0, 0, 10, 10);
	WULX_Widget *b = place(root, 20, 0, 10, 10);
	WULX gui(root, 100, 100);
	gui.set_focus(b);
	// Turning off focus on the focused widget moves the focus to the first focusable one in
	// pre-order.
	b->set_accepts_focus(false);
	EXPECT_EQ(gui.get_focus(), a);
	a->set_accepts_focus(false);
	EXPECT_EQ(gui.get_focus(), a) << "with nothing else focusable the focus stays";
}

TEST(Manager, SwitchingFocusOffBeforeAnyLayoutIsHarmless)
{
	WULX_Widget loose(10, 10);
	loose.set_accepts_focus(true);
	// With no manager attached, turning focus off has no manager to update.
	loose.set_accepts_focus(false);
	EXPECT_FALSE(loose.get_accepts_focus());
}

TEST(Manager, RelativeEventsAreInsideTheWidgetOrMinusOne)
{
	auto *root = new WULX_Widget(1.0f, 1.0f);
	WULX_Widget *w = place(root, 10, 20, 30, 40);
	WULX gui(root, 100, 100);

	WULX_Event inside = pointer_event(WULX_MOUSE_AXIS, 15, 25);
	// Subtracts the widget's origin: (15, 25) - (10, 20) = (5, 5).
	WULX_Event r = wulx_get_relative_event(w, &inside);
	EXPECT_FLOAT_EQ(r.mouse.x, 5);
	EXPECT_FLOAT_EQ(r.mouse.y, 5);
	EXPECT_FLOAT_EQ(inside.mouse.x, 15) << "the event itself stays as it was";

	// 40 = 10 + 30 and 60 = 20 + 40 lie on the excluded right and bottom edges, and 9 is left of
	// the box; both coordinates become -1.
	for (auto [x, y] : {std::pair{40.0f, 25.0f}, {15.0f, 60.0f}, {9.0f, 25.0f}}) {
		WULX_Event outside = pointer_event(WULX_MOUSE_DOWN, x, y);
		r = wulx_get_relative_event(w, &outside);
		EXPECT_FLOAT_EQ(r.mouse.x, -1) << x << ", " << y;
		EXPECT_FLOAT_EQ(r.mouse.y, -1) << x << ", " << y;
	}

	WULX_Event key;
	key.type = WULX_KEY_DOWN;
	key.keyboard.code = 'a';
	key.mouse.x = 15;
	// Non-pointer events come back unchanged, even their mouse fields.
	r = wulx_get_relative_event(w, &key);
	EXPECT_EQ(r.type, WULX_KEY_DOWN);
	EXPECT_EQ(r.keyboard.code, 'a');
	EXPECT_FLOAT_EQ(r.mouse.x, 15);
}

TEST(Manager, RelativeEventBeforeLayoutUsesTheFixedSize)
{
	WULX_Widget loose(10, 10); // x and y are -1 before any layout
	WULX_Event e = pointer_event(WULX_MOUSE_DOWN, 8, 8);
	WULX_Event r = wulx_get_relative_event(&loose, &e);
	// With x and y at -1, 8 - (-1) = 9 is inside the 10-wide box; 9 - (-1) = 10 is on the edge and
	// gives -1.
	EXPECT_FLOAT_EQ(r.mouse.x, 9);
	EXPECT_FLOAT_EQ(r.mouse.y, 9);
	e.mouse.x = 9;
	r = wulx_get_relative_event(&loose, &e);
	EXPECT_FLOAT_EQ(r.mouse.x, -1);
}

// The focus grid: a 2 x 2 block of 10 x 10 widgets 10 apart, and one further down below C.
//
//   A(0,0)   B(20,0)
//   C(0,20)  D(20,20)
//
//   E(0,60)
struct Focus_Case {
	const char *name;
	const char *start;
	int direction;
	// The cases below show 0 taking only widgets in the beam, 1 also widgets only to the side, and
	// 2 also the nearest widget anywhere.
	int sloppiness;
	const char *expected;
};

class Focus_Movement : public testing::TestWithParam<Focus_Case> {
protected:
	void TearDown() override { WULX::set_focus_sloppiness(2); }
};

TEST_P(Focus_Movement, MovesAsTheBeamAndSloppinessAllow)
{
	const Focus_Case &c = GetParam();
	SCOPED_TRACE(c.name);
	auto *root = new WULX_Widget(1.0f, 1.0f);
	std::vector<std::pair<std::string, WULX_Widget *>> names = {{"A", place(root, 0, 0, 10, 10)},
	                                                            {"B", place(root, 20, 0, 10, 10)},
	                                                            {"C", place(root, 0, 20, 10, 10)},
	                                                            {"D", place(root, 20, 20, 10, 10)},
	                                                            {"E", place(root, 0, 60, 10, 10)}};
	WULX gui(root, 100, 100);
	for (auto &[n, w] : names) {
		if (n == c.start) {
			gui.set_focus(w);
		}
	}
	// Set after construction, so only the move below uses it; TearDown restores it.
	WULX::set_focus_sloppiness(c.sloppiness);
	WULX_Event e = focus_event(c.direction);
	gui.handle_event(&e);
	// "?" if the focus ends on no named widget.
	std::string got = "?";
	for (auto &[n, w] : names) {
		if (w == gui.get_focus()) {
			got = n;
		}
	}
	EXPECT_EQ(got, c.expected);
}

// Moving up from B finds nothing; A and D are equally near, so sloppiness 2 takes A, the earlier
// in the list.
INSTANTIATE_TEST_SUITE_P(
    Grid, Focus_Movement,
    testing::Values(
        Focus_Case{"right into the beam", "A", WULX_FOCUS_RIGHT, 0, "B"},
        Focus_Case{"down into the beam, the nearer of two", "A", WULX_FOCUS_DOWN, 0, "C"},
        Focus_Case{"left into the beam", "D", WULX_FOCUS_LEFT, 0, "C"},
        Focus_Case{"up into the beam", "D", WULX_FOCUS_UP, 0, "B"},
        Focus_Case{"any other direction counts as down", "B", 7, 0, "D"},
        Focus_Case{"right-most with sloppiness 0 stays", "D", WULX_FOCUS_RIGHT, 0, "D"},
        Focus_Case{"only a widget on the side: sloppiness 0 stays", "D", WULX_FOCUS_DOWN, 0, "D"},
        Focus_Case{"only a widget on the side: sloppiness 1 takes it", "D", WULX_FOCUS_DOWN, 1, "E"},
        Focus_Case{"right-most, sloppiness 2: the perpendicular beam wins", "B", WULX_FOCUS_RIGHT, 2, "D"},
        Focus_Case{"right-most, sloppiness 1: the perpendicular beam wins", "B", WULX_FOCUS_RIGHT, 1, "D"},
        Focus_Case{"nothing either way, sloppiness 2 takes the nearest, the earlier on a tie", "B",
                   WULX_FOCUS_UP, 2, "A"},
        Focus_Case{"nothing either way, sloppiness 1 stays", "B", WULX_FOCUS_UP, 1, "B"}));

TEST_F(Focus_Test, SideClassOfThePerpendicularSearchLetsTheFirstSearchsBestWin)
{
	auto *root = new WULX_Widget(1.0f, 1.0f);
	WULX_Widget *start = place(root, 0, 0, 10, 10);
	WULX_Widget *lower_right = place(root, 40, 40, 10, 10);
	WULX gui(root, 100, 100);
	WULX_Event up = focus_event(WULX_FOCUS_UP);

	WULX::set_focus_sloppiness(0);
	gui.set_focus(start);
	gui.handle_event(&up);
	// Up from the top-left widget finds nothing, and sloppiness 0 accepts nothing else.
	EXPECT_EQ(gui.get_focus(), start);

	// Up finds nothing (class 2); right finds lower_right only on its side (class 1), which
	// sloppiness 1 accepts, so up's best candidate is taken.
	WULX::set_focus_sloppiness(1);
	gui.handle_event(&up);
	EXPECT_EQ(gui.get_focus(), lower_right);
}

TEST_F(Focus_Test, NearerWidgetInTheBeamWinsAndTiesGoToTheEarlierOne)
{
	auto *root = new WULX_Widget(1.0f, 1.0f);
	WULX_Widget *start = place(root, 0, 40, 10, 10);
	WULX_Widget *far = place(root, 60, 40, 10, 10);
	WULX_Widget *near_up = place(root, 30, 36, 10, 10);
	WULX_Widget *near_down = place(root, 30, 44, 10, 10);
	WULX gui(root, 100, 100);
	WULX::set_focus_sloppiness(0);
	gui.set_focus(start);
	WULX_Event right = focus_event(WULX_FOCUS_RIGHT);
	gui.handle_event(&right);
	// near_up (rows 36..46) and near_down (44..54) both overlap the start's rows 40..50 and are
	// equally far at x 30, so near_up, first in the list, wins; far, at 60, loses on distance.
	EXPECT_EQ(gui.get_focus(), near_up);
	(void)far;
	(void)near_down;
}

TEST_F(Focus_Test, ExplicitNeighbourWinsEvenWhenItTakesNoFocus)
{
	auto *root = new WULX_Widget(1.0f, 1.0f);
	WULX_Widget *a = place(root, 0, 0, 10, 10);
	place(root, 20, 0, 10, 10);
	WULX_Widget *linked = place(root, 0, 60, 10, 10, false);
	// The explicit right neighbour is taken even though it takes no focus and the widget at (20,
	// 0) lies in the beam.
	a->set_right_widget(linked);
	WULX gui(root, 100, 100);
	gui.set_focus(a);
	WULX_Event right = focus_event(WULX_FOCUS_RIGHT);
	gui.handle_event(&right);
	EXPECT_EQ(gui.get_focus(), linked);
}

TEST_F(Focus_Test, WidgetsSeeAFocusEventBeforeTheFocusMoves)
{
	std::vector<std::string> log;
	auto *root = new Probe("root", &log, 100, 100);
	auto *a = add(root, new Probe("a", &log, 10, 10));
	auto *b = add(root, new Probe("b", &log, 10, 10));
	a->set_accepts_focus(true);
	b->set_accepts_focus(true);
	WULX gui(root, 100, 100);
	ASSERT_EQ(gui.get_focus(), a);
	WULX_Event right = focus_event(WULX_FOCUS_RIGHT);
	gui.handle_event(&right);
	// Focus events reach widgets while the old focus is still set, unlike presses, which focus
	// first.
	EXPECT_EQ(b->focus_seen, a);
	EXPECT_EQ(gui.get_focus(), b);
	log.clear();
}

TEST_F(Focus_Test, WithNothingFocusedTheSearchStartsFromTheMainWidget)
{
	auto *root = new WULX_Widget(1.0f, 1.0f);
	WULX_Widget *top = place(root, 45, 0, 10, 10);
	WULX_Widget *bottom = place(root, 45, 80, 10, 10);
	WULX gui(root, 100, 100);
	// With no focus the move starts from the root; top lies above its centre and bottom below.
	gui.set_focus(nullptr);
	WULX::set_focus_sloppiness(0);
	WULX_Event down = focus_event(WULX_FOCUS_DOWN);
	gui.handle_event(&down);
	EXPECT_EQ(gui.get_focus(), bottom) << "the root's centre is at (50, 50)";
	(void)top;
}

} // namespace
