// Scenes that end with their area.
#include "world/area_scenes.h"

#include "velk/area_game.h"
#include "velk/globals.h"
#include "velk/system.h"
#include "velk/task.h"

// Nothing here ends a scene; the steps are only collected so that end_all can later find and
// remove the System behind them.
void Area_Scenes::keep(const std::vector<velk::Task *> &tasks)
{
	// Without the global area game there is nothing to remove a System from later, so the scene is
	// not kept at all.
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	if (game == nullptr) {
		return;
	}
	Running scene{game, {}};
	for (velk::Task *task : tasks) {
		for (velk::Step *step : task->get_steps()) {
			// Steps are held by handle, not by pointer, because end_all skips any handle whose
			// get() gives null.
			scene.steps.push_back(velk::Step::handle_of(step));
		}
	}
	running.push_back(std::move(scene));
}

bool Area_Scenes::end_all()
{
	bool ended = false;
	for (Running &scene : running) {
		// Any step still alive leads to the scene's System.
		for (velk::Step_Handle<velk::Step> &handle : scene.steps) {
			velk::Step *step = handle.get();
			if (step == nullptr || step->get_task() == nullptr) {
				continue;
			}
			velk::System *system = step->get_task()->get_system();
			scene.game->remove_system(system);
			delete system;
			ended = true;
			// After the first System is removed and deleted, the loop stops, so no later handle of
			// this scene is followed after that delete.
			break;
		}
	}
	// The list is cleared even when nothing ended, so a second call, such as the destructor's
	// after an explicit end_all, finds nothing to do.
	running.clear();
	return ended;
}
