// The frame the five settings screens share: they enlarge in and shrink out, take no input while
// doing so, leave on the back binding (with the button sound, writing config.ini), and draw alike:
// a panel, the list's darker panel, the caption on top and a thin outline just outside the screen.
#pragma once

#include <string>

#include "core/general.h"
#include "sprock/geometry.h"
#include "sprock/gui.h"

class Widget;
class Widget_List;
class WULX_Event;

// A settings caption: the engine's bold font, white with a black drop shadow, centred at the top.
void draw_settings_caption(const std::string &caption);
// Where that caption is drawn.
tav::util::Rectangle<int> settings_caption_box(const std::string &caption);

// The settings lists' look: centred, one bold line of top padding below the caption, black
// text shadows, arrows in the settings grey with black shadows.
void dress_settings_list(Widget_List *list);

// The notice that the settings close to show a change (a text id).
constexpr int closing_notice_text = 1593;

class Settings_Screen : public tav::gui::GUI, public Settings_Screen_Mark {
public:
	// caption: the translated text drawn at the top.
	explicit Settings_Screen(std::string caption);
	~Settings_Screen() override;

	// Ignored while the screen enlarges or shrinks; the back binding calls back(); the rest goes
	// to the widgets.
	void handle_event(WULX_Event *event) override;
	// Panel colour over the whole screen, the list's panel (when there is a list), the widgets.
	void draw() override;
	// Caption, the outline just outside the screen, then the base.
	void draw_fore() override;
	// Opened: the screen shrinks away when it closes.
	void transition_in_done() override;

	const std::string &get_caption() const { return caption; }
	void set_caption(std::string text) { caption = std::move(text); }
	Widget_List *get_list() const { return list; }
	// True while the opening or closing transition runs.
	bool in_transition() const;

protected:
	// The back binding: the button sound, config.ini written, the screen leaves.
	virtual void back();
	// The shared list-screen tree: a full-size root holding the list (0.9 wide, five lines of
	// the platform font high, centred, one bold line of top padding, the settings colours); the
	// widget manager is made for it. The list (made at any size) becomes this screen's list.
	void build_list_tree(Widget_List *new_list);
	// The widget manager for root at the virtual screen size.
	void make_manager(Widget *root);

	std::string caption;
	Widget_List *list = nullptr; // owned by the widget tree
};
