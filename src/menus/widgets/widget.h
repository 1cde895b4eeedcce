// The game's widget base and its plain display widgets: the framed window, the image and the label.
//
// Every screen builds its tree from the game's widget classes, which add the game's look and
// input rules to the layout library's nodes. Widgets copy the class-wide defaults when made; the
// program sets those defaults once after the engine has started (static_start, then the setters).
#pragma once

#include <SDL.h>

#include <string>

#include "sprock/font.h"
#include "wulx3/widget.h"
#include "wulx3/wulx3.h"

namespace tav::gfx {
class Image;
}

// The sounds and the action binding every widget shares.
namespace widget_input {
// The engine's button sound ("sfx/button.mml"): activations and toggles.
void play_button_sound();
// The platform's widget sound ("sfx/widget.mml"): moving a selection, scrolling, sliders.
void play_widget_sound();
// The action binding (key_b1 for keys, joy_b1 for pad buttons) in a key or pad-button event.
bool is_action_key(const WULX_Event *e);
bool is_action_button(const WULX_Event *e);
} // namespace widget_input

// Puts child under parent, after its other children: trees are built parent first.
inline void add_child(WULX_Widget *parent, WULX_Widget *child)
{
	child->set_parent(parent);
}

class Widget : public WULX_Widget {
public:
	static SDL_Color default_background_colour;
	// Sets the four class-wide defaults of the widgets and those of the lists.
	static void static_start();
	static void set_default_background_colour(SDL_Color colour) { default_background_colour = colour; }

	Widget(int w, int h);
	Widget(float w, float h);
	Widget(int w, float h);
	Widget(float w, int h);
	Widget(Fit fit, int size);
	Widget(Fit fit, float size);
	Widget();

	// Fills the widget with its background colour while its tree is the top screen's.
	void draw() override;

	void set_background_colour(SDL_Color colour) { background_colour = colour; }
	// The top screen's manager is this widget's and its focus is this widget.
	bool is_focussed() const;
	// True when the top screen's tree holds this widget.
	bool is_on_top_screen() const;
	// Re-reads the background colour from the class default.
	void start();

protected:
	SDL_Color background_colour;
};

// A framed panel: a banded gradient inside two outlines.
class Widget_Window : public Widget {
public:
	// The two outlines' width: what the window holds is drawn inside them.
	static constexpr int border_width = 2;

	Widget_Window(int w, int h) : Widget(w, h) {}
	Widget_Window(float w, float h) : Widget(w, h) {}
	Widget_Window(int w, float h) : Widget(w, h) {}
	Widget_Window(float w, int h) : Widget(w, h) {}
	Widget_Window(Fit fit, int size) : Widget(fit, size) {}
	Widget_Window(Fit fit, float size) : Widget(fit, size) {}
	void draw() override;
};

// An image at its own size, with an optional drop shadow.
class Widget_Image : public Widget {
public:
	static SDL_Color default_shadow_colour;
	static void static_start();
	static void set_default_shadow_colour(SDL_Color colour) { default_shadow_colour = colour; }

	// owns_image: the widget deletes the image.
	Widget_Image(tav::gfx::Image *image, bool owns_image);
	~Widget_Image() override;
	void draw() override;
	void set_shadow_colour(SDL_Color colour) { shadow_colour = colour; }

private:
	tav::gfx::Image *image;
	bool owns_image;
	SDL_Color shadow_colour;
};

// Wrapped text sized to its lines, in the platform font or the engine's bold font.
class Widget_Label : public Widget {
public:
	static SDL_Color default_text_colour;
	static SDL_Color default_shadow_colour;
	static void static_start();
	static void set_default_text_colour(SDL_Color colour) { default_text_colour = colour; }
	static void set_default_shadow_colour(SDL_Color colour) { default_shadow_colour = colour; }

	// A negative max_width means no wrapping.
	Widget_Label(std::string text, int max_width, bool bold);
	void draw() override;

	void set_text(std::string text);
	std::string get_text() const { return text; }
	void set_max_width(int width);
	int get_max_width() const { return max_width; }
	void set_text_colour(SDL_Color colour) { text_colour = colour; }
	void set_shadow_colour(SDL_Color colour) { shadow_colour = colour; }
	void set_shadow_type(tav::gfx::Font::Shadow_Type type) { shadow_type = type; }
	// Shadow type 1 and the class-default colours.
	void start();
	// The font the text is measured and drawn in.
	tav::gfx::Font *label_font() const;

private:
	std::string text;
	int max_width;
	SDL_Color text_colour;
	SDL_Color shadow_colour;
	tav::gfx::Font::Shadow_Type shadow_type = tav::gfx::Font::DROP_SHADOW;
	bool bold;
};
