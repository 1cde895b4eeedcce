// The inn's night: question, payment, walk to bed, sleep, heal, save offer and morning.
#include "core/inn_step.h"

#include "core/general.h"
#include "core/globals.h"
#include "core/question_step.h"
#include "core/story/area_script.h"
#include "menus/dialogs.h"
#include "sprock/mml.h"
#include "sprock/sprock.h"
#include "sprock/sprite.h"
#include "velk/a_star_step.h"
#include "velk/area_game.h"
#include "velk/check_positions_step.h"
#include "velk/delay_step.h"
#include "velk/fade_step.h"
#include "velk/generic_callback_step.h"
#include "velk/generic_gui_step.h"
#include "velk/generic_immediate_callback_step.h"
#include "velk/input.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "velk/pause_presses_step.h"
#include "velk/play_music_step.h"
#include "velk/play_sound_step.h"
#include "velk/set_animation_step.h"
#include "velk/set_direction_step.h"
#include "velk/set_solid_step.h"
#include "velk/stop_music_step.h"
#include "velk/task.h"
#include "velk/wait_step.h"

namespace {

constexpr int text_bed_question_caption = 1457;
// Both the fade to black and the fade back in last this long, in milliseconds.
constexpr int fade_ms = 2000;
constexpr int dark_pause_ms = 1000;

// Restores every member of the saved game's party: status cleared to 0, and HP and MP set to their
// maxima. Without a game in progress nothing changes.
void heal_party()
{
	velk::Globals::Instance *inst = saved_game();
	if (inst == nullptr)
		return;
	for (velk::Player_Stats &member : inst->players) {
		member.base.status = 0;
		member.base.hp = member.base.fixed.max_hp;
		member.base.mp = member.base.fixed.max_mp;
	}
}

// Puts an entity on a tile, standing still, facing south, solid.
void stand_on(velk::Map_Entity *entity, tav::util::Point<int> tile)
{
	if (entity == nullptr)
		return;
	entity->set_position(tile);
	// Clearing the offset drops any part-tile walking displacement, so the entity sits exactly on
	// the tile.
	entity->set_offset({0.0f, 0.0f});
	entity->set_direction(velk::DIRECTION_SOUTH, true, false);
	entity->set_solid(true);
}

// Puts an entity back in bed: on its sleeping tile, asleep, not solid.
void lie_on(velk::Map_Entity *entity, tav::util::Point<int> tile)
{
	if (entity == nullptr)
		return;
	entity->set_position(tile);
	entity->set_offset({0.0f, 0.0f});
	if (entity->get_sprite())
		entity->get_sprite()->set_animation("sleep");
	// Left not solid, which is the state the night's steps put each sleeper in before it lies
	// down.
	entity->set_solid(false);
}

// While the save offer and the save screen are up, the back binding is theirs alone. The leader's
// presses are paused for the night, so a back press reaching its input would also open the quit
// question, which stops the game clock: the night would never go on. Holding the leader's input
// task (the leader lies still in bed meanwhile) keeps the press away from it.
void hold_leader_input_on(void *) { hold_leader_input(true); }
void hold_leader_input_off(void *) { hold_leader_input(false); }

// Builds an A* walk toward goal; the caller queues it. check_solids false is used for the short
// moves between the bed tile and the sleeping tiles.
velk::A_Star_Step *walk(velk::Map_Entity *entity, tav::util::Point<int> goal, bool check_solids, velk::Task *task)
{
	auto *step = new velk::A_Star_Step(entity, goal, task);
	step->set_check_solids(check_solids);
	return step;
}

} // namespace

// notify is kept as a handle, so a step that has gone reads as null instead of being called.
Inn_Step::Inn_Step(velk::Dialogue_Type dialogue_type, std::string speaker, std::string question,
	std::string declined, std::string accepted, std::string not_enough_gold, int price, tav::util::Point<int> bed,
	velk::Task *task, velk::Step *notify)
	: velk::Step(task), dialogue_type(dialogue_type), speaker(std::move(speaker)), question(std::move(question)),
	  declined(std::move(declined)), accepted(std::move(accepted)), not_enough_gold(std::move(not_enough_gold)),
	  price(price), bed(bed), notify(velk::Step::handle_of(notify))
{
	// The save question's callbacks receive &save_question rather than this step, so it carries
	// the way back to the inn.
	save_question.inn = this;
}

Inn_Step::~Inn_Step() = default;

std::string Inn_Step::tag() const
{
	// An empty speaker gives untagged boxes. Otherwise the tag is the innkeeper's translated name,
	// whatever text speaker holds.
	if (speaker.empty())
		return "";
	return velk::translate(text_innkeeper) + velk::globals->tag_end();
}

void Inn_Step::say(const std::string &text)
{
	// Each line names this step as the one to notify, so the end of the line comes back through
	// done_signal.
	velk::globals->do_dialogue(tag(), text, dialogue_type, velk::DIALOGUE_AUTO, this);
}

void Inn_Step::start()
{
	do_question(tag(), question, dialogue_type, yes_no_answers(), this);
}

// Signals come in order. The first is the yes/no answer, and the second is the end of whatever
// line was said after it. The second begins the night if the stay was paid, and otherwise ends the
// step.
void Inn_Step::done_signal(velk::Step *step)
{
	signals++;
	if (signals > 1) {
		if (paid)
			begin_night();
		else
			done = true;
		return;
	}
	auto *answer = dynamic_cast<Question_Step *>(step);
	// Choice 0 is yes. Any other choice, or a signal that is not from a question, counts as a
	// refusal.
	if (answer == nullptr || answer->get_choice() != 0) {
		// With nothing to say on refusal the step ends at once; otherwise the end of the declined
		// line is the second signal.
		if (declined.empty())
			done = true;
		else
			say(declined);
		return;
	}
	velk::Globals::Instance *inst = saved_game();
	// A price of 0 skips the gold check even without a saved game. Any positive price needs a game
	// holding at least that much gold.
	if (price > 0 && (inst == nullptr || inst->get_gold() < price)) {
		// Nothing is paid here, so the end of this line (the second signal) ends the step.
		say(not_enough_gold);
		return;
	}
	if (inst)
		inst->add_gold(-price);
	paid = true;
	// With no accepted line the call recurses: signals becomes 2, and since paid is now true the
	// night begins at once.
	if (accepted.empty())
		done_signal(step);
	else
		say(accepted);
}

void Inn_Step::tell_notify()
{
	// notify hears at most once, whether the call comes from begin_night or from run.
	if (notified)
		return;
	notified = true;
	if (velk::Step *step = notify.get())
		step->done_signal(this);
}

void Inn_Step::begin_night()
{
	// notify is told when the party goes to bed, not when the night ends.
	tell_notify();
	set_party_following(false);
	heal_party();
	std::string music_name;
	// The playing track is remembered so that Play_Music_Step can start it again after the save
	// question, since Stop_Music_Step ends it before the fade.
	if (tav::sprock::music && tav::sprock::music->is_playing())
		music_name = tav::sprock::music->get_name();

	velk::Area_Game *area = velk::globals->area_game;
	velk::Map_Entity *leader = party_leader();
	// Without an area or a leader there is no scene to play. The party has still been healed and
	// charged, and the step just ends.
	if (area == nullptr || leader == nullptr) {
		done = true;
		return;
	}
	// A party of one sleeps alone: only the leader's tile is waited for.
	velk::Map_Entity *follower = party_follower();
	// The sleeping tiles flank bed: for example, bed (10, 4) puts the leader on (9, 4) and the
	// follower on (11, 4).
	const tav::util::Point<int> leader_bed = {bed.x - 1, bed.y};
	const tav::util::Point<int> follower_bed = {bed.x + 1, bed.y};

	// The leader walks to bed, sleeps, is asked whether to save and gets up; the follower sleeps
	// beside it until the screen has faded in.
	const std::vector<velk::Task *> tasks = add_scene(area, follower ? 2 : 1);
	velk::Task *leader_task = tasks[0];
	auto add = [](velk::Task *task, velk::Step *step) { task->get_steps().push_back(step); };

	// Presses are paused for the whole night; the Pause_Presses_Step at the end of the leader's
	// task undoes this.
	add(leader_task, new velk::Pause_Presses_Step(true, false, leader_task));
	// Sleepers are not solid while they walk. Each walks to the bed tile with solids checked, then
	// steps onto its sleeping tile without the check.
	add(leader_task, new velk::Set_Solid_Step(leader, false, leader_task));
	add(leader_task, walk(leader, bed, true, leader_task));
	add(leader_task, walk(leader, leader_bed, false, leader_task));
	add(leader_task, new velk::Set_Animation_Step(leader, "sleep", leader_task));
	std::vector<velk::Map_Entity *> sleepers = {leader};
	std::vector<tav::util::Point<int>> beds = {leader_bed};
	if (follower) {
		sleepers.push_back(follower);
		beds.push_back(follower_bed);
	}
	// The leader's task waits here for every sleeper to be on its tile, so the sleep sound and
	// fade never start while the follower is still walking.
	add(leader_task, new velk::Check_Positions_Step(sleepers, beds, true, leader_task));
	add(leader_task, new velk::Stop_Music_Step(leader_task));
	if (Ferrowyn_Globals *g = game_globals(); g && g->sfx_sleep)
		add(leader_task, new velk::Play_Sound_Step(g->sfx_sleep.get(), false, false, 1.0f, leader_task));
	add(leader_task, new velk::Fade_Step(tav::sprock::black, true, fade_ms, leader_task));
	add(leader_task, new velk::Delay_Step(dark_pause_ms, leader_task));

	// This is the save question: choice 0 is yes and choice 1 is no, and save_question_answered
	// gets &save_question as its data.
	auto *gui = new Positioned_Multiple_Choice_GUI(false, velk::translate(text_bed_question_caption),
		yes_no_answers(), 1, 0, 0, 0, 0, 0, 0, 0.03f, 0.03f,
		save_question_answered, &save_question, 2, 100, true, 0.571f, nullptr);
	auto *gui_step = new velk::Generic_GUI_Step(gui, true, leader_task);
	// Kept as a handle so the callbacks can close the question, or read null once it has gone.
	save_question.gui_step = velk::Step::handle_of(gui_step);
	// The leader's input is held only for as long as the GUI step runs; the two callbacks bracket
	// it.
	add(leader_task, new velk::Generic_Immediate_Callback_Step(hold_leader_input_on, nullptr, leader_task));
	add(leader_task, gui_step);
	add(leader_task, new velk::Generic_Immediate_Callback_Step(hold_leader_input_off, nullptr, leader_task));
	if (!music_name.empty())
		add(leader_task, new velk::Play_Music_Step(music_name, leader_task));
	// Kept in a variable so the follower's wait can monitor it.
	auto *fade_in = new velk::Fade_Step(tav::sprock::black, false, fade_ms, leader_task);
	add(leader_task, fade_in);
	// After the fade in, the leader walks back onto the bed tile, faces south and is solid again
	// before presses resume.
	add(leader_task, walk(leader, bed, true, leader_task));
	add(leader_task, new velk::Set_Direction_Step(leader, velk::DIRECTION_SOUTH, true, false, leader_task));
	add(leader_task, new velk::Set_Solid_Step(leader, true, leader_task));
	add(leader_task, new velk::Pause_Presses_Step(false, true, leader_task));

	if (follower) {
		velk::Task *follower_task = tasks[1];
		add(follower_task, new velk::Set_Solid_Step(follower, false, follower_task));
		add(follower_task, walk(follower, bed, true, follower_task));
		add(follower_task, walk(follower, follower_bed, false, follower_task));
		add(follower_task, new velk::Set_Animation_Step(follower, "sleep", follower_task));
		auto *in_bed = new velk::Wait_Step(follower_task);
		fade_in->add_monitor(in_bed); // stays in bed until the screen has faded in
		add(follower_task, in_bed);
		add(follower_task, walk(follower, bed, false, follower_task));
		add(follower_task,
			new velk::Set_Direction_Step(follower, velk::DIRECTION_SOUTH, true, false, follower_task));
		add(follower_task, new velk::Set_Solid_Step(follower, true, follower_task));
		// When there is a follower, its task carries the end of the night, so the night ends only
		// after the follower is back on the bed tile.
		add(follower_task, new velk::Generic_Immediate_Callback_Step(night_over, this, follower_task));
	} else {
		add(leader_task, new velk::Generic_Immediate_Callback_Step(night_over, this, leader_task));
	}
}

void Inn_Step::night_over(void *data)
{
	// Turns following back on, since begin_night turned it off, and sets done so run can end the
	// step.
	set_party_following(true);
	static_cast<Inn_Step *>(data)->done = true;
}

void Inn_Step::save_question_answered(void *record)
{
	auto *result = static_cast<Choice_Result *>(record);
	auto *question = static_cast<Inn_Save_Question *>(result->callback_data);
	// Choice 1 is no: the question is closed and the leader's task moves on to the music and the
	// fade in.
	if (result->choice == 1) {
		if (velk::Generic_GUI_Step *step = question->gui_step.get())
			step->set_done(true);
		return;
	}
	Inn_Step *inn = question->inn;
	velk::Map_Entity *leader = party_leader();
	velk::Map_Entity *follower = party_follower();
	// The saved game has the party standing on the bed tile, facing south.
	if (leader) {
		// The sleeping tiles are remembered so woken_after_saving can put the party back to bed.
		// The leader moves one tile east and the follower one tile west, which puts both on the
		// bed tile.
		inn->leader_position = leader->get_position();
		stand_on(leader, {inn->leader_position.x + 1, inn->leader_position.y});
	}
	if (follower) {
		inn->follower_position = follower->get_position();
		stand_on(follower, {inn->follower_position.x - 1, inn->follower_position.y});
	}
	if (velk::Globals::Instance *inst = saved_game())
		inst->bank_play_time();
	velk::Area_Game *area = velk::globals->area_game;
	// wake runs in a task of its own and is the step handed to the save screen; when it is
	// signalled, woken_after_saving runs.
	velk::Task *task = new_task_in(area);
	auto *wake = new velk::Generic_Callback_Step(woken_after_saving, question, task);
	task->get_steps().push_back(wake);
	// Following is on only while the save screen is up; woken_after_saving turns it off again.
	set_party_following(true);
	show_save_screen(wake);
}

void Inn_Step::woken_after_saving(void *record)
{
	auto *question = static_cast<Inn_Save_Question *>(record);
	Inn_Step *inn = question->inn;
	// Puts both back on their remembered tiles, asleep and not solid, then closes the question so
	// the leader's task can go on.
	lie_on(party_leader(), inn->leader_position);
	lie_on(party_follower(), inn->follower_position);
	set_party_following(false);
	if (velk::Generic_GUI_Step *step = question->gui_step.get())
		step->set_done(true);
}

bool Inn_Step::run()
{
	// Returning true keeps the step running until done_signal, begin_night or night_over sets
	// done.
	if (!done)
		return true;
	send_done_signal();
	// This covers a refusal or missing gold, where begin_night never ran. After a night, notify
	// has already heard, so it does nothing.
	tell_notify();
	return false;
}
