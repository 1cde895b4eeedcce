// New script work in the area game and the small lookups the story steps share.
#include "core/story/area_script.h"

#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/system.h"
#include "velk/task.h"

velk::Task *add_area_steps(const std::function<std::vector<velk::Step *>(velk::Task *)> &make)
{
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	if (game == nullptr)
		return nullptr;
	auto *system = new velk::System(game);
	auto *task = new velk::Task(system);
	for (velk::Step *step : make(task))
		task->get_steps().push_back(step);
	system->get_tasks().push_back(task);
	game->get_systems().push_back(system);
	return task;
}

velk::Area *current_area()
{
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	return game ? game->get_current_area() : nullptr;
}

velk::Map_Entity *party_entity(int index)
{
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	return game ? game->get_player(index) : nullptr;
}

Ferrowyn_Globals::Instance *story_instance()
{
	return velk::globals ? dynamic_cast<Ferrowyn_Globals::Instance *>(velk::globals->instance.get()) : nullptr;
}

std::string speaker_tag(const std::string &speaker)
{
	return speaker + (velk::globals ? velk::globals->tag_end() : std::string(": "));
}

std::string speaker_tag(int text_id)
{
	return speaker_tag(velk::translate(text_id));
}
