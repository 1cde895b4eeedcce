// Bitmap fonts: colour codes, measuring, one-line drawing with shadows, word-wrapped text with
// reveal, and batching in the font's own vertex-cache slot.
#include "sprock/font.h"

#include <algorithm>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/sprock.h"
#include "sprock/utf8.h"
#include "sprock/util.h"
#include "sprock/vertex_cache.h"

namespace tav::gfx {

// Registry of fonts that called register_font. The destructor takes a font out again, release_all
// and end_batches walk it, and static_start empties it without touching the fonts.
std::vector<Font *> Font::loaded_fonts;
// When set, draw passes it each line (font, text, position, flags) before drawing anything.
// static_start resets it to empty.
std::function<void(const Font::Drawn_Text &)> Font::draw_observer;

namespace {

// U+00A0, the no-break space. note_missing_glyph stays silent about it.
const unsigned NO_BREAK_SPACE = 160;
// Advance in pixels for a code point with no glyph. measure_advance and pen_advance both return it
// as is, with no high-resolution scaling.
const int MISSING_ADVANCE = 5;

// Pairs a code point with the byte offset of its first byte, so a range of characters can be cut
// from the original string with its UTF-8 bytes intact.
struct Char {
	unsigned code_point;
	size_t offset; // byte offset in the text
};

// The text's code points up to its end or its first NUL.
std::vector<Char> decode(const std::string &text)
{
	// The offset is taken before utf8_char_next moves pos on. For example, "aé" gives {97, 0} and
	// {233, 1}.
	std::vector<Char> chars;
	int pos = 0;
	while ((size_t)pos < text.size() && text[(size_t)pos] != '\0') {
		size_t at = (size_t)pos;
		unsigned cp = tav::util::utf8_char_next(text, pos);
		chars.push_back({cp, at});
	}
	return chars;
}

// 'A'–'F' and 'a'–'f' map to 10–15, and '0'–'9' map to 0–9.
int hex_digit(unsigned c)
{
	if (c >= 'A' && c <= 'F') {
		return (int)c - 'A' + 10;
	}
	if (c >= 'a' && c <= 'f') {
		return (int)c - 'a' + 10;
	}
	// Anything else counts as its code minus '0', as it always has.
	return (int)c - '0';
}

void note_missing_glyph(unsigned code_point)
{
	// The no-break space has no glyph on purpose; it keeps the gap without a log line.
	if (code_point != NO_BREAK_SPACE) {
		tav::util::debugmsg("missing glyph! %u\n", code_point);
	}
}

} // namespace

// The high character gives the upper four bits. For example, "|0f" gives 0 * 16 + 15 = 15, a
// palette index.
int internal::colour_code_index(unsigned high, unsigned low)
{
	// Codes come from translation files: whatever the characters, the index stays a byte.
	return (hex_digit(high) * 16 + hex_digit(low)) & 0xff;
}

// ---- construction and registry ----

Font::Font() = default;

Font::~Font()
{
	// Erase-remove drops every occurrence of this font, so release_all and end_batches never reach
	// a destroyed font.
	loaded_fonts.erase(std::remove(loaded_fonts.begin(), loaded_fonts.end(), this), loaded_fonts.end());
}

void Font::register_font()
{
	// Registering twice leaves a single entry.
	if (std::find(loaded_fonts.begin(), loaded_fonts.end(), this) == loaded_fonts.end()) {
		loaded_fonts.push_back(this);
	}
}

const Font::Glyph *Font::find_glyph(unsigned code_point) const
{
	auto it = glyphs.find(code_point);
	// The pointer refers into the glyphs map and is null when the code point has no glyph.
	return it == glyphs.end() ? nullptr : &it->second;
}

void Font::static_start()
{
	loaded_fonts.clear();
	draw_observer = nullptr;
}

void Font::release_all()
{
	// Each registered font drops its glyph cache.
	for (Font *font : loaded_fonts) {
		font->clear_cache();
	}
}

// ---- measuring ----

std::string Font::strip_codes(std::string text, bool codes, bool markers)
{
	// Kept characters are copied byte-for-byte by their offsets, so multibyte characters survive.
	// With codes, "a|0fb" becomes "ab". With markers, every '^' and '$' goes too.
	std::vector<Char> chars = decode(text);
	std::string out;
	for (size_t i = 0; i < chars.size(); i++) {
		unsigned c = chars[i].code_point;
		if (codes && c == '|') {
			// A '|' with fewer than two characters after it drops the rest of the text.
			if (i + 2 >= chars.size()) {
				break; // a cut-off code ends the text
			}
			i += 2;
			continue;
		}
		if (markers && (c == '^' || c == '$')) {
			continue;
		}
		// A character ends where the next one starts, or at the end of the text for the last one.
		size_t end = i + 1 < chars.size() ? chars[i + 1].offset : text.size();
		out.append(text, chars[i].offset, end - chars[i].offset);
	}
	return out;
}

// High-resolution glyph widths are in units four times larger. For example, width 30 gives
// (int)(7.5 + 1) = 8.
int Font::measure_advance(unsigned code_point) const
{
	const Glyph *glyph = find_glyph(code_point);
	if (glyph == nullptr) {
		return MISSING_ADVANCE;
	}
	if (tav::sprock::use_hires_font) {
		return (int)((float)glyph->width * 0.25f + 1.0f);
	}
	return glyph->width;
}

float Font::pen_advance(unsigned code_point) const
{
	const Glyph *glyph = find_glyph(code_point);
	if (glyph == nullptr) {
		return (float)MISSING_ADVANCE;
	}
	if (tav::sprock::use_hires_font) {
		// The same rounded step as measure_advance, times four, so layout works in the larger
		// units. Width 30 gives 32.
		return 4.0f * (float)(int)((float)glyph->width * 0.25f + 1.0f);
	}
	return (float)glyph->width;
}

int Font::get_text_width(std::string text, bool interpret_codes)
{
	// Glyphs for the visible text are cached first. If that fails, the width is 0.
	if (!cache_glyphs(strip_codes(text, interpret_codes, false))) {
		return 0;
	}
	std::vector<Char> chars = decode(text);
	int sum = 0;
	for (size_t i = 0; i < chars.size(); i++) {
		unsigned c = chars[i].code_point;
		if (interpret_codes && c == '|') {
			if (i + 2 >= chars.size()) {
				break;
			}
			i += 2;
			continue;
		}
		if (find_glyph(c) == nullptr) {
			note_missing_glyph(c);
		}
		// Missing glyphs still add MISSING_ADVANCE. '^' and '$' are measured like any other
		// character here.
		sum += measure_advance(c);
	}
	// The last glyph's trailing pixel is dropped. For example, advances 5 and 6 give 10, and an
	// empty text gives -1.
	return sum - 1;
}

// ---- one line ----

SDL_Color Font::layout_line(SDL_Color colour, const std::string &text, Point<float> position, bool interpret_codes,
	bool centre, const std::function<void(const Glyph_Quad &)> &emit)
{
	// Empty text, or glyphs that can't be cached, emit nothing and hand back the colour unchanged.
	if (text.empty() || !cache_glyphs(strip_codes(text, interpret_codes, false))) {
		return colour;
	}
	bool hires = tav::sprock::use_hires_font;
	const Point<float> pen = pen_start(text, position, interpret_codes, centre);
	std::vector<Char> chars = decode(text);

	// Walks the text from the pen start, calling glyph_fn for each glyph; codes switch `current`.
	auto walk = [&](SDL_Color &current, bool follow_codes, const std::function<void(const Glyph &, float)> &glyph_fn) {
		float x = pen.x;
		for (size_t i = 0; i < chars.size(); i++) {
			unsigned c = chars[i].code_point;
			if (interpret_codes && c == '|') {
				if (i + 2 >= chars.size()) {
					break;
				}
				if (follow_codes) {
					// The two characters after '|' pick the palette entry that tints the following
					// glyphs.
					current = tav::sprock::palette[internal::colour_code_index(chars[i + 1].code_point,
						chars[i + 2].code_point)];
				}
				i += 2;
				continue;
			}
			const Glyph *glyph = find_glyph(c);
			if (glyph == nullptr) {
				note_missing_glyph(c);
			}
			else {
				glyph_fn(*glyph, x);
			}
			// The pen moves even past a missing glyph, so the gap it leaves matches
			// get_text_width.
			x += pen_advance(c);
		}
	};

	// Shadows are emitted before the glyphs so they lie underneath. Their source is the same glyph
	// shifted size + gap to the right (4, or 10 in high resolution) and k pixels larger.
	if (shadow_type != NO_SHADOW) {
		float gap = hires ? 10.0f : 4.0f;
		int k = hires ? 4 : 1;
		float e = hires ? 4.0f : 1.0f;
		// walk needs a colour to update, but the shadow pass never changes it.
		SDL_Color unused = shadow_colour;
		walk(unused, false, [&](const Glyph &g, float x) {
			if (shadow_type == DROP_SHADOW) {
				// Drop shadow at size 8, low resolution: source x = g.x + 12, region (w + 1) × (h
				// + 1), placed at the glyph's pen.
				emit({shadow_colour, {(float)g.x + (float)size + gap, (float)g.y}, {g.width + k, g.height + k},
					{x, pen.y}});
			}
			else {
				// Outline at size 8, low resolution: source x = g.x + 2 * 12 − 1 = g.x + 23 and y
				// − 1, region (w + 2) × (h + 2), placed one unit up and left.
				emit({shadow_colour, {(float)g.x + 2.0f * ((float)size + gap) - (float)k, (float)g.y - e},
					{g.width + 2 * k, g.height + 2 * k}, {x - e, pen.y - e}});
			}
		});
	}
	SDL_Color current = colour;
	walk(current, true, [&](const Glyph &g, float x) {
		// Only glyph quads carry the glyph pointer. Shadow quads leave it out, and ink_boxes skips
		// those.
		emit({current, {(float)g.x, (float)g.y}, {g.width, g.height}, {x, pen.y}, &g});
	});
	return current;
}

Point<float> Font::pen_start(const std::string &text, Point<float> position, bool interpret_codes, bool centre)
{
	// Half the text width is subtracted when centring. For example, position (100, 50), centred,
	// width 41 gives a pen at (80, 49).
	int half = centre ? get_text_width(text, interpret_codes) / 2 : 0;
	if (!tav::sprock::use_hires_font) {
		return {position.x - (float)half, position.y - 1.0f};
	}
	// In high resolution everything is multiplied by four, and the one-pixel raise applies only
	// when centred.
	return {4.0f * (position.x - (float)half), centre ? 4.0f * (position.y - 1.0f) : 4.0f * position.y};
}

float Font::line_top(Point<float> position, bool centre)
{
	// With empty text the half width comes out as 0, so this is just the pen's y, turned back to
	// screen units in high resolution.
	const float y = pen_start("", position, false, centre).y;
	return tav::sprock::use_hires_font ? y * 0.25f : y;
}

std::vector<tav::util::Rectangle<float>> Font::ink_boxes(const std::string &text, Point<float> position,
	bool interpret_codes, bool centre)
{
	// High-resolution glyphs are laid out four times larger and drawn at a quarter.
	const float unit = tav::sprock::use_hires_font ? 0.25f : 1.0f;
	std::vector<tav::util::Rectangle<float>> out;
	layout_line(tav::sprock::white, text, position, interpret_codes, centre, [&](const Glyph_Quad &q) {
		if (q.glyph == nullptr) {
			return;
		}
		// A negative ink width means the glyph records no ink box, so its whole quad counts. Boxes
		// of zero area are left out.
		const tav::util::Rectangle<int> ink = q.glyph->ink.w < 0 ? tav::util::Rectangle<int>(0, 0, q.size.w, q.size.h)
																 : q.glyph->ink;
		if (ink.w > 0 && ink.h > 0) {
			out.emplace_back((q.dest.x + (float)ink.x) * unit, (q.dest.y + (float)ink.y) * unit, (float)ink.w * unit,
				(float)ink.h * unit);
		}
	});
	return out;
}

SDL_Color Font::draw(SDL_Color colour, std::string text, Point<float> position, bool interpret_codes, bool centre)
{
	if (text.empty() || !cache_glyphs(strip_codes(text, interpret_codes, false))) {
		return colour;
	}
	if (draw_observer) {
		// The observer sees the line before any drawing happens, and also when the font has no
		// sheet.
		draw_observer({this, text, position, interpret_codes, centre});
	}
	if (sheet == nullptr) {
		// With no sheet nothing is drawn, but the layout still runs so the returned colour follows
		// the codes.
		return layout_line(colour, text, position, interpret_codes, centre, [](const Glyph_Quad &) {});
	}
	Vertex_Cache *cache = Vertex_Cache::instance();
	// While batching, quads go into the font's own vertex-cache slot and wait for end_batch or
	// end_batches. Otherwise the sheet's batch is opened and closed around this one line. Either
	// way the caller's cache slot is selected again afterwards.
	unsigned remembered = cache->get_current_cache();
	if (batching) {
		cache->select_cache(vertex_cache_id);
	}
	else {
		sheet->start_batch();
	}
	SDL_Color result = layout_line(colour, text, position, interpret_codes, centre, [&](const Glyph_Quad &q) {
		sheet->draw_region_tinted(q.colour, q.source, q.size, q.dest);
	});
	if (batching) {
		cache->select_cache(remembered);
	}
	else {
		sheet->end_batch();
	}
	return result;
}

// ---- wrapped text ----

// Lines are scanned character by character (colour codes count as three characters with no
// advance) against the line's width; a line breaks at its last space, a word wider than a
// whole line is cut (except on the first line, which then stays empty), "$" ends a line and
// "^" ends a page. Only characters revealed so far (elapsed / delay of them) are drawn.
int Font::draw_wrapped(SDL_Color colour, std::string text, Point<float> position, int max_width, int line_height,
	int max_lines, int elapsed, int delay, bool dry_run, bool &full, int &num_lines, int &widest,
	bool interpret_codes, bool centre, int first_line_indent)
{
	// Codes and the '^' and '$' markers are stripped before caching, since they are never drawn.
	if (!cache_glyphs(strip_codes(text, interpret_codes, true))) {
		return 0;
	}
	// All lines of one call share a single batch unless the caller already has one open.
	bool was_batching = batching;
	if (!was_batching) {
		start_batch();
	}
	Wrap_Layout layout = layout_wrapped(text, position, max_width, line_height, max_lines, elapsed, delay,
		interpret_codes, first_line_indent);
	if (!dry_run) {
		// The colour a line ends in carries over to the next.
		SDL_Color current = colour;
		for (const Wrap_Layout::Line &line : layout.lines) {
			current = draw(current, line.text, line.position, interpret_codes, centre);
		}
	}
	full = layout.full;
	num_lines = layout.num_lines;
	widest = layout.widest;
	if (!was_batching) {
		end_batch();
	}
	// The count is in code points, with codes and skipped break characters included, so a caller
	// can resume the text from there.
	return layout.consumed;
}

Font::Wrap_Layout Font::layout_wrapped(const std::string &text, Point<float> position, int max_width,
	int line_height, int max_lines, int elapsed, int delay, bool interpret_codes, int first_line_indent)
{
	Wrap_Layout out;
	// -1 means no limit on lines.
	if (max_lines == -1) {
		max_lines = 1000000;
	}
	// Characters revealed so far. For example, elapsed 250 and delay 50 give 5. A delay of 0 or a
	// negative elapsed reveals everything.
	const int reveal = delay != 0 ? (elapsed < 0 ? 1000000 : elapsed / delay) : 1000000;
	// One more than the width, because get_text_width drops a trailing pixel that the sum of
	// advances here still holds.
	const long long limit = max_width == INT_MAX ? (long long)INT_MAX : (long long)max_width + 1;

	std::vector<Char> chars = decode(text);
	const int total = (int)chars.size();
	// Turns a range of characters into bytes. Indices past the end stop at the end of the text.
	auto substring = [&](int from, int count) {
		size_t begin = from < total ? chars[(size_t)from].offset : text.size();
		size_t end = from + count < total ? chars[(size_t)(from + count)].offset : text.size();
		return text.substr(begin, end - begin);
	};

	enum Stop { AT_END, AT_PAGE, AT_LINE, AT_WIDTH };
	int consumed = 0;
	float y = position.y;
	bool first = true;
	while (max_lines > 0) {
		// The first line is narrower by its indent.
		const long long line_limit = first ? limit - first_line_indent : limit;

		// a. scan
		long long advance = 0;
		int taken = 0, before_space = 0;
		bool space_seen = false;
		Stop stop = AT_END;
		for (int i = consumed;; i++) {
			if (i >= total) {
				stop = AT_END;
				break;
			}
			unsigned c = chars[(size_t)i].code_point;
			if (interpret_codes && c == '|') {
				// A code takes up to three characters (fewer when cut off at the end) and adds no
				// advance.
				int code_chars = std::min(3, total - i);
				taken += code_chars;
				i += code_chars - 1;
				continue;
			}
			// Markers stop the scan without being taken. Section d skips them.
			if (c == '^' || c == '$') {
				stop = c == '^' ? AT_PAGE : AT_LINE;
				break;
			}
			int step = measure_advance(c);
			// The character that overflows is not taken. If it is a space, the break goes right
			// before it.
			if (advance + step > line_limit) {
				stop = AT_WIDTH;
				if (c == ' ') {
					space_seen = true;
					before_space = taken;
				}
				break;
			}
			advance += step;
			if (c == ' ') {
				space_seen = true;
				before_space = taken;
			}
			taken++;
		}

		// b. what the line keeps
		int keep = taken;
		// A page marker ends the layout as full only if the reveal has already passed it.
		if (stop == AT_PAGE && consumed + taken < reveal) {
			out.full = true;
		}
		else if (stop == AT_WIDTH) {
			// A later line where nothing fits ends the layout.
			if (taken == 0 && !first) {
				break; // not even one character fits a whole line
			}
			if (space_seen) {
				keep = before_space;
			}
			else if (first) {
				keep = 0;
			}
		}

		// c. what is revealed of it
		int revealed = std::clamp(reveal - consumed - 1, 0, taken);
		int shown = std::min(keep, revealed);
		std::string line = substring(consumed, shown);
		// widest covers only the shown text, so it grows as the reveal proceeds.
		out.widest = std::max(out.widest, get_text_width(line, interpret_codes));
		float x = position.x + (first ? (float)first_line_indent : 0.0f);
		out.lines.push_back({line, {x, y}});
		consumed += shown;

		// d. the break character
		bool end_after = false;
		// A space at the break is swallowed. A '^' is swallowed and ends the layout after this
		// line. A '$' is swallowed.
		if (consumed < total && chars[(size_t)consumed].code_point == ' ') {
			consumed++;
		}
		else if (consumed < total && stop == AT_PAGE && chars[(size_t)consumed].code_point == '^') {
			consumed++;
			end_after = true;
		}
		else if (consumed < total && stop == AT_LINE && chars[(size_t)consumed].code_point == '$') {
			consumed++;
		}

		// e. the next line
		y += (float)line_height;
		if (shown < keep) {
			// A partly revealed line is drawn but not counted in num_lines.
			break; // the reveal ended inside this line
		}
		out.num_lines++;
		if (out.num_lines >= max_lines) {
			out.full = true;
		}

		// f. the end
		if (consumed >= total) {
			out.full = true;
			break;
		}
		// The layout also stops once the reveal is used up or the line limit is reached.
		if (end_after || consumed >= reveal || out.num_lines >= max_lines) {
			break;
		}
		first = false;
	}
	out.consumed = consumed;
	return out;
}

// ---- shadows and batching ----

void Font::enable_shadow(SDL_Color colour, Shadow_Type type)
{
	shadow_colour = colour;
	shadow_type = type;
}

void Font::disable_shadow()
{
	shadow_type = NO_SHADOW;
}

void Font::start_batch()
{
	// The sheet's batch is opened with the font's cache slot selected, so its vertices land there.
	// The caller's slot comes back afterwards.
	if (sheet != nullptr) {
		Vertex_Cache *cache = Vertex_Cache::instance();
		unsigned remembered = cache->get_current_cache();
		cache->select_cache(vertex_cache_id);
		sheet->start_batch();
		cache->select_cache(remembered);
	}
	// The flag is set even without a sheet, so draw keeps to the batching path.
	batching = true;
}

void Font::flush_vertex_cache()
{
	if (sheet == nullptr) {
		return;
	}
	Vertex_Cache *cache = Vertex_Cache::instance();
	unsigned remembered = cache->get_current_cache();
	cache->select_cache(vertex_cache_id);
	// Ending and reopening draws what was collected while leaving the batch open.
	sheet->end_batch();
	sheet->start_batch();
	cache->select_cache(remembered);
}

void Font::end_batch()
{
	if (sheet != nullptr && batching) {
		// Draws what was collected without opening another batch.
		Vertex_Cache *cache = Vertex_Cache::instance();
		unsigned remembered = cache->get_current_cache();
		cache->select_cache(vertex_cache_id);
		sheet->end_batch();
		cache->select_cache(remembered);
	}
	batching = false;
}

void Font::select_vertex_cache()
{
	Vertex_Cache *cache = Vertex_Cache::instance();
	// Only one previous slot is stored, so two selects without a restore lose the first one.
	previous_cache_id = cache->get_current_cache();
	cache->select_cache(vertex_cache_id);
}

void Font::select_previous_vertex_cache()
{
	Vertex_Cache::instance()->select_cache(previous_cache_id);
}

void Font::end_batches()
{
	if (loaded_fonts.empty()) {
		return;
	}
	// Glyph quads are laid out four times larger in high resolution, so the modelview matrix is
	// scaled by a quarter while flushing and restored afterwards.
	bool hires = tav::sprock::use_hires_font;
	glm::mat4 modelview, proj;
	if (hires) {
		get_matrices(modelview, proj);
		glm::mat4 quarter = glm::scale(modelview, glm::vec3(0.25f, 0.25f, 1.0f));
		set_matrices(quarter, proj);
		update_projection();
	}
	for (Font *font : loaded_fonts) {
		if (font->batching && font->sheet != nullptr) {
			// Fonts stay in batching mode. Their batches are only flushed.
			font->flush_vertex_cache();
		}
	}
	if (hires) {
		set_matrices(modelview, proj);
		update_projection();
	}
}

} // namespace tav::gfx
