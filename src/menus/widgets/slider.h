// A slider of a few stops: left and right step it, a press or drag sets it where the pointer is.
#pragma once

#include "menus/widgets/widget.h"

class Widget_Slider : public Widget {
public:
	// stops: how many values (0 to stops - 1); value: the first one shown.
	Widget_Slider(int width, int stops, int value);
	void draw() override;
	void handle_event(WULX_Event *e) override;
	int get_value() const { return value; }

private:
	void follow_pointer(float x);

	int stops;
	int value;
	bool dragging = false;
};
