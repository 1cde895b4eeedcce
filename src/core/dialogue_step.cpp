// The dialogue box: paging, the map freeze and the banded drawing.
#include "core/dialogue_step.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

#include "core/general.h"
#include "core/globals.h"
#include "core/story/area_script.h"
#include "sprock/font.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/mml.h"
#include "sprock/pixel_font.h"
#include "sprock/primitives.h"
#include "sprock/shader.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/tilemap.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/general.h"
#include "velk/input.h"
#include "velk/map_entity.h"
#include "velk/omnipresent.h"
#include "velk/output.h"
#include "velk/task.h"
#include "wulx3/event.h"

using tav::util::Point;
using tav::util::Size;

namespace {

// Both the box's height and the paging count two lines per page.
constexpr int lines_per_page = 2;
constexpr int box_gap = 5;

// Only first presses count: button b1 on the keyboard or joystick, or any mouse button; repeats
// are ignored. The globals must exist.
bool is_confirm(const WULX_Event &event)
{
	const velk::Globals &g = *velk::globals;
	switch (event.type) {
	case WULX_KEY_DOWN:
		return event.keyboard.code == g.key_b1 && !event.keyboard.is_repeat;
	case WULX_MOUSE_DOWN:
		return !event.mouse.is_repeat;
	case WULX_JOY_DOWN:
		return event.joystick.button == g.joy_b1 && !event.joystick.is_repeat;
	default:
		return false;
	}
}

} // namespace

// A null game gives no box. The given monitor and every step queued in next_dialogue_monitors
// watch this box. The queue is emptied, so those steps watch only this one.
Dialogue_Step *add_dialogue_box(velk::Game *game, std::string tag, std::string text, velk::Dialogue_Type type,
	velk::Dialogue_Position position, velk::Step *monitor, bool darken)
{
	if (game == nullptr)
		return nullptr;
	velk::Task *task = new_task_in(game);
	auto *step = new Dialogue_Step(std::move(tag), std::move(text), type, position, task, darken);
	if (monitor)
		step->add_monitor(monitor);
	if (velk::globals) {
		for (velk::Step *waiting : velk::globals->next_dialogue_monitors)
			step->add_monitor(waiting);
		velk::globals->next_dialogue_monitors.clear();
	}
	task->take_step(step);
	return step;
}

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx); for example, "héllo" is 6
// bytes but counts 5.
int utf8_length(const std::string &text)
{
	int n = 0;
	for (unsigned char c : text)
		if ((c & 0xC0) != 0x80)
			n++;
	return n;
}

// Example: utf8_tail("héllo", 2) passes the lead bytes of 'h' and 'é', skips é's continuation byte
// and stops at byte 3, giving "llo". A from at or past the count gives an empty string.
std::string utf8_tail(const std::string &text, int from)
{
	size_t i = 0;
	int seen = 0;
	for (; i < text.size(); i++) {
		if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
			if (seen == from)
				break;
			seen++;
		}
	}
	return text.substr(i);
}

Dialogue_Step::Dialogue_Step(std::string tag, std::string text, velk::Dialogue_Type type,
	velk::Dialogue_Position position, velk::Task *task, bool darken) :
	velk::Step(task), tag(std::move(tag)), text(std::move(text)), type(type), position(position), darken(darken)
{
}

Dialogue_Step::~Dialogue_Step()
{
	// A box deleted while open (its game ended) must not leave the map frozen.
	if (frozen)
		thaw_map();
}

// Null out-pointers are skipped. The margins are 3% of the screen, and the inner height is two
// lines of font height + 4. Example: 320x240 with font height 8 gives inner 24 and margins (9, 7).
// A box not at the top gets top 240 - 1 - 7 - 24 = 208 and its text at (12, 211).
void Dialogue_Step::get_positions(int *h, int *gap, int *y, Size<int> *margins, Point<int> *text_position,
	velk::Dialogue_Position position)
{
	const int W = tav::sprock::screen_size.w;
	const int H = tav::sprock::screen_size.h;
	const int font_height = tav::sprock::font ? tav::sprock::font->get_height() : 0;
	const int inner = lines_per_page * (font_height + 4);
	const Size<int> m(int(0.03 * W), int(0.03 * H));
	const int top = position == velk::DIALOGUE_TOP ? m.h : H - 1 - m.h - inner;
	if (h)
		*h = inner;
	if (gap)
		*gap = box_gap;
	if (margins)
		*margins = m;
	if (y)
		*y = top;
	if (text_position)
		*text_position = Point<int>(m.w + 3, top + 3);
}

// A message has no reveal (-1 shows everything); speech reveals from now. An automatic position is
// settled once here: the bottom in battle, otherwise chosen from the leader. Only a box outside
// battle freezes the map.
void Dialogue_Step::start()
{
	const velk::Ticks now = velk::Globals::get_ticks();
	reveal_start = type == velk::DIALOGUE_MESSAGE ? -1 : now;
	open_time = now;
	tag_width = velk::globals->bold_font ? std::max(0, velk::globals->bold_font->get_text_width(tag, true)) : 0;
	in_battle = velk::globals->battle_game != nullptr;
	if (position == velk::DIALOGUE_AUTO)
		position = in_battle ? velk::DIALOGUE_BOTTOM : automatic_position();
	if (!in_battle)
		freeze_map();
}

// When the map is shorter than the screen, the box goes to the top if the leader stands below the
// middle row. Example: 10 rows, leader on row 7, d = 2.5. Otherwise p is the leader's pixel y plus
// half a tile. A p under half the screen counts as near the map's top edge, so the box goes to the
// bottom; near the bottom edge it goes to the top. Between those, or on the middle row, facing
// south puts the box at the top.
velk::Dialogue_Position Dialogue_Step::automatic_position() const
{
	velk::Map_Entity *lead = party_leader();
	velk::Area *area = current_area();
	if (lead == nullptr || area == nullptr || area->get_tilemap() == nullptr)
		return velk::DIALOGUE_BOTTOM;
	const int ts = tav::sprock::tile_size;
	const int H = tav::sprock::screen_size.h;
	const int map_height = area->get_tilemap()->get_size().h;
	const int tile_y = lead->get_position().y;
	const bool faces_south = lead->get_direction() == velk::DIRECTION_SOUTH;
	if (ts * map_height < H) {
		const float d = tile_y - (map_height - 1) * 0.5f;
		if (d != 0)
			return d > 0 ? velk::DIALOGUE_TOP : velk::DIALOGUE_BOTTOM;
		return faces_south ? velk::DIALOGUE_TOP : velk::DIALOGUE_BOTTOM;
	}
	const int p = int(ts * (tile_y + lead->get_offset().y)) + ts / 2;
	if (H / 2 - p > 0)
		return velk::DIALOGUE_BOTTOM;
	if (H / 2 + p > ts * map_height)
		return velk::DIALOGUE_TOP;
	return faces_south ? velk::DIALOGUE_TOP : velk::DIALOGUE_BOTTOM;
}

// Input is paused even without an area. When an earlier box outside battle is already open, the
// last one found passes on its saved pause state, because the system already reads paused. Only
// sprites that were running are stopped and recorded, so thaw restarts just those. The leader's
// movement is also ended.
void Dialogue_Step::freeze_map()
{
	velk::pause_player_input(true);
	frozen = true;
	velk::Area *area = current_area();
	if (area == nullptr)
		return;
	movement_system = area->get_entity_movement_system();
	Dialogue_Step *earlier = nullptr;
	for (Dialogue_Step *other : find_steps<Dialogue_Step>(velk::globals->area_game))
		if (other != this && other->is_initialised() && !other->in_battle)
			earlier = other;
	if (earlier)
		movement_was_paused = earlier->movement_was_paused;
	else if (movement_system)
		movement_was_paused = movement_system->is_paused();
	if (movement_system)
		movement_system->set_paused(true);
	for (velk::Map_Entity *entity : area->get_entities()) {
		tav::gfx::Sprite *sprite = entity->get_sprite();
		if (sprite && sprite->is_started()) {
			sprite->stop();
			stopped_sprites.push_back(sprite);
		}
	}
	if (velk::Map_Entity *lead = party_leader())
		if (velk::Map_Entity_Input_Step *input = lead->get_input_step())
			input->end_movement();
}

// Input always resumes; movement and sprites are restored only when the same movement system is
// still current.
void Dialogue_Step::thaw_map()
{
	frozen = false;
	velk::pause_player_input(false);
	// The area may have been left while the box was open: its system and sprites are gone then.
	velk::Area *area = current_area();
	if (area == nullptr || area->get_entity_movement_system() != movement_system)
		return;
	if (movement_system)
		movement_system->set_paused(movement_was_paused);
	for (tav::gfx::Sprite *sprite : stopped_sprites)
		sprite->start();
	stopped_sprites.clear();
}

// Runs while open and for transition_time after dismissal, so the fade-out can draw.
bool Dialogue_Step::run()
{
	if (!dismissed)
		return true;
	return velk::Globals::get_ticks() - dismiss_time < transition_time;
}

// Negative means the whole page shows at once (a message, or a press skipped the reveal).
int Dialogue_Step::revealed_time() const
{
	return reveal_start < 0 ? -1 : int(velk::Globals::get_ticks() - reveal_start);
}

// Lays out the rest of the text with the same width, line spacing and reveal as draw_fore, without
// drawing. It returns how many code points fit this page and whether they have all been revealed.
// Without a font, all the remaining text counts as one revealed page.
int Dialogue_Step::measure_page(bool &revealed)
{
	const int W = tav::sprock::screen_size.w;
	Size<int> margins;
	get_positions(nullptr, nullptr, nullptr, &margins, nullptr, position);
	tav::gfx::Font *font = tav::sprock::font;
	int lines = 0, widest = 0;
	revealed = true;
	if (font == nullptr)
		return utf8_length(text) - offset;
	tav::gfx::Font::Wrap_Layout layout = font->layout_wrapped(utf8_tail(text, offset), {0, 0},
		W - 2 * margins.w - 7, font->get_height() + 2, lines_per_page, revealed_time(), reveal_delay, true, tag_width);
	(void)lines;
	(void)widest;
	revealed = layout.full;
	return layout.consumed;
}

// A press on a page still revealing only finishes the reveal. On a revealed page it plays the
// button sound and either moves offset past the page and restarts the reveal, or, on the last
// page, dismisses the box if allowed, signals done and ignores later presses. On the map every
// event is also passed to the leader's input step until dismissal.
void Dialogue_Step::handle_event(WULX_Event *event)
{
	if (dismissed)
		return;
	if (!done && is_confirm(*event)) {
		if (tav::sprock::font)
			tav::sprock::font->cache_glyphs(utf8_tail(text, offset));
		bool revealed = false;
		const int n = measure_page(revealed);
		if (revealed) {
			if (velk::globals->button_sound)
				velk::play_sound(velk::globals->button_sound.get());
			if (offset + n >= utf8_length(text)) {
				if (dismissable)
					dismiss();
				send_done_signal();
				done = true;
			}
			else {
				offset += n;
				reveal_start = type == velk::DIALOGUE_MESSAGE ? -1 : velk::Globals::get_ticks();
			}
		}
		else {
			reveal_start = -1;
		}
	}
	if (!dismissed && velk::globals->battle_game == nullptr)
		if (velk::Map_Entity *lead = party_leader())
			if (velk::Map_Entity_Input_Step *input = lead->get_input_step())
				input->handle_event(event);
}

// Does nothing a second time. The map thaws only outside battle, and dismiss_time starts the fade
// that run waits out.
void Dialogue_Step::dismiss()
{
	if (dismissed)
		return;
	if (!in_battle && frozen)
		thaw_map();
	dismissed = true;
	dismiss_time = velk::Globals::get_ticks();
	disown();
}

void Dialogue_Step::draw_fore()
{
	// The first call of a frame only asks the always-present game to call again after the screens.
	const bool register_only = draw_counter % 2 == 0;
	draw_counter++;
	if (register_only && velk::globals->omnipresent_game) {
		velk::globals->omnipresent_game->hook_draw_fore(this);
		return;
	}
	// Without the always-present game the extra increment keeps the counter even, so every call
	// draws.
	if (register_only)
		draw_counter++;

	const velk::Ticks now = velk::Globals::get_ticks();
	const int W = tav::sprock::screen_size.w;
	const int H = tav::sprock::screen_size.h;
	const SDL_Color *palette = tav::sprock::palette;
	Ferrowyn_Globals *game = game_globals();

	tav::gfx::Font::end_batches();
	if (darken)
		tav::gfx::draw_filled_rectangle(make_translucent(tav::sprock::black, 0.75f), {0, 0}, Size<float>(W, H));

	int h = 0, y = 0;
	Size<int> margins;
	Point<int> text_pos;
	get_positions(&h, nullptr, &y, &margins, &text_pos, position);
	// B is the box's full height including the gap; a box not at the top moves up by the gap.
	const int B = h + box_gap;
	if (position != velk::DIALOGUE_TOP) {
		y -= box_gap;
		text_pos.y -= box_gap;
	}

	// After dismissal alpha falls as 1 - u². Only the first page slides in, from B + margin height
	// off its edge, easing to 0. Example: u 0.5 leaves 0.75 of that distance. A top box slides
	// from above, so the sign flips.
	float alpha = 1.0f;
	float slide = 0.0f;
	if (dismissed) {
		const float u = std::max(0.0f, float(now - dismiss_time) / transition_time);
		alpha = std::max(0.0f, 1.0f - u * u);
	}
	else if (offset == 0 && now - open_time < transition_time) {
		const float u = float(now - open_time) / transition_time;
		slide = (B + margins.h) * (1.0f - u * u);
		if (position == velk::DIALOGUE_TOP)
			slide = -slide;
	}

	// The saved matrices undo the slide translation at the end.
	glm::mat4 saved_mv, saved_proj;
	tav::gfx::get_matrices(saved_mv, saved_proj);
	glm::mat4 mv = glm::translate(saved_mv, glm::vec3(0.0f, slide, 0.0f));
	tav::gfx::set_matrices(mv, saved_proj);
	tav::gfx::update_projection();

	const SDL_Color text_colour = palette[20];
	const bool speech = type == velk::DIALOGUE_SPEECH;
	const SDL_Color band1 = speech ? palette[17] : palette[24];
	const SDL_Color band2 = speech ? palette[19] : palette[22];
	const SDL_Color edge = speech ? palette[17] : palette[24];

	// With the bander on, its shader takes alpha; otherwise alpha goes into the corner colours, so
	// it is never applied twice.
	SDL_Color *colours = start_bander(num_bands(B - 4), band1, band2, 1.0f);
	if (is_bander_enabled() && tav::sprock::current_shader)
		tav::sprock::current_shader->set_float("alpha", alpha);
	SDL_Color corners[4];
	for (int i = 0; i < 4; i++)
		corners[i] = make_translucent(colours[i], is_bander_enabled() ? 1.0f : alpha);
	tav::gfx::draw_filled_rectangle(corners, Point<float>(margins.w + 2, y + 2), Size<float>(W - 2 * margins.w - 4, B - 4));
	end_bander();
	tav::gfx::draw_rectangle(make_translucent(edge, alpha), Point<float>(margins.w + 1, y + 1),
		Size<float>(W - 2 * margins.w - 2, B - 2), 1);
	tav::gfx::draw_rectangle(make_translucent(palette[27], alpha), Point<float>(margins.w, y),
		Size<float>(W - 2 * margins.w, B), 1);

	tav::gfx::Shader *alpha_shader = game ? game->alpha_shader.get() : nullptr;
	use_shader(alpha_shader);
	if (alpha_shader)
		alpha_shader->set_float("alpha", alpha);

	if (velk::globals->bold_font) {
		tav::gfx::Font *bold = velk::globals->bold_font.get();
		bold->enable_shadow(edge, tav::gfx::Font::DROP_SHADOW);
		bold->draw(text_colour, tag, Point<float>(text_pos.x, text_pos.y), true, false);
		bold->disable_shadow();
	}
	// n is the count of code points drawn on this page, which decides the more-arrow below.
	int n = 0;
	if (tav::gfx::Font *font = tav::sprock::font) {
		bool full = false;
		int lines = 0, widest = 0;
		font->enable_shadow(edge, tav::gfx::Font::DROP_SHADOW);
		n = font->draw_wrapped(text_colour, utf8_tail(text, offset), Point<float>(text_pos.x, text_pos.y),
			W - 2 * margins.w - 7, font->get_height() + 2, lines_per_page, revealed_time(), reveal_delay, false, full,
			lines, widest, true, false, tag_width);
		font->disable_shadow();
	}
	tav::gfx::Font::end_batches();

	tav::gfx::Image *arrow = game ? game->down_arrow.get() : nullptr;
	tav::gfx::Image *last = game ? game->nomore.get() : nullptr;
	// The arrow shows while text remains and drops 1 px in the second half of each second. The
	// last page shows the nomore image at the arrow's place. Nothing is drawn without the arrow
	// image. Each marker gets a shadow at three offsets under it.
	if (arrow) {
		const bool more = offset + n < utf8_length(text);
		tav::gfx::Image *marker = more ? arrow : last;
		float mx = float(W - margins.w - arrow->size.w - 3);
		float my = float(y + B - arrow->size.h - 4);
		if (more && now % 1000 < 500)
			my += 1;
		if (marker) {
			const SDL_Color shadow = make_translucent(edge, alpha);
			marker->draw_tinted(shadow, {mx, my + 1});
			marker->draw_tinted(shadow, {mx + 1, my});
			marker->draw_tinted(shadow, {mx + 1, my + 1});
			marker->draw_tinted(make_translucent(text_colour, alpha), {mx, my});
		}
	}

	// Restores the default shader and the saved matrices for whatever draws next.
	tav::gfx::Font::end_batches();
	use_default_shader();
	tav::gfx::set_matrices(saved_mv, saved_proj);
	tav::gfx::update_projection();
}
