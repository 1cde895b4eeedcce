// Bitmap fonts: glyph rectangles in one sheet image, measuring, one-line drawing with colour
// codes and a drop shadow or outline, batching in a vertex-cache slot of the font's own, and
// word-wrapped text revealed over time.
//
// Text is UTF-8. "|" and two characters read as a hexadecimal byte select a palette colour
// for what follows (honoured only where asked for). In wrapped text "^" ends a page and "$"
// ends a line.
#pragma once

#include <SDL.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sprock/geometry.h"

namespace tav::gfx {

class Image;

using tav::util::Point;
using tav::util::Size;

class Font {
public:
	enum Shadow_Type : int {
		NO_SHADOW = 0,
		DROP_SHADOW = 1,
		FULL_SHADOW = 2, // an outline; any value but 0 and 1 draws one
	};

	struct Glyph {
		int x = 0, y = 0;  // top-left in the sheet, rows from the top
		int width = 0;     // the advance, also the width drawn
		int height = 0;    // the font's size
		// Where the glyph puts ink, relative to its top-left (the whole cell when unknown;
		// empty for a blank glyph).
		tav::util::Rectangle<int> ink{0, 0, -1, -1};
	};

	// One glyph rectangle as a draw emits it.
	struct Glyph_Quad {
		SDL_Color colour;
		Point<float> source;
		Size<int> size;
		Point<float> dest;
		const Glyph *glyph = nullptr; // the glyph itself; null for its shadow
	};

	// What one call of draw() was asked to draw, as the draw observer hears it.
	struct Drawn_Text {
		Font *font;
		std::string text;
		Point<float> position;
		bool interpret_codes;
		bool centre;
	};

	// How draw_wrapped lays out a text: the lines to draw and its outputs.
	struct Wrap_Layout {
		struct Line {
			std::string text;
			Point<float> position;
		};
		std::vector<Line> lines;
		int consumed = 0;
		bool full = false;
		int num_lines = 0;
		int widest = 0;
	};

	Font();
	virtual ~Font();
	Font(const Font &) = delete;
	Font &operator=(const Font &) = delete;

	// Makes glyphs for the text available and registers the font; false when the text
	// cannot be drawn.
	virtual bool cache_glyphs(std::string text) = 0;
	virtual void clear_cache() = 0;
	virtual int get_text_width(std::string text, bool interpret_codes = true);
	virtual int get_height() = 0;

	// The text without colour codes (codes) and without "^" and "$" (markers).
	static std::string strip_codes(std::string text, bool codes, bool markers);

	// Draws one line; returns the colour in effect after the last code.
	SDL_Color draw(SDL_Color colour, std::string text, Point<float> position, bool interpret_codes = true,
		bool centre = false);
	// Draws as much of the text as fits in max_lines lines of max_width pixels and as is
	// revealed after `elapsed` ms at one character per `delay` ms; returns the characters
	// consumed (see the source for the exact rules).
	int draw_wrapped(SDL_Color colour, std::string text, Point<float> position, int max_width, int line_height,
		int max_lines, int elapsed, int delay, bool dry_run, bool &full, int &num_lines, int &widest,
		bool interpret_codes = true, bool centre = false, int first_line_indent = 0);

	void enable_shadow(SDL_Color colour, Shadow_Type type);
	void disable_shadow();
	Shadow_Type get_shadow_type() const { return shadow_type; }

	void set_vertex_cache_id(unsigned id) { vertex_cache_id = id; }
	unsigned get_vertex_cache_id() const { return vertex_cache_id; }
	void start_batch();
	void end_batch();
	bool is_batching() const { return batching; }
	// Draws the text collected so far and keeps collecting.
	void flush_vertex_cache();
	void select_vertex_cache();
	void select_previous_vertex_cache();

	Image *get_sheet() const { return sheet; }
	int get_size() const { return size; }

	// The lines draw_wrapped would draw, without drawing (glyphs must be cached).
	Wrap_Layout layout_wrapped(const std::string &text, Point<float> position, int max_width, int line_height,
		int max_lines, int elapsed, int delay, bool interpret_codes, int first_line_indent);

	// Every glyph quad draw() emits for the text, shadow pass first; returns the colour in
	// effect after the last code. Nothing is drawn.
	SDL_Color layout_line(SDL_Color colour, const std::string &text, Point<float> position, bool interpret_codes,
		bool centre, const std::function<void(const Glyph_Quad &)> &emit);
	// The rectangle each glyph draw() draws for the text at position inks (shadows left out), in
	// the drawing's coordinates; glyphs without ink have none.
	std::vector<tav::util::Rectangle<float>> ink_boxes(const std::string &text, Point<float> position,
		bool interpret_codes = true, bool centre = false);
	// The top of the glyph cells of a line drawn at position (a line is get_height() high).
	float line_top(Point<float> position, bool centre = false);

	// ---- class-wide ----
	static void static_start();
	// Hears every draw() of every font before it draws (for tests that check where text goes);
	// none when empty.
	static std::function<void(const Drawn_Text &)> draw_observer;
	// clear_cache on every registered font.
	static void release_all();
	// Draws the text every batching font has collected (the graphics core, the screens and
	// the engine call it wherever pending text must reach the target).
	static void end_batches();

	// Fonts that have prepared glyphs at least once.
	static std::vector<Font *> loaded_fonts;

protected:
	// Registers the font in loaded_fonts unless it is there.
	void register_font();
	// The glyph of a code point, or null.
	const Glyph *find_glyph(unsigned code_point) const;

	std::map<unsigned, Glyph> glyphs;
	SDL_Color shadow_colour{0, 0, 0, 255};
	Shadow_Type shadow_type = NO_SHADOW;
	bool batching = false;
	unsigned vertex_cache_id = 0;
	unsigned previous_cache_id = 0;
	Image *sheet = nullptr; // owned by the concrete font
	int size = 0;

private:
	// The advance of one code point as measuring counts it.
	int measure_advance(unsigned code_point) const;
	// The advance of one code point as the pen moves when drawing.
	float pen_advance(unsigned code_point) const;
	// Where draw() starts the pen for the text at position.
	Point<float> pen_start(const std::string &text, Point<float> position, bool interpret_codes, bool centre);
};

namespace internal {
// The palette index of a colour code's two characters.
int colour_code_index(unsigned high, unsigned low);
} // namespace internal

} // namespace tav::gfx
