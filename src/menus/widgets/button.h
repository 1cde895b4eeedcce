// Buttons: the press that completes on release, the framed text or image button, and the
// title screen's main-menu buttons.
#pragma once

#include <string>

#include "menus/widgets/widget.h"

// A focusable area pressed by the action key or button, or by mouse button 1 (or a finger),
// on release after the press began on it. The owner asks pressed() once a logic tick; a press
// is reported once, and a new one starts only after the owner has asked.
class Widget_Button : public Widget {
public:
	Widget_Button(int w, int h);
	Widget_Button(float w, float h);
	Widget_Button(int w, float h);
	Widget_Button(float w, int h);

	void handle_event(WULX_Event *e) override;
	virtual bool pressed();
	void set_sound_enabled(bool enabled) { sound_enabled = enabled; }

protected:
	// Where the button is for pointer tests: its relative position when one was set.
	tav::util::Point<int> origin() const;

	bool held = false;
	bool pressed_flag = false;
	bool hover = false;
	bool sound_enabled = true;
	bool ready = true;

private:
	void complete_press();
};

// A framed button showing a text or an image, pulsing while focused.
class Widget_Text_Button : public Widget_Button {
public:
	// The colours by role; see the table in the constructor.
	enum Colour {
		FOCUS_FILL = 0,
		HOVER_FILL,
		GRADIENT_TOP,
		GRADIENT_BOTTOM,
		FOCUS_INNER,
		FOCUS_OUTER,
		INNER,
		OUTER,
		DISABLED_CONTENT,
		FOCUS_CONTENT,
		CONTENT,
		FOCUS_SHADOW,
		SHADOW,
		NUM_COLOURS = 13
	};

	explicit Widget_Text_Button(std::string text);
	// owns_image: the button deletes the image.
	Widget_Text_Button(tav::gfx::Image *image, bool owns_image);
	~Widget_Text_Button() override;

	void draw() override;
	// Fits the fixed size to the text or image and the padding.
	void set_size();
	void set_enabled(bool enabled);
	bool is_enabled() const { return enabled; }
	void set_text(std::string text);
	std::string get_text() const { return text; }

protected:
	std::string text;
	int padding = 3;
	bool enabled = true;
	SDL_Color colours[NUM_COLOURS];
	tav::gfx::Image *image = nullptr;
	bool owns_image = false;

	// The main-menu column of the colour table.
	void use_main_menu_colours();

private:
	void use_text_button_colours();
};

// The title screen's text button: main-menu colours, one pixel narrower.
class Widget_Main_Menu_Text_Button : public Widget_Text_Button {
public:
	explicit Widget_Main_Menu_Text_Button(std::string text);
};

// The title screen's icon button: main-menu colours.
class Widget_Main_Menu_Icon_Button : public Widget_Text_Button {
public:
	Widget_Main_Menu_Icon_Button(tav::gfx::Image *image, bool owns_image);
};
