// The save-slot screen: its rows read from the save files, its questions, the switch between
// the manual saves and the autosaves, and the hint that offers it.
#include "menus/save_slot_gui.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "core/globals.h"
#include "menus/menu_palette.h"
#include "menus/widgets/list.h"
#include "menus/widgets/row_lists.h"
#include "menus/widgets/widget.h"
#include "sprock/cd.h"
#include "sprock/font.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "wulx3/wulx3.h"

#include "core/saves.h"
#include "sprock/error.h"
#include "sprock/json.h"
#include "sprock/util.h"
#include "velk/save.h"

using tav::util::JSON;

namespace {

// Numbers of -2 mark the slot as damaged for the list; the text stays empty.
Save_Slot_Row corrupt_row()
{
	Save_Slot_Row row;
	row.numbers = {-2, -2};
	row.corrupt = true;
	return row;
}

} // namespace

// A missing file gives a default row: not existing, not corrupt, with numbers (-1, -1). Any other
// load error is logged and gives a corrupt row.
Save_Slot_Row read_save_slot(int slot, const std::string &prefix)
{
	std::unique_ptr<JSON> save;
	try {
		save = load_savegame(slot, prefix);
	}
	catch (const tav::util::FileNotFoundError &) {
		return Save_Slot_Row();
	}
	catch (const tav::util::Error &e) {
		tav::util::debugmsg("Corrupt save, error=%s\n", e.error_message.c_str());
		return corrupt_row();
	}
	// Each lookup is skipped when its parent is missing, so a save lacking any of these keys falls
	// into the corrupt branch below. The keys are written with their quotes.
	JSON::Node *root = save ? save->get_root() : nullptr;
	JSON::Node *players = root ? root->find("\"players\"") : nullptr;
	JSON::Node *game = root ? root->find("\"game\"") : nullptr;
	JSON::Node *play_time = game ? game->find("\"play_time\"") : nullptr;
	// A save made before the second member joined is still a save.
	if (players == nullptr || players->children.empty() || players->children.size() > 2 || play_time == nullptr) {
		tav::util::debugmsg("Corrupt save, error=%s\n", "no party or play time");
		return corrupt_row();
	}
	// The second entry defaults to no_member, so a party of one keeps that marker.
	int experience[2] = {0, Widget_Save_Game_List::no_member};
	for (size_t i = 0; i < players->children.size(); i++) {
		JSON::Node *node = players->children[i]->find("\"experience\"");
		if (node == nullptr) {
			tav::util::debugmsg("Corrupt save, error=%s\n", "a member without experience");
			return corrupt_row();
		}
		// i is at most 1 here, because parties larger than two were rejected above.
		experience[i] = velk::json_to_integer(node);
	}
	Save_Slot_Row row;
	row.text = play_time_to_string(velk::json_to_integer(play_time));
	row.numbers = {experience[0], experience[1]};
	row.exists = true;
	return row;
}

std::vector<Save_Slot_Row> read_save_slots(bool is_auto)
{
	std::vector<Save_Slot_Row> rows;
	for (int slot = 0; slot < num_save_slots; slot++) {
		// Slot numbers run from 0 to num_save_slots - 1, with the prefix "auto" or "save".
		rows.push_back(read_save_slot(slot, is_auto ? "auto" : "save"));
	}
	return rows;
}

// ---- the screen ----

namespace {

constexpr int text_manual_caption = 1508;
constexpr int text_auto_caption = 1709;
constexpr int text_to_manual = 1643;
constexpr int text_to_auto = 1644;
constexpr int text_erase = 1507;
constexpr int text_overwrite = 1509;
constexpr int text_load_question = 1510;

tav::gfx::Image *selection_arrow()
{
	Ferrowyn_Globals *game = game_globals();
	// Without game globals the arrow is null and arrow_size gives 0 by 0, so the hint layout is
	// still computed.
	return game ? game->selection_arrow.get() : nullptr;
}

tav::util::Size<int> arrow_size()
{
	tav::gfx::Image *arrow = selection_arrow();
	return arrow ? arrow->size : tav::util::Size<int>(0, 0);
}

} // namespace

Save_Slot_GUI::Save_Slot_GUI(bool saving, int selected, Dialog_Callback callback, void *callback_data, bool is_auto)
	: callback(callback), callback_data(callback_data), selected_slot(selected), saving(saving), is_auto(is_auto)
{
	set_caption(velk::translate(text_manual_caption));
	const int fh = dialogs::font_height();
	auto *root = new Widget(1.0f, 1.0f);
	// The list is 90% of the width and five font heights tall. A saving screen moves it down by
	// one bold line.
	auto *save_list = new Widget_Save_Game_List(0.9f, 5 * fh);
	save_list->set_centre_x(true);
	save_list->set_centre_y(true);
	if (saving) {
		save_list->set_padding_top(dialogs::bold_height());
	}
	save_list->set_text_shadow_colour(tav::sprock::black);
	save_list->set_parent(root);
	list = save_list;
	// set_text puts the selection back on row 0, so the requested row is selected after it.
	set_text();
	list->set_selected(selected);
	gui = new WULX(root, tav::sprock::screen_size.w, tav::sprock::screen_size.h);
	gui->set_focus(list);
}

Save_Slot_GUI::~Save_Slot_GUI() = default;

Widget_Save_Game_List *Save_Slot_GUI::get_save_list() const
{
	// The cast holds because list is set only in the constructor, to a Widget_Save_Game_List.
	return static_cast<Widget_Save_Game_List *>(list);
}

void Save_Slot_GUI::set_text()
{
	std::vector<std::string> texts;
	std::vector<std::pair<int, int>> numbers;
	const std::vector<Save_Slot_Row> rows = read_save_slots(is_auto);
	// read_save_slots always returns num_save_slots rows, so rows[i] is valid. exists and corrupt
	// are indexed by slot number.
	for (int i = 0; i < num_save_slots; i++) {
		texts.push_back(rows[i].text);
		numbers.push_back(rows[i].numbers);
		exists[i] = rows[i].exists;
		corrupt[i] = rows[i].corrupt;
	}
	get_save_list()->set_items(std::move(texts), std::move(numbers));
}

void Save_Slot_GUI::load()
{
	// The caller is answered at most once, however many confirmations arrive.
	if (answered) {
		return;
	}
	answered = true;
	// Clamping keeps the array index in range; a selected_slot of -1 answers slot 0.
	const int slot = std::clamp(selected_slot, 0, num_save_slots - 1);
	// exists tells the caller whether the chosen slot already holds a save.
	Save_Slot_Result result{slot, exists[slot], callback_data, is_auto};
	if (callback != nullptr) {
		callback(&result);
	}
	// Answered, the panel fades where it stands instead of sliding.
	set_transition(true);
	exit();
}

void Save_Slot_GUI::erase()
{
	const int slot = std::clamp(selected_slot, 0, num_save_slots - 1);
	// The result of std::remove is not checked. The re-read shows whatever the files now hold.
	std::remove(save_filename(slot, is_auto ? "auto" : "save").c_str());
	set_text();
}

void Save_Slot_GUI::answer_back()
{
	answered = true;
	widget_input::play_button_sound();
	// Backed out: only the slot is meaningful, the rest is zero.
	Save_Slot_Result result{-1, false, callback_data, false};
	if (callback != nullptr) {
		callback(&result);
	}
	start_sliding_out();
}

void Save_Slot_GUI::change_guis()
{
	if (switching) {
		return;
	}
	// The other screen starts on row 0 with the same mode and callback. It stays owned here until
	// update pushes it when the switch ends.
	other_screen = std::make_unique<Save_Slot_GUI>(saving, 0, callback, callback_data, !is_auto);
	other_screen->set_caption(velk::translate(is_auto ? text_manual_caption : text_auto_caption));
	other_screen->set_fading(false, false);
	switch_start = velk::Globals::get_ticks();
	widget_input::play_widget_sound();
	switching = true;
}

float Save_Slot_GUI::get_change_p() const
{
	// Elapsed time is clamped at 0. The ratio is squared, so 125 ms of a 250 ms switch gives 0.5,
	// squared to 0.25; anything past the duration gives 1.
	const velk::Ticks elapsed = std::max<velk::Ticks>(0, velk::Globals::get_ticks() - switch_start);
	const float p = static_cast<float>(elapsed) / switch_duration;
	return p > 1.0f ? 1.0f : p * p;
}

tav::util::Rectangle<int> Save_Slot_GUI::hint_rectangle(bool is_auto, tav::util::Size<int> size, int fh, int tw,
	int bh, tav::util::Size<int> arrow)
{
	// y sits 5% of the height plus one font height above the bottom: with h = 240 and fh = 10, y =
	// 218. The arrow is centred on a bold line, so a 12-high arrow with bh = 8 gives ay = 216.
	const int y = static_cast<int>(size.h - (size.h * 0.05f + fh));
	const int ay = y - (arrow.h - bh) / 2;
	if (is_auto) {
		// On the autosave screen the arrow is centred at one eighth of the width, with the text to
		// its right. With w = 320 and a 12-wide arrow, ax = 34.
		const int ax = -(arrow.w / 2) + size.w / 8;
		return {ax, ay, arrow.w + tw + 2, arrow.h - 1};
	}
	// On the manual screen the arrow is centred at seven eighths of the width, with the text to
	// its left, so the box starts tw + 3 pixels before the arrow.
	const int ax = -(arrow.w / 2) + 7 * size.w / 8;
	return {ax - tw - 3, ay, arrow.w + tw + 2, arrow.h - 1};
}

Save_Slot_GUI::Hint Save_Slot_GUI::hint() const
{
	const tav::util::Size<int> size = tav::sprock::screen_size;
	const int fh = dialogs::font_height();
	Hint h;
	h.text = velk::translate(is_auto ? text_to_manual : text_to_auto);
	h.text_width = dialogs::text_width(h.text);
	h.box = hint_rectangle(is_auto, size, fh, h.text_width, dialogs::bold_height(), arrow_size());
	h.text_y = static_cast<int>(size.h - (size.h * 0.05f + fh));
	// The arrow goes at the box's start on the autosave screen, and after the text plus a 3-pixel
	// gap on the manual screen.
	h.arrow = {is_auto ? h.box.x : h.box.x + h.text_width + 3, h.box.y};
	return h;
}

bool Save_Slot_GUI::hits_hint(const WULX_Event *event) const
{
	const Hint h = hint();
	// The mouse position is truncated to a whole pixel and tested as a 1 by 1 box against the
	// hint's box.
	const float x = static_cast<float>(static_cast<int>(event->mouse.x));
	const float y = static_cast<float>(static_cast<int>(event->mouse.y));
	using P = tav::util::Point<float>;
	return tav::cd::box_box(P(x, y), P(x + 1, y + 1), P(static_cast<float>(h.box.x), static_cast<float>(h.box.y)),
		P(static_cast<float>(h.box.x + h.box.w), static_cast<float>(h.box.y + h.box.h)));
}

void Save_Slot_GUI::handle_event(WULX_Event *event)
{
	// No presses are taken while the panel slides, the switch runs, or after an answer.
	if (!takes_presses()) {
		return;
	}
	if (dialogs::is_back(event)) {
		answer_back();
		return;
	}
	// The autosaves are never offered for saving.
	if (!saving) {
		// Left leads from the autosaves to the manual saves and right leads the other way,
		// matching where draw places the other screen.
		const int towards_other = is_auto ? WULX_FOCUS_LEFT : WULX_FOCUS_RIGHT;
		if ((event->type == WULX_FOCUS && event->focus.type == towards_other) ||
			(event->type == WULX_MOUSE_DOWN && hits_hint(event))) {
			change_guis();
			return;
		}
	}
	Sliding_Menu_GUI::handle_event(event);
}

void Save_Slot_GUI::ask(int text_id, Dialog_Callback answer, bool no_first)
{
	// This screen is the question's callback data. no_first starts the question on No, which the
	// erase questions use.
	auto *question = new Yes_No_GUI(velk::translate(text_id), true, answer, this, true);
	if (no_first) {
		question->set_selected(false);
	}
	tav::sprock::guis.push_back(question);
}

void Save_Slot_GUI::update()
{
	// The base update runs first, so the slide advances even while switching.
	Sliding_Menu_GUI::update();
	if (switching) {
		if (velk::Globals::get_ticks() - switch_start >= switch_duration && other_screen) {
			// Ownership passes to the GUI stack when the switch ends, and this screen then exits.
			tav::sprock::guis.push_back(other_screen.release());
			exit();
		}
		return;
	}
	// Rows are not acted on while the panel slides or fades out, or after the caller has been
	// answered.
	if (is_sliding() || answered || is_transitioning_out()) {
		return;
	}
	const int row = list->pressed();
	// pressed gives a negative value when no row was pressed this frame.
	if (row < 0 || row >= num_save_slots) {
		return;
	}
	selected_slot = row;
	// An existing save asks to overwrite or to load. A damaged one asks to erase, with No selected
	// first.
	if (exists[row]) {
		if (saving) {
			ask(text_overwrite, overwrite_callback, false);
		} else {
			ask(text_load_question, load_callback, false);
		}
	} else if (corrupt[row]) {
		ask(text_erase, erase_callback, true);
	} else {
		// Saving into an empty slot needs no question; loading one starts a new game there.
		load();
	}
}

void Save_Slot_GUI::overwrite_callback(void *record)
{
	auto *r = static_cast<Yes_No_Result *>(record);
	// Overwriting happens only on a Yes that was not cancelled.
	if (r->yes && !r->cancelled) {
		static_cast<Save_Slot_GUI *>(r->callback_data)->load();
	}
}

void Save_Slot_GUI::load_callback(void *record)
{
	auto *r = static_cast<Yes_No_Result *>(record);
	auto *screen = static_cast<Save_Slot_GUI *>(r->callback_data);
	// Cancelling does nothing. A No is followed by the erase question.
	if (r->cancelled) {
		return;
	}
	if (r->yes) {
		screen->load();
	} else {
		// Not loading it may mean it is unwanted: offer to erase it.
		screen->ask(text_erase, erase_callback, true);
	}
}

void Save_Slot_GUI::erase_callback(void *record)
{
	auto *r = static_cast<Yes_No_Result *>(record);
	// Erasing happens only on a Yes that was not cancelled.
	if (r->yes && !r->cancelled) {
		static_cast<Save_Slot_GUI *>(r->callback_data)->erase();
	}
}

namespace {

// Shifts the modelview horizontally by dx and applies it together with the unchanged projection.
void set_translated(const glm::mat4 &modelview, const glm::mat4 &projection, float dx)
{
	glm::mat4 moved = glm::translate(modelview, glm::vec3(dx, 0.0f, 0.0f));
	glm::mat4 proj = projection;
	tav::gfx::set_matrices(moved, proj);
	tav::gfx::update_projection();
}

} // namespace

void Save_Slot_GUI::draw()
{
	if (switching && other_screen) {
		const float q = get_change_p();
		const float w = static_cast<float>(tav::sprock::screen_size.w);
		// The current matrices are saved here and restored in draw_fore once this screen's
		// foreground is drawn.
		tav::gfx::get_matrices(switch_modelview, switch_projection);
		// The manual screen stands to the left of the autosave screen.
		set_translated(switch_modelview, switch_projection, is_auto ? -(1.0f - q) * w : (1.0f - q) * w);
		other_screen->draw_back();
		other_screen->draw();
		other_screen->draw_fore();
		// This screen's own drawing moves off by q widths in the opposite direction.
		set_translated(switch_modelview, switch_projection, is_auto ? q * w : -q * w);
	}
	Sliding_Menu_GUI::draw();
}

void Save_Slot_GUI::draw_fore()
{
	Sliding_Menu_GUI::draw_fore();
	// The hint shows for the first 250 ms of every 500 ms, only while loading, at rest, and when
	// this screen is on top.
	if (!is_sliding() && !saving && !switching && !tav::sprock::guis.empty() && tav::sprock::guis.back() == this &&
		velk::Globals::get_ticks() % 500 < 250) {
		draw_hint();
	}
	if (switching && other_screen) {
		// Undoes the translation that draw left in place for this screen.
		tav::gfx::set_matrices(switch_modelview, switch_projection);
		tav::gfx::update_projection();
	}
}

void Save_Slot_GUI::draw_hint()
{
	const Hint h = hint();
	if (tav::gfx::Image *arrow = selection_arrow()) {
		// The image points left, to the saved games; flipped left to right, to the autosaves.
		arrow->start_batch();
		// Frame 0 is drawn on the autosave screen and frame 1 on the manual screen.
		arrow->draw({static_cast<float>(h.arrow.x), static_cast<float>(h.arrow.y)}, is_auto ? 0 : 1);
		arrow->end_batch();
	}
	tav::gfx::Font *font = tav::sprock::font;
	if (font == nullptr) {
		return;
	}
	font->enable_shadow(tav::sprock::palette[hint_outline], tav::gfx::Font::FULL_SHADOW);
	// The text goes 2 pixels right of the arrow on the autosave screen, and 2 pixels left of it on
	// the manual screen.
	const float x = is_auto ? h.arrow.x + arrow_size().w + 2 : h.arrow.x - h.text_width - 2;
	font->draw(tav::sprock::palette[hint_colour], h.text, {x, h.text_y + 0.5f}, true, false);
	font->disable_shadow();
	tav::gfx::Font::end_batches();
}
