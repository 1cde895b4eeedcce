// Every screen laid out in each of the four languages with the real fonts: each text fits the box
// laid out for it, each box stays on the screen and inside the box holding it, shown boxes do not
// cover one another, and nothing a screen draws itself (captions, the page arrows, the settings
// button, the swap hint, the title's footer, a focused check box's outline) covers a shown box.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/globals.h"
#include "core/instance.h"
#include "menus/battle_lists.h"
#include "menus/dialogs.h"
#include "menus/menu/main_menu_gui.h"
#include "menus/menu/stats_gui.h"
#include "menus/save_slot_gui.h"
#include "menus/settings/audio_settings.h"
#include "menus/settings/controls_settings.h"
#include "menus/settings/language_settings.h"
#include "menus/settings/other_settings.h"
#include "menus/settings/settings_gui.h"
#include "menus/settings/settings_screen.h"
#include "menus/settings/video_settings.h"
#include "menus/shop.h"
#include "menus/sliding_menu_gui.h"
#include "menus/title_gui.h"
#include "menus/widgets/button.h"
#include "menus/widgets/checkbox.h"
#include "menus/widgets/list.h"
#include "menus/widgets/widget.h"
#include "settings/screens_window.h"
#include "sprock/font.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/stats.h"
#include "wulx3/wulx3.h"

namespace {

using Box = tav::util::Rectangle<int>;

const char *const languages[] = {"English", "French", "Spanish", "Brazilian"};

bool overlaps(const Box &a, const Box &b)
{
	return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
		   b.y < a.y + a.h;
}

bool inside(const Box &inner, const Box &outer)
{
	return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
		   inner.y + inner.h <= outer.y + outer.h;
}

std::string show(const Box &b)
{
	std::ostringstream s;
	s << "(" << b.x << ", " << b.y << ") " << b.w << " x " << b.h;
	return s.str();
}

void no_op_callback(void *) {}

// What a screen shows, in screen coordinates.
struct Shown {
	std::string what;
	Box box;
	const WULX_Widget *widget = nullptr; // null for what the screen draws itself
};

// Plain containers draw nothing of their own (a window draws its frame behind what it holds).
bool is_container(const WULX_Widget *w)
{
	return typeid(*w) == typeid(Widget) || typeid(*w) == typeid(WULX_Widget) || typeid(*w) == typeid(Widget_Window);
}

// The text a widget shows and the size it takes in the widget's font (wrapped as the label wraps
// it); false for widgets without one.
bool text_need(const WULX_Widget *w, std::string &text, int &width, int &height)
{
	if (const auto *label = dynamic_cast<const Widget_Label *>(w)) {
		tav::gfx::Font *font = label->label_font();
		text = label->get_text();
		if (font == nullptr || text.empty()) {
			return false;
		}
		const int line = font->get_height() - 1;
		bool full = false;
		int lines = 0;
		font->draw_wrapped(tav::sprock::white, text, {0.0f, 0.0f}, label->get_max_width(), line, -1, -1, 0, true,
			full, lines, width);
		height = lines * line;
		return true;
	}
	if (const auto *button = dynamic_cast<const Widget_Text_Button *>(w)) {
		text = button->get_text();
		if (tav::sprock::font == nullptr || text.empty()) {
			return false;
		}
		width = tav::sprock::font->get_text_width(text, true);
		height = tav::sprock::font->get_height();
		return true;
	}
	return false;
}

class Screen_Boxes {
public:
	Screen_Boxes(tav::gui::GUI *screen, tav::util::Point<int> offset) : offset(offset)
	{
		if (screen->gui != nullptr && screen->gui->get_main_widget() != nullptr) {
			walk(screen->gui->get_main_widget(), nullptr);
		}
	}

	// Something the screen draws itself (for a widget: outside its box).
	void drawn(const std::string &what, const Box &box, const WULX_Widget *of = nullptr)
	{
		if (box.w > 0 && box.h > 0) {
			own.push_back({what, box, of});
		}
	}

	// Every fault found, one a line.
	std::vector<std::string> faults() const
	{
		std::vector<std::string> out;
		const Box screen{0, 0, tav::sprock::screen_size.w, tav::sprock::screen_size.h};
		for (const Shown &s : leaves) {
			if (!inside(s.box, screen)) {
				out.push_back(s.what + " at " + show(s.box) + " leaves the screen");
			}
		}
		for (const Shown &s : own) {
			if (!inside(s.box, screen)) {
				out.push_back(s.what + " at " + show(s.box) + " leaves the screen");
			}
		}
		out.insert(out.end(), nesting.begin(), nesting.end());
		out.insert(out.end(), too_small.begin(), too_small.end());
		for (size_t i = 0; i < leaves.size(); i++) {
			for (size_t j = i + 1; j < leaves.size(); j++) {
				if (overlaps(leaves[i].box, leaves[j].box)) {
					out.push_back(leaves[i].what + " at " + show(leaves[i].box) + " and " + leaves[j].what + " at " +
								  show(leaves[j].box) + " overlap");
				}
			}
		}
		for (const Shown &d : own) {
			for (const Shown &s : leaves) {
				if (s.widget != d.widget && overlaps(d.box, s.box)) {
					out.push_back(d.what + " at " + show(d.box) + " covers " + s.what + " at " + show(s.box));
				}
			}
		}
		return out;
	}

	const std::vector<Shown> &shown() const { return leaves; }

private:
	Box box_of(const WULX_Widget *w) const
	{
		return {w->get_x() + offset.x, w->get_y() + offset.y, w->get_width(), w->get_height()};
	}

	std::string name_of(const WULX_Widget *w) const
	{
		std::string text;
		int width = 0, height = 0;
		std::string kind = typeid(*w).name();
		if (text_need(w, text, width, height)) {
			return "\"" + text + "\"";
		}
		return "a " + kind;
	}

	// window: the nearest framed box holding w, whose frame what it holds must stay inside.
	void walk(WULX_Widget *w, const WULX_Widget *window)
	{
		const Box box = box_of(w);
		std::string text;
		int width = 0, height = 0;
		if (text_need(w, text, width, height) && (width > box.w || height > box.h)) {
			too_small.push_back("\"" + text + "\" needs " + std::to_string(width) + " x " + std::to_string(height) +
								" but has " + show(box));
		}
		if (auto *box_widget = dynamic_cast<Widget_Checkbox *>(w)) {
			const Box frame = box_widget->focus_frame();
			drawn("the focus outline of " + name_of(w), {frame.x + offset.x, frame.y + offset.y, frame.w, frame.h}, w);
		}
		const bool empty_label = dynamic_cast<Widget_Label *>(w) != nullptr && !text_need(w, text, width, height);
		if (w->get_children().empty() && !is_container(w) && !empty_label && box.w > 0 && box.h > 0) {
			leaves.push_back({name_of(w), box, w});
			if (window != nullptr && !inside(box, box_of(window))) {
				nesting.push_back(name_of(w) + " at " + show(box) + " leaves its window at " + show(box_of(window)));
			}
		}
		const WULX_Widget *inner = dynamic_cast<const Widget_Window *>(w) != nullptr ? w : window;
		for (WULX_Widget *child : w->get_children()) {
			walk(child, inner);
		}
	}

	tav::util::Point<int> offset;
	std::vector<Shown> leaves;
	std::vector<Shown> own;
	std::vector<std::string> nesting;
	std::vector<std::string> too_small;
};

// The boxes of a screen with what it draws itself.
Screen_Boxes boxes_of(tav::gui::GUI *screen)
{
	tav::util::Point<int> offset{0, 0};
	if (auto *menu = dynamic_cast<Menu_GUI *>(screen)) {
		const tav::util::Point<float> o = menu->get_offset();
		offset = {static_cast<int>(o.x), static_cast<int>(o.y)};
	}
	Screen_Boxes boxes(screen, offset);
	auto *menu = dynamic_cast<Menu_GUI *>(screen);
	if (menu != nullptr) {
		if (menu->left_arrow) {
			boxes.drawn("the left page arrow", Menu_GUI::arrow_box(true));
		}
		if (menu->right_arrow) {
			boxes.drawn("the right page arrow", Menu_GUI::arrow_box(false));
		}
		boxes.drawn("the swap hint", menu->swap_hint_box());
	}
	if (auto *page = dynamic_cast<Main_Menu_GUI *>(screen)) {
		boxes.drawn("the caption \"" + page->get_caption() + "\"", menu_caption_box(page->get_caption()));
		if (Main_Menu_GUI::settings_button_shown()) {
			boxes.drawn("the settings button", Main_Menu_GUI::settings_button_box());
		}
	}
	if (auto *shop = dynamic_cast<Shop_GUI *>(screen)) {
		boxes.drawn("the page name \"" + shop->page_name() + "\"", menu_caption_box(shop->page_name()));
	}
	if (auto *settings = dynamic_cast<Settings_Screen *>(screen)) {
		boxes.drawn("the caption \"" + settings->get_caption() + "\"", settings_caption_box(settings->get_caption()));
	}
	if (auto *sliding = dynamic_cast<Sliding_Menu_GUI *>(screen)) {
		boxes.drawn("the caption \"" + sliding->get_caption() + "\"", sliding->caption_box());
	}
	if (dynamic_cast<Title_GUI *>(screen) != nullptr) {
		boxes.drawn("the footer", Title_GUI::footer_box());
	}
	return boxes;
}

struct Screen_Maker {
	std::string name;
	std::function<tav::gui::GUI *()> make;
};

velk::Object object(velk::Object_Type type, int id, int quantity)
{
	return velk::globals->object_interface->make_object(type, id, quantity);
}

// Every object of a type the tables know (their names are not empty).
std::vector<velk::Object> all_objects(velk::Object_Type type)
{
	std::vector<velk::Object> out;
	for (int id = 0; id < 100; id++) {
		velk::Object o = object(type, id, 1);
		if (!o.name.empty()) {
			out.push_back(o);
		}
	}
	return out;
}

Yes_No_GUI *question(int text)
{
	return new Yes_No_GUI(velk::translate(text), true, nullptr, nullptr, true);
}

Notification_GUI *notice(int text)
{
	return new Notification_GUI(velk::translate(text), nullptr, nullptr, true);
}

template <class T> T *sized(T *screen)
{
	screen->resize(tav::sprock::screen_size);
	return screen;
}

class Screens_Fit_GL : public settings_test::Screens_Window {
protected:
	void SetUp() override
	{
		Screens_Window::SetUp();
		if (IsSkipped() || HasFatalFailure()) {
			return;
		}
		velk::globals->instance = std::make_unique<Ferrowyn_Globals::Instance>();
		velk::Globals::Instance &game = *velk::globals->instance;
		velk::Player_Stats second = game.players.at(0);
		second.name = "Brann";
		second.base.set_name("Brann");
		game.players.push_back(second);
		// The third button's help was seen: it would open a message over the list pages.
		game.set_milestone_complete(21, true);
		velk::Inventory::Slots &slots = game.inventory.get_all();
		size_t slot = 0;
		for (velk::Object_Type type : {velk::OBJECT_ITEM, velk::OBJECT_WEAPON, velk::OBJECT_ARMOUR}) {
			for (const velk::Object &o : all_objects(type)) {
				if (slot < slots.size()) {
					slots[slot] = object(o.type, o.id, 99);
					slot++;
				}
			}
		}
	}

	// The faults of the screen the maker makes, laid out and drawn once.
	std::vector<std::string> faults_of(const Screen_Maker &c)
	{
		tav::gui::GUI *screen = c.make();
		push(screen);
		frame();
		Screen_Boxes boxes = boxes_of(screen);
		std::vector<std::string> out = boxes.faults();
		tav::sprock::guis.pop_back();
		delete screen;
		return out;
	}

	std::vector<Screen_Maker> screens() const
	{
		std::vector<Screen_Maker> out = {
			{"title", [] { return new Title_GUI(); }},
			{"settings menu", [] { return new Settings_GUI(false, Settings_GUI::LANGUAGE, 0); }},
			{"language settings", [] { return new Language_Settings_GUI(); }},
			{"video settings", [] { return new Video_Settings_GUI(); }},
			{"audio settings", [] { return new Audio_Settings_GUI(); }},
			{"other settings", [] { return new Other_Settings_GUI(); }},
			{"keyboard settings", [] { return new Controls_Settings_GUI(true); }},
			{"game-pad settings", [] { return new Controls_Settings_GUI(false); }},
			{"load slots", [] { return new Save_Slot_GUI(false, 0, no_op_callback, nullptr, false); }},
			{"autosave slots", [] { return new Save_Slot_GUI(false, 0, no_op_callback, nullptr, true); }},
			{"save slots", [] { return new Save_Slot_GUI(true, 0, no_op_callback, nullptr, false); }},
			{"buy items", [] { return new Shop_GUI(0, -1, -1, true, velk::OBJECT_ITEM, all_objects(velk::OBJECT_ITEM)); }},
			{"buy weapons",
				[] { return new Shop_GUI(0, -1, -1, true, velk::OBJECT_WEAPON, all_objects(velk::OBJECT_WEAPON)); }},
			{"buy armour",
				[] { return new Shop_GUI(0, -1, -1, true, velk::OBJECT_ARMOUR, all_objects(velk::OBJECT_ARMOUR)); }},
			{"sell items", [] { return new Shop_GUI(0, -1, -1, false, velk::OBJECT_ITEM, {}); }},
			{"battle commands", [] {
				 std::vector<std::string> rows;
				 for (int id = 1347; id <= 1352; id++) {
					 rows.push_back(velk::translate(id));
				 }
				 return sized(new Battle_Multiple_Choice_GUI("", rows, -1, no_op_callback, nullptr));
			 }},
			{"battle items", [] {
				 std::vector<std::pair<int, std::string>> rows;
				 for (const velk::Object &o : all_objects(velk::OBJECT_ITEM)) {
					 rows.emplace_back(99, o.name);
				 }
				 return sized(new Battle_List_GUI(rows, 0, no_op_callback, nullptr));
			 }},
			{"battle member stats", [] { return sized(new Player_Stats_GUI(0, no_op_callback, nullptr)); }},
			{"discard how many", [] { return sized(new Get_Number_GUI(velk::translate(1500), 100, 0, no_op_callback, nullptr)); }},
			{"buy how many", [] { return sized(new Get_Number_GUI(velk::translate(1541), 100, 0, no_op_callback, nullptr)); }},
			{"sell how many", [] { return sized(new Get_Number_GUI(velk::translate(1542), 100, 0, no_op_callback, nullptr)); }},
			{"font or language notice", [] { return sized(notice(1593)); }},
			{"saved notice", [] { return sized(notice(1437)); }},
			{"save failed notice", [] { return sized(notice(1438)); }},
		};
		// The questions: the inn's, the scroll dealer's, the save slots' and the controls'.
		for (int text : {1087, 1262, 1457, 1728, 1373, 1393, 1507, 1509, 1510}) {
			out.push_back({"question " + std::to_string(text), [text] { return sized(question(text)); }});
		}
		for (int page = PAGE_PROGRESS; page < NUM_MENU_PAGES; page++) {
			for (int member : {0, 1}) {
				out.push_back({menu_name(page) + " page of member " + std::to_string(member), [page, member] { return make_menu_page(page, member); }});
			}
		}
		return out;
	}
};

TEST_F(Screens_Fit_GL, TheStatsPageShowsEachValueOnItsCaptionsLineInEveryLanguage)
{
	struct Row {
		int caption;
		int value;
	};
	const Row rows[] = {{1338, Stats_GUI::HP}, {1337, Stats_GUI::MP}, {1476, Stats_GUI::LEVEL},
		{1477, Stats_GUI::EXPERIENCE}, {1478, Stats_GUI::NEXT_LEVEL}, {1479, Stats_GUI::ATTACK},
		{1480, Stats_GUI::DEFENCE}, {1481, Stats_GUI::LUCK}, {1482, Stats_GUI::GOLD}};
	for (const char *language : languages) {
		velk::globals->language = language;
		ASSERT_TRUE(velk::globals->load_translation());
		auto *page = new Stats_GUI(0);
		push(page);
		for (const Row &row : rows) {
			const std::string caption = velk::translate(row.caption);
			const Widget_Label *value = page->get_label(row.value);
			const Widget_Label *label = nullptr;
			const Screen_Boxes boxes = boxes_of(page);
			for (const Shown &s : boxes.shown()) {
				const auto *l = dynamic_cast<const Widget_Label *>(s.widget);
				if (l != nullptr && l->get_text() == caption) {
					label = l;
				}
			}
			ASSERT_NE(label, nullptr) << language << ": " << caption;
			EXPECT_EQ(value->get_y(), label->get_y()) << language << ": the value of \"" << caption << "\"";
			EXPECT_GT(value->get_x(), label->get_x() + label->get_width()) << language << ": " << caption;
		}
		tav::sprock::guis.pop_back();
		delete page;
	}
}

TEST_F(Screens_Fit_GL, EveryScreensTextsFitTheirBoxesInEveryLanguage)
{
	for (const char *language : languages) {
		velk::globals->language = language;
		ASSERT_TRUE(velk::globals->load_translation());
		for (const Screen_Maker &c : screens()) {
			for (const std::string &fault : faults_of(c)) {
				ADD_FAILURE() << language << ", " << c.name << ": " << fault;
			}
		}
	}
}

} // namespace
