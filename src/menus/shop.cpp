// The shop: buy and sell pages on the paged menu frame, the quantity and confirmation flow, and the
// game that holds the pages while the shop is open.
#include "menus/shop.h"

#include <algorithm>
#include <memory>

#include "core/general.h"
#include "core/globals.h"
#include "core/texts.h"
#include "menus/battle_lists.h"
#include "menus/dialogs.h"
#include "menus/menu/page_rows.h"
#include "menus/menu_palette.h"
#include "menus/shop_rules.h"
#include "menus/widgets/quantity_list.h"
#include "menus/widgets/widget.h"
#include "sprock/font.h"
#include "sprock/image.h"
#include "sprock/mml.h"
#include "sprock/pixel_font.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/onscreen_controller.h"
#include "velk/text_format.h"
#include "wulx3/wulx3.h"

using tav::util::itos;
using tav::util::Size;

namespace {

// Text ids passed to velk::translate or velk::format_translation.
constexpr int text_weapon = 1492;
constexpr int text_armour = 1532;
constexpr int text_defence = 1496;
constexpr int text_no_weapons = 1494;
constexpr int text_no_armour = 1497;
constexpr int text_buy_question = 1526;
constexpr int text_sell_question = 1527;
constexpr int text_buy_page = 1535;
constexpr int text_sell_page = 1536;
constexpr int text_buy_how_many = 1541;
constexpr int text_sell_how_many = 1542;
constexpr int text_purse_full = 5350;

// Palette index for the page name drawn in draw_fore.
constexpr int page_name_colour = 20;

// What the quantity and confirmation dialogs of one trade share; the dialogs own it, so a flow
// ended any way (an answer, cancel, or a quit that closes every screen) frees it.
struct Buy_Data : std::enable_shared_from_this<Buy_Data> {
	// A copy of the ware. As make_ware builds it, its quantity field holds the price of one unit.
	velk::Object ware;
	// Set by the quantity dialog; 0 until then.
	int count = 0;
	// The page may have left the stack by the time a dialog answers, so it is reached only through
	// live_shop.
	Shop_GUI *shop = nullptr;
};

struct Sell_Data : std::enable_shared_from_this<Sell_Data> {
	// An index into the inventory's full list, not into the page's rows.
	int slot = -1;
	int count = 0;
	Shop_GUI *shop = nullptr;
};

// 0 when there is no saved game.
int gold()
{
	velk::Globals::Instance *inst = saved_game();
	return inst ? inst->get_gold() : 0;
}

int max_gold()
{
	return velk::globals ? velk::globals->max_gold : 0;
}

// The shop page a dialog was opened from, if it is still on the stack.
Shop_GUI *live_shop(Shop_GUI *shop)
{
	// Only compares pointers against the screen stack, so a page that has left is detected without
	// dereferencing it.
	const auto &guis = tav::sprock::guis;
	return std::find(guis.begin(), guis.end(), shop) != guis.end() ? shop : nullptr;
}

void notify(const std::string &text)
{
	tav::sprock::guis.push_back(new Notification_GUI(text, nullptr, nullptr, true));
}

void play_buysell()
{
	Ferrowyn_Globals *g = game_globals();
	if (g && g->sfx_buysell) {
		g->sfx_buysell->play(false);
	}
}

// Gives the dialog a shared owner of the trade record, typed as void, so the record lives as long
// as any dialog holding it. Returns the dialog so it can go straight into push_back.
template <class Data, class Dialog> Dialog *owning(Dialog *dialog, const std::shared_ptr<Data> &data)
{
	dialog->own_callback_data(std::static_pointer_cast<void>(data));
	return dialog;
}

void refresh(Shop_GUI *shop)
{
	if (Shop_GUI *page = live_shop(shop)) {
		// The -1, -1 arguments keep the list's current top and selection, because fill_list moves
		// them only when both are non-negative.
		page->set_text(-1, -1);
		page->layout();
	}
}

void buy_callback(void *record)
{
	auto *result = static_cast<Yes_No_Result *>(record);
	auto *data = static_cast<Buy_Data *>(result->callback_data);
	velk::Globals::Instance *inst = saved_game();
	// A no, a cancel or a missing saved game leaves the trade undone, and the page is not
	// refreshed.
	if (!result->yes || result->cancelled || inst == nullptr) {
		return;
	}
	// Only DONE plays the trade sound. NO_ROOM is the only refusal shown to the player; any other
	// result is logged.
	switch (buy_ware({inst->inventory, inst->gold, inst->players, max_gold()}, data->ware, data->count)) {
	case Trade_Result::DONE:
		play_buysell();
		break;
	case Trade_Result::NO_ROOM:
		notify(velk::translate(text_no_room));
		break;
	default:
		tav::util::errormsg("Shop: the purchase was refused\n");
		break;
	}
	// Runs after every answered trade, so the gold, the rows and their disabled states follow the
	// new inventory.
	refresh(data->shop);
}

void buy_quantity_callback(void *record)
{
	auto *result = static_cast<Number_Result *>(record);
	// A count of zero or less ends the flow here without a confirmation.
	if (result->number <= 0) {
		return;
	}
	// The confirmation takes a share of the record the quantity dialog owns.
	std::shared_ptr<Buy_Data> data = static_cast<Buy_Data *>(result->callback_data)->shared_from_this();
	data->count = result->number;
	// The price per unit times the count. For example, a 12-gold ware bought 3 times asks about
	// 36.
	const int total = data->ware.quantity * data->count;
	std::string question = velk::format_translation(text_buy_question, {data->count, total});
	// data.get() is the raw callback pointer. owning keeps the record alive for the confirmation
	// even after the quantity dialog is freed.
	tav::sprock::guis.push_back(owning(new Yes_No_GUI(question, true, buy_callback, data.get(), true), data));
}

void sell_callback(void *record)
{
	auto *result = static_cast<Yes_No_Result *>(record);
	auto *data = static_cast<Sell_Data *>(result->callback_data);
	velk::Globals::Instance *inst = saved_game();
	if (!result->yes || result->cancelled || inst == nullptr) {
		return;
	}
	switch (sell_slot({inst->inventory, inst->gold, inst->players, max_gold()}, data->slot, data->count)) {
	case Trade_Result::DONE:
		play_buysell();
		break;
	case Trade_Result::PURSE_FULL:
		notify(velk::translate(text_purse_full));
		break;
	default:
		tav::util::errormsg("Shop: the sale was refused\n");
		break;
	}
	refresh(data->shop);
}

void sell_quantity_callback(void *record)
{
	auto *result = static_cast<Number_Result *>(record);
	velk::Globals::Instance *inst = saved_game();
	// Same as buying, but with no saved game there is no inventory to price the sale from.
	if (result->number <= 0 || inst == nullptr) {
		return;
	}
	std::shared_ptr<Sell_Data> data = static_cast<Sell_Data *>(result->callback_data)->shared_from_this();
	data->count = result->number;
	// at() throws std::out_of_range if the inventory has shrunk below the slot taken when the
	// dialog opened.
	const velk::Object &object = inst->inventory.get_all().at(static_cast<size_t>(data->slot));
	// A sale is priced from the object's value per unit.
	const int total = object.value * data->count;
	std::string question = velk::format_translation(text_sell_question, {data->count, total});
	tav::sprock::guis.push_back(owning(new Yes_No_GUI(question, true, sell_callback, data.get(), true), data));
}

Widget_Label *plain_label(const std::string &text)
{
	return new Widget_Label(text, -1, false);
}

tav::gfx::Image *mini_portrait(int character)
{
	Ferrowyn_Globals *g = game_globals();
	if (g == nullptr) {
		return nullptr;
	}
	// Character 0 gets mini_wren and any other number gets mini_brann. Without game globals there
	// is no portrait, and build_header skips it.
	return character == 0 ? g->mini_wren.get() : g->mini_brann.get();
}

// The name of the object the member has equipped in the shop's kind, translated; "" for none.
std::string equipped_name(const velk::Player_Stats &member, velk::Object_Type type)
{
	if (velk::globals == nullptr || velk::globals->object_interface == nullptr) {
		return "";
	}
	// The weapon id is read for weapons and the armour id for every other type.
	const int id = type == velk::OBJECT_WEAPON ? member.weapon.id : member.armour.id;
	const std::string name = velk::globals->object_interface->make_object(type, id, 1).name;
	// An empty name stays empty instead of being translated.
	return name.empty() ? "" : translate_name(name);
}

} // namespace

velk::Object make_ware(velk::Object_Type type, int id, int price)
{
	velk::Object ware;
	if (velk::globals && velk::globals->object_interface) {
		// When the object interface is present the full object comes from it; otherwise only the
		// type and id are set. Either way quantity is then overwritten with the price, so a ware's
		// quantity means its price, not a count.
		ware = velk::globals->object_interface->make_object(type, id, 1);
	}
	else {
		ware.type = type;
		ware.id = id;
	}
	ware.quantity = price;
	return ware;
}

// ---- the game ----

Shop_Game::Shop_Game(velk::Object_Type type, std::vector<velk::Object> wares) : type(type), wares(std::move(wares))
{
}

Shop_Game::~Shop_Game()
{
	// Every shop page still on the stack exits when the shop game ends.
	for (tav::gui::GUI *screen : tav::sprock::guis) {
		if (dynamic_cast<Shop_GUI *>(screen) != nullptr) {
			screen->exit();
		}
	}
}

bool Shop_Game::start()
{
	// The first page is pushed only when the base game started: the buy page for character 0, at
	// the list's top.
	const bool started = velk::Game::start();
	if (started) {
		tav::sprock::guis.push_back(new Shop_GUI(0, 0, 0, true, type, wares));
	}
	return started;
}

bool Shop_Game::run()
{
	velk::Game::run();
	// An empty screen stack means the shop was left. The area game is told, and returning false
	// ends this game's run.
	if (tav::sprock::guis.empty()) {
		if (velk::globals != nullptr && velk::globals->area_game != nullptr) {
			velk::globals->area_game->end_shop();
		}
		return false;
	}
	return true;
}

// ---- the page ----

Shop_GUI::Shop_GUI(int character, int top, int selected, bool buying, velk::Object_Type type,
	std::vector<velk::Object> wares)
	: Menu_GUI(character), buying(buying), type(type), wares(std::move(wares))
{
	// Button 3, bound to key_switch, is shown only when the party has more than one member.
	if (party_size() > 1) {
		velk::set_onscreen_controller_b3_enabled(true, velk::globals->key_switch);
	}
	else {
		velk::set_onscreen_controller_b3_enabled(false, -1);
	}
	// The arrows point to the other page: the buy page shows a right arrow and the sell page a
	// left one, matching the focus moves in handle_event.
	left_arrow = !buying;
	right_arrow = buying;

	const Size<int> screen = tav::sprock::screen_size;
	const int w = static_cast<int>(screen.w * 0.94f);
	const int h = static_cast<int>(screen.h * 0.94f);
	window = new Widget_Window(w, h);
	window->set_centre_x(true);
	window->set_centre_y(true);
	build_header(window);

	const int fh = dialogs::font_height();
	list = new Widget_Quantity_List(1.0f, 3 * fh);
	list->set_break_line(true);
	list->set_padding_left(3);
	list->set_padding_right(3);
	// The reserved size is 81 minus the list's height plus 4. For example, fh = 8 gives 81 - 28 =
	// 53.
	list->set_reserved_size(static_cast<int>(81 - (3 * fh + 4)));
	add_child(window, list);

	// The manager's root is the window, and the manager is sized to the window rather than to the
	// screen.
	gui = new WULX(window, w, h);
	// set_text fills the labels from build_header and the list, so it must run after both exist.
	set_text(top, selected);
	layout();
}

void Shop_GUI::build_header(WULX_Widget *parent)
{
	auto *header = new Widget(WULX_Widget::FIT_Y, 1.0f);
	add_child(parent, header);
	if (tav::gfx::Image *image = mini_portrait(character)) {
		portrait = new Widget_Image(image, false);
		portrait->set_shadow_colour(tav::sprock::palette[portrait_shadow]);
		portrait->set_padding_top(4);
		portrait->set_padding_left(4);
		add_child(header, portrait);
	}
	status_label = plain_label("");
	status_label->set_padding_top(2);
	status_label->set_padding_left(5);
	add_child(header, status_label);

	// Item shops caption HP and MP. Weapon and armour shops caption the equipped name and the
	// attack or defence total.
	int caption1 = text_hp, caption2 = text_mp;
	if (type == velk::OBJECT_WEAPON) {
		caption1 = text_weapon;
		caption2 = text_attack;
	}
	else if (type == velk::OBJECT_ARMOUR) {
		caption1 = text_armour;
		caption2 = text_defence;
	}
	caption1_label = plain_label(velk::translate(caption1));
	caption1_label->set_break_line(true);
	caption1_label->set_padding_left(3);
	add_child(header, caption1_label);
	value1_label = plain_label("");
	add_child(header, value1_label);
	Widget_Label *gold_caption = plain_label(velk::translate(text_gold));
	gold_caption->set_float_right(true);
	gold_caption->set_padding_right(3);
	gold_caption->set_text_colour(tav::sprock::palette[gold_colour]);
	gold_caption->set_shadow_colour(tav::sprock::palette[gold_shadow]);
	add_child(header, gold_caption);

	caption2_label = plain_label(velk::translate(caption2));
	caption2_label->set_break_line(true);
	caption2_label->set_padding_left(3);
	add_child(header, caption2_label);
	value2_label = plain_label("");
	add_child(header, value2_label);
	gold_label = plain_label("");
	gold_label->set_clear_float_x(true);
	gold_label->set_float_right(true);
	gold_label->set_padding_right(3);
	gold_label->set_text_colour(tav::sprock::palette[gold_colour]);
	gold_label->set_shadow_colour(tav::sprock::palette[gold_shadow]);
	add_child(header, gold_label);

	// Both values start at the same x.
	const int w1 = dialogs::text_width(caption1_label->get_text());
	const int w2 = dialogs::text_width(caption2_label->get_text());
	// Pads each value so both begin 5 pixels past the wider caption. For example, captions 20 and
	// 32 wide give d = 37 and paddings of 17 and 5.
	const int d = std::max(w1, w2) + 5;
	value1_label->set_padding_left(d - w1);
	value2_label->set_padding_left(d - w2);
}

Shop_GUI::~Shop_GUI()
{
	// Button 3 is left as it is while a page change is pending or the page was handed over,
	// because the next Shop_GUI's constructor sets it itself.
	if (!change_pending() && !was_handed_over()) {
		velk::set_onscreen_controller_b3_enabled(false, -1);
	}
}

std::string Shop_GUI::page_name() const
{
	return velk::translate(buying ? text_buy_page : text_sell_page);
}

void Shop_GUI::set_text(int top, int selected)
{
	velk::Globals::Instance *inst = saved_game();
	// When stats is null the status and value labels keep their old text, but the gold and the
	// rows are still refreshed.
	if (stats != nullptr) {
		const velk::Base_Stats &base = stats->base;
		status_label->set_text(get_status_name(base.hp, base.status));
		status_label->set_text_colour(get_status_colour(base.hp, base.status));
		if (type == velk::OBJECT_ITEM) {
			value1_label->set_text(itos(base.hp) + "/" + itos(base.fixed.max_hp));
			value1_label->set_text_colour(get_status_colour(hp_warning_value(base.hp, base.fixed.max_hp), 0));
			value2_label->set_text(itos(base.mp) + "/" + itos(base.fixed.max_mp));
		}
		else {
			// For weapons and armour the second value is written by update_comparison on every
			// update.
			value1_label->set_text(equipped_name(*stats, type));
		}
	}
	gold_label->set_text(itos(gold()));

	// Rebuilt on every call and left empty on the buy page, where the rows map directly onto
	// wares.
	row_slots.clear();
	std::vector<velk::Object> rows;
	if (buying) {
		rows = wares;
	}
	else if (inst != nullptr) {
		row_slots = sell_slots(inst->inventory, type);
		for (int slot : row_slots) {
			rows.push_back(inst->inventory.get_all()[static_cast<size_t>(slot)]);
		}
	}
	// An empty page swaps the list for a label. A later set_text does not bring the list back,
	// because fill_list returns while list is null.
	if (rows.empty()) {
		show_nothing_to_list();
		return;
	}
	fill_list(rows, top, selected);
}

void Shop_GUI::fill_list(const std::vector<velk::Object> &rows, int top, int selected)
{
	if (list == nullptr) {
		return;
	}
	velk::Globals::Instance *inst = saved_game();
	std::vector<std::pair<int, std::string>> items;
	std::vector<std::string> descriptions;
	for (const velk::Object &object : rows) {
		// The number beside each name is the object's quantity field, which for wares is the price
		// set by make_ware.
		items.emplace_back(object.quantity, translate_name(object.name));
		descriptions.push_back(object.description);
	}
	list->set_items(std::move(items));
	list->set_descriptions(std::move(descriptions));
	const int size = static_cast<int>(rows.size());
	// Clamps a selection left past the end after rows went away, for example when the whole bottom
	// row was sold.
	if (list->get_selected() >= size) {
		list->set_selected(size - 1);
	}
	for (int row = 0; row < size; row++) {
		list->set_highlight(row, false);
		list->set_disabled(row, false);
		const velk::Object &object = rows[static_cast<size_t>(row)];
		// On the sell page, a weapon or armour row is highlighted when anyone in the party has
		// that id equipped.
		if (!buying && inst != nullptr && (type == velk::OBJECT_WEAPON || type == velk::OBJECT_ARMOUR)) {
			list->set_highlight(row, anyone_equips(inst->players, type, object.id));
		}
		if (buying && inst != nullptr) {
			// On the buy page, ware_disabled decides from the price, the gold and the room left
			// for the ware.
			list->set_disabled(row, ware_disabled(object.quantity, gold(), shop_room(inst->inventory, object)));
		}
	}
	// The list is moved only when both positions are given; refresh passes -1 to keep the player's
	// place.
	if (top >= 0 && selected >= 0) {
		list->set_top(top);
		list->set_selected(std::min(selected, size - 1));
	}
}

void Shop_GUI::show_nothing_to_list()
{
	if (list != nullptr) {
		// A dialog above this page keeps the focus to give back: never the destroyed list.
		if (saved_focus == list) {
			saved_focus = nullptr;
		}
		// The manager destroys the list. Clearing the pointer makes selected_object, confirm and
		// fill_list see null from now on.
		gui->destroy(list);
		list = nullptr;
		gui->focus_something();
	}
	// The label is made only once; repeated calls return here.
	if (empty_label != nullptr) {
		return;
	}
	int text = text_no_items;
	if (type == velk::OBJECT_WEAPON) {
		text = text_no_weapons;
	}
	else if (type == velk::OBJECT_ARMOUR) {
		text = text_no_armour;
	}
	empty_label = plain_label(velk::translate(text));
	empty_label->set_padding_top(10);
	empty_label->set_centre_x(true);
	empty_label->set_break_line(true);
	add_child(window, empty_label);
	layout();
}

void Shop_GUI::layout()
{
	if (gui != nullptr) {
		gui->layout();
	}
}

const velk::Object *Shop_GUI::selected_object() const
{
	// Null without a list, without a selection, or when the row is past the wares or slots. On the
	// sell page the pointer refers into the live inventory.
	if (list == nullptr) {
		return nullptr;
	}
	const int row = list->get_selected();
	if (row < 0) {
		return nullptr;
	}
	if (buying) {
		return row < static_cast<int>(wares.size()) ? &wares[static_cast<size_t>(row)] : nullptr;
	}
	velk::Globals::Instance *inst = saved_game();
	if (inst == nullptr || row >= static_cast<int>(row_slots.size())) {
		return nullptr;
	}
	return &inst->inventory.get_all()[static_cast<size_t>(row_slots[static_cast<size_t>(row)])];
}

void Shop_GUI::update_comparison()
{
	if (stats == nullptr || (type != velk::OBJECT_WEAPON && type != velk::OBJECT_ARMOUR)) {
		return;
	}
	// Shows the current total alone when nothing is selected; otherwise comparison_text compares
	// it with the total the selected object would give.
	const int current = equipped_total(*stats, type);
	if (const velk::Object *object = selected_object()) {
		value2_label->set_text(comparison_text(current, total_with(*stats, type, object->id)));
	}
	else {
		value2_label->set_text(itos(current));
	}
}

void Shop_GUI::update()
{
	// A pressed row starts the quantity flow before the comparison and the base update run.
	if (list != nullptr && list->pressed() >= 0) {
		confirm();
	}
	update_comparison();
	Menu_GUI::update();
}

void Shop_GUI::confirm()
{
	velk::Globals::Instance *inst = saved_game();
	if (list == nullptr || inst == nullptr) {
		return;
	}
	const int row = list->get_selected();
	if (buying) {
		if (row < 0 || row >= static_cast<int>(wares.size())) {
			return;
		}
		auto data = std::make_shared<Buy_Data>();
		data->ware = wares[static_cast<size_t>(row)];
		data->shop = this;
		// A ware with no room is refused before any dialog opens, so the record is freed when this
		// returns.
		const int room = shop_room(inst->inventory, data->ware);
		if (room <= 0) {
			notify(velk::translate(text_no_room));
			return;
		}
		const int most = most_to_buy(gold(), data->ware.quantity, room);
		// After this returns the dialog is the record's only owner. The quantity callback gets it
		// back through data.get() and shared_from_this.
		tav::sprock::guis.push_back(owning(
			new Get_Number_GUI(velk::translate(text_buy_how_many), most + 1, 0, buy_quantity_callback, data.get()),
			data));
		return;
	}
	if (row < 0 || row >= static_cast<int>(row_slots.size())) {
		return;
	}
	auto data = std::make_shared<Sell_Data>();
	data->slot = row_slots[static_cast<size_t>(row)];
	data->shop = this;
	const velk::Object &object = inst->inventory.get_all()[static_cast<size_t>(data->slot)];
	const int most = most_to_sell(object.quantity, object.value, gold(), max_gold());
	// A zero limit is refused before any dialog opens.
	if (most <= 0) {
		// The purse is full: selling now would only lose the goods.
		notify(velk::translate(text_purse_full));
		return;
	}
	tav::sprock::guis.push_back(owning(
		new Get_Number_GUI(velk::translate(text_sell_how_many), most + 1, 0, sell_quantity_callback, data.get()),
		data));
}

void Shop_GUI::handle_event(WULX_Event *event)
{
	if (velk::globals == nullptr) {
		return;
	}
	// The switch key or button is swallowed even when no character change happens: one is pending,
	// or the party has a single member.
	const bool swap_key = event->type == WULX_KEY_DOWN && event->keyboard.code == velk::globals->key_switch;
	const bool swap_button = event->type == WULX_JOY_DOWN && event->joystick.button == velk::globals->joy_switch;
	if (swap_key || swap_button) {
		if (!change_pending() && party_size() > 1) {
			const int top = list ? list->get_top() : -1;
			const int selected = list ? list->get_selected() : -1;
			// The page for the other character keeps the list's top and selection. 1 - character
			// toggles between 0 and 1.
			set_next_character_gui(new Shop_GUI(1 - character, top, selected, buying, type, wares), false);
		}
		return;
	}
	if (event->type == WULX_FOCUS &&
		(event->focus.type == WULX_FOCUS_LEFT || event->focus.type == WULX_FOCUS_RIGHT)) {
		if (change_pending()) {
			return;
		}
		const bool left = event->focus.type == WULX_FOCUS_LEFT;
		// Only a right move from the buy page and a left move from the sell page change pages; the
		// other directions do nothing. A new page starts at the list's top.
		if (buying && !left) {
			set_next_gui(new Shop_GUI(character, -1, -1, false, type, wares), false);
		}
		else if (!buying && left) {
			set_next_gui(new Shop_GUI(character, -1, -1, true, type, wares), true);
		}
		return;
	}
	Menu_GUI::handle_event(event);
}

void Shop_GUI::draw_fore()
{
	Menu_GUI::draw_fore();
	tav::gfx::Font *bold = velk::globals ? velk::globals->bold_font.get() : nullptr;
	// Nothing is drawn over the base without the bold font.
	if (bold == nullptr) {
		return;
	}
	const std::string name = page_name();
	const tav::util::Rectangle<int> box = menu_caption_box(name);
	bold->enable_shadow(tav::sprock::black, tav::gfx::Font::FULL_SHADOW);
	// Drawn at the caption box's own x and y with a full shadow, and the shadow is turned off
	// afterwards.
	bold->draw(tav::sprock::palette[page_name_colour], name, {static_cast<float>(box.x), static_cast<float>(box.y)},
		true, false);
	bold->disable_shadow();
}
