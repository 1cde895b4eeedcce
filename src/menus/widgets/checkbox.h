// A check box with its text before it, toggled on release of the action key or the pointer.
#pragma once

#include <string>

#include "menus/widgets/widget.h"
#include "sprock/geometry.h"

class Widget_Checkbox : public Widget {
public:
	Widget_Checkbox(std::string text, bool checked);
	void draw() override;
	void handle_event(WULX_Event *e) override;
	bool is_checked() const { return checked; }
	const std::string &get_text() const { return text; }
	// The outline drawn around the focused box, two pixels outside it.
	tav::util::Rectangle<int> focus_frame() const;
	// A disabled box takes no focus and ignores every event.
	void set_disabled(bool disabled) { set_accepts_focus(!disabled); }

private:
	void toggle();

	std::string text;
	bool checked;
	bool armed = false;
};
