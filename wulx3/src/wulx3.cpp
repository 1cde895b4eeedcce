// The widget manager: tree ownership, drawing, event routing and focus movement.
#include "wulx3/wulx3.h"

#include <algorithm>
#include <climits>
#include <cmath>

// Compared against the class found in move_focus: 0 accepts only widgets inside the beam, 1 also
// accepts widgets on the requested side, and 2 accepts any focusable widget. Any value above 0
// also turns on the perpendicular retry.
int WULX::focus_sloppiness = 2;

namespace {

// How well a candidate suits a focus move: class 0 lies in the beam of the direction, class 1
// on that side, class 2 anywhere else; within a class the shorter distance wins.
struct Focus_Grade {
	// The defaults act as the bar a candidate must beat in grade_tree; a class-2 candidate at
	// distance INT_MAX cannot replace it.
	int focus_class = 2;
	int distance = INT_MAX;
};

// The beam is multiplied by dx or dy (±1) and kept in long long, so reaching a million units past
// the centre cannot overflow int.
constexpr long long beam_length = 1000000;

// Walks up the parent chain from w, so a null w (for example no focus) gives false.
bool is_in_subtree(WULX_Widget *root, WULX_Widget *w)
{
	for (; w != nullptr; w = w->parent) {
		if (w == root) {
			return true;
		}
	}
	return false;
}

// Pre-order search: the widget itself, then each child subtree in order, so the earliest focusable
// widget in drawing order wins.
WULX_Widget *first_focusable(WULX_Widget *w)
{
	if (w->accepts_focus) {
		return w;
	}
	for (WULX_Widget *child : w->children) {
		if (WULX_Widget *found = first_focusable(child)) {
			return found;
		}
	}
	return nullptr;
}

// For a horizontal move the beam runs from start's centre x toward dx with start's vertical
// extent. Example: start x=10,y=20,w=40,h=10 and dx=1 gives beam x 30..1000030, y 20..30. A
// candidate at x=100,y=25,w=20,h=10 overlaps it, so it is class 0, and its centre (110,30) against
// (30,25) gives sqrt(6400+25)=80.
Focus_Grade focus_distance(WULX_Widget *start, WULX_Widget *candidate, int dx, int dy)
{
	const long long sx = start->x;
	const long long sy = start->y;
	const long long sw = start->calculated_width;
	const long long sh = start->calculated_height;
	const long long cx = sx + sw / 2;
	const long long cy = sy + sh / 2;

	long long beam_x1, beam_x2, beam_y1, beam_y2;
	if (dx != 0) {
		beam_x1 = cx;
		beam_x2 = cx + dx * beam_length;
		beam_y1 = sy;
		beam_y2 = sy + sh;
	} else {
		beam_x1 = sx;
		beam_x2 = sx + sw;
		beam_y1 = cy;
		beam_y2 = cy + dy * beam_length;
	}

	const long long kx = candidate->x;
	const long long ky = candidate->y;
	const long long kw = candidate->calculated_width;
	const long long kh = candidate->calculated_height;
	const long long kcx = (2 * kx + kw) / 2;
	const long long kcy = (2 * ky + kh) / 2;

	Focus_Grade grade;
	const long long ddx = kcx - cx;
	const long long ddy = kcy - cy;
	// Centre-to-centre distance in float, clamped so the int conversion cannot overflow.
	float d = std::sqrt(static_cast<float>(ddx * ddx + ddy * ddy));
	grade.distance = d >= 2147483647.0f ? INT_MAX : static_cast<int>(d);

	// Strict comparisons make the overlap test half-open, so a candidate only touching the beam's
	// edge is not in it.
	bool overlaps_x = kx < std::max(beam_x1, beam_x2) && std::min(beam_x1, beam_x2) < kx + kw;
	bool overlaps_y = ky < std::max(beam_y1, beam_y2) && std::min(beam_y1, beam_y2) < ky + kh;
	if (overlaps_x && overlaps_y) {
		grade.focus_class = 0;
	} else if ((dx < 0 && kcx < cx) || (dx > 0 && kcx > cx) || (dy < 0 && kcy < cy) || (dy > 0 && kcy > cy)) {
		grade.focus_class = 1;
	} else {
		grade.focus_class = 2;
	}
	return grade;
}

// Visits the whole tree. Only a strictly better grade replaces best, so on a tie the widget met
// first in pre-order keeps the place.
void grade_tree(WULX_Widget *w, WULX_Widget *start, int dx, int dy, WULX_Widget *&best,
                Focus_Grade &best_grade)
{
	if (w->accepts_focus && w != start) {
		Focus_Grade g = focus_distance(start, w, dx, dy);
		if (g.focus_class < best_grade.focus_class ||
		    (g.focus_class == best_grade.focus_class && g.distance < best_grade.distance)) {
			best = w;
			best_grade = g;
		}
	}
	for (WULX_Widget *child : w->children) {
		grade_tree(child, start, dx, dy, best, best_grade);
	}
}

// The best widget to move to from start in direction (dx, dy); start itself when nothing beats it.
WULX_Widget *find_focus(WULX_Widget *root, WULX_Widget *start, int dx, int dy, int &found_class)
{
	// Start is skipped by grade_tree, so it only survives when no focusable widget beats the
	// default grade; found_class is then 2.
	WULX_Widget *best = start;
	Focus_Grade best_grade;
	grade_tree(root, start, dx, dy, best, best_grade);
	found_class = best_grade.focus_class;
	return best;
}

bool is_pointer_event(int type)
{
	// Wheel events are not in this set, so they go to the focused widget and keep their scroll
	// amounts.
	return type == WULX_MOUSE_DOWN || type == WULX_MOUSE_UP || type == WULX_MOUSE_AXIS;
}

WULX_Widget *find_owner(WULX_Widget *w, WULX_Event *e, WULX_Widget *focus)
{
	// Later children are drawn on top, so they are asked first.
	for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
		if (WULX_Widget *owner = find_owner(*it, e, focus)) {
			return owner;
		}
	}
	if (is_pointer_event(e->type)) {
		const float left = static_cast<float>(w->use_relative_position ? w->relative_x : w->x);
		const float top = static_cast<float>(w->use_relative_position ? w->relative_y : w->y);
		const float right = left + static_cast<float>(w->calculated_width);
		const float bottom = top + static_cast<float>(w->calculated_height);
		// Half-open: a point on the right or bottom edge belongs to the next widget.
		bool inside = e->mouse.x >= left && e->mouse.x < right && e->mouse.y >= top && e->mouse.y < bottom;
		return inside ? w : nullptr;
	}
	if (e->type == WULX_UNKNOWN) {
		return nullptr;
	}
	// Keyboard and other non-pointer events belong to the focused widget only.
	return w == focus ? w : nullptr;
}

// Every widget receives the event, parent before children, whoever the owner is.
void deliver(WULX_Widget *w, WULX_Event *e)
{
	w->handle_event(e);
	// By index: a widget may reorganise its children while handling the event.
	for (size_t i = 0; i < w->children.size(); i++) {
		deliver(w->children[i], e);
	}
}

// Post-order: children are deleted before their parent.
void destroy_subtree(WULX_Widget *w)
{
	for (WULX_Widget *child : w->children) {
		destroy_subtree(child);
	}
	delete w;
}

} // namespace

WULX::WULX(WULX_Widget *main_widget, int width, int height)
    : main_widget(main_widget), focus(nullptr), width(width), height(height), offset_x(0), offset_y(0)
{
	// With no main widget, nothing is laid out and focus stays null.
	if (main_widget != nullptr) {
		layout();
		focus_something();
	}
}

WULX::~WULX()
{
	if (main_widget != nullptr) {
		destroy(main_widget);
	}
}

void WULX::destroy(WULX_Widget *widget)
{
	if (widget == nullptr) {
		return;
	}
	// Leave no dangling pointers behind in the tree or in the manager.
	if (widget->parent != nullptr) {
		widget->set_parent(nullptr);
	}
	// Focus inside the doomed subtree would dangle, so it is cleared.
	if (is_in_subtree(widget, focus)) {
		focus = nullptr;
	}
	if (widget == main_widget) {
		main_widget = nullptr;
	}
	destroy_subtree(widget);
}

void WULX::resize(int w, int h)
{
	width = w;
	height = h;
	// The tree is laid out again after every size change.
	layout();
}

void WULX::set_offset(int x, int y)
{
	offset_x = x;
	offset_y = y;
	// Offsets feed into layout, so a change re-runs it.
	layout();
}

void WULX::draw()
{
	if (main_widget != nullptr) {
		draw(main_widget);
	}
}

void WULX::draw(WULX_Widget *widget)
{
	widget->draw();
	for (size_t i = 0; i < widget->children.size(); i++) {
		draw(widget->children[i]);
	}
	// end_draw runs after all descendants have drawn, so it pairs with draw around them.
	widget->end_draw();
}

WULX_Widget *WULX::get_event_owner(WULX_Event *event)
{
	if (main_widget == nullptr || event == nullptr) {
		return nullptr;
	}
	return find_owner(main_widget, event, focus);
}

void WULX::handle_event(WULX_Event *event)
{
	if (main_widget == nullptr || event == nullptr) {
		return;
	}
	// Focus moves to a clicked focusable widget before delivery, so handlers already see the new
	// focus.
	if (event->type == WULX_MOUSE_DOWN) {
		WULX_Widget *owner = get_event_owner(event);
		if (owner != nullptr && owner->accepts_focus) {
			focus = owner;
		}
	}
	deliver(main_widget, event);
	// A widget may have emptied the manager while handling the event.
	if (event->type == WULX_FOCUS && main_widget != nullptr) {
		move_focus(event->focus.type);
	}
}

void WULX::focus_something()
{
	if (main_widget == nullptr) {
		return;
	}
	// If nothing in the tree accepts focus, the current focus is left untouched.
	if (WULX_Widget *w = first_focusable(main_widget)) {
		focus = w;
	}
}

void WULX::move_focus(int direction)
{
	if (focus != nullptr) {
		WULX_Widget *neighbour = nullptr;
		// Explicit neighbour links take priority over geometry; an unknown direction matches no
		// case and falls through to the search.
		switch (direction) {
		case WULX_FOCUS_LEFT:
			neighbour = focus->left_widget;
			break;
		case WULX_FOCUS_RIGHT:
			neighbour = focus->right_widget;
			break;
		case WULX_FOCUS_UP:
			neighbour = focus->up_widget;
			break;
		case WULX_FOCUS_DOWN:
			neighbour = focus->down_widget;
			break;
		}
		if (neighbour != nullptr) {
			focus = neighbour;
			return;
		}
	}

	// With no focus the search starts from the main widget, which grade_tree then skips as a
	// candidate.
	WULX_Widget *start = focus != nullptr ? focus : main_widget;
	int dx = 0, dy = 1;            // down, and any unknown direction
	int side_dx = -1, side_dy = 0; // the perpendicular tried when nothing lies that way
	switch (direction) {
	case WULX_FOCUS_LEFT:
		dx = -1, dy = 0, side_dx = 0, side_dy = -1;
		break;
	case WULX_FOCUS_RIGHT:
		dx = 1, dy = 0, side_dx = 0, side_dy = 1;
		break;
	case WULX_FOCUS_UP:
		dx = 0, dy = -1, side_dx = 1, side_dy = 0;
		break;
	}

	int found_class = 2;
	WULX_Widget *best = find_focus(main_widget, start, dx, dy, found_class);
	// The side search runs only when the main direction found nothing better than class 2, and its
	// result is used only if it lands inside its own beam. Otherwise found_class keeps the side
	// search's class for the check below.
	if (focus_sloppiness > 0 && found_class == 2) {
		WULX_Widget *side_best = find_focus(main_widget, start, side_dx, side_dy, found_class);
		if (found_class == 0) {
			focus = side_best;
			return;
		}
	}
	// With the default sloppiness of 2 this always assigns best, which may be the unchanged start.
	if (found_class <= focus_sloppiness) {
		focus = best;
	}
}

// Pointer coordinates become widget-local: a widget at (100,50) sized 20x20 turns (110,55) into
// (10,5) and (130,55) into (-1,-1). Other events are returned unchanged.
WULX_Event wulx_get_relative_event(WULX_Widget *widget, WULX_Event *event)
{
	WULX_Event result = *event;
	if (!is_pointer_event(event->type)) {
		return result;
	}
	result.mouse.x -= static_cast<float>(widget->x);
	result.mouse.y -= static_cast<float>(widget->y);
	const float w = static_cast<float>(widget->get_width());
	const float h = static_cast<float>(widget->get_height());
	if (result.mouse.x < 0.0f || result.mouse.y < 0.0f || result.mouse.x >= w || result.mouse.y >= h) {
		result.mouse.x = -1.0f;
		result.mouse.y = -1.0f;
	}
	return result;
}
