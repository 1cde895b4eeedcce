// The scenes an area's script starts whose steps hold the area's own characters (their sprites,
// their walks): they end with the area, before its characters are deleted, whether the party
// leaves or the game ends. Every scene is made with add_area_scene (core/story/area_script.h);
// one that may outlive its area is simply not kept here.
#pragma once

#include <vector>

#include "velk/step.h"

namespace velk {
class Area_Game;
class Task;
} // namespace velk

class Area_Scenes {
public:
	Area_Scenes() = default;
	Area_Scenes(const Area_Scenes &) = delete;
	Area_Scenes &operator=(const Area_Scenes &) = delete;
	~Area_Scenes() { end_all(); }

	// Keeps the scene (made with add_area_scene) whose tasks now hold all their steps as this
	// area's.
	void keep(const std::vector<velk::Task *> &tasks);
	// Ends every kept scene still running; true when one was.
	bool end_all();

private:
	struct Running {
		velk::Area_Game *game;
		std::vector<velk::Step_Handle<velk::Step>> steps;
	};
	std::vector<Running> running;
};
