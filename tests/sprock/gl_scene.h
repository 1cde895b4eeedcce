// A window with a data folder: what the graphics tests of fonts, sprites, maps and
// notifications start from. The data folder is ready before the graphics start, so the main
// font loads from it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "data_folder.h"
#include "gl_window.h"
#include "sprock/gfx.h"
#include "sprock/sprock.h"
#include "test_files.h"

namespace test_support {

struct GL_Scene {
	Data_Folder data;
	std::unique_ptr<GL_Window> window;

	// Writes the data with `prepare`, then opens a window of `size` showing a virtual screen
	// of the same size (scale 1).
	explicit GL_Scene(const std::function<void(const Data_Folder &)> &prepare = {},
		tav::util::Size<int> size = {144, 81})
	{
		if (prepare) {
			prepare(data);
		}
		window = std::make_unique<GL_Window>(size, size, std::vector<std::string>{},
			[] { tav::sprock::use_cwd = true; });
	}
	bool ok() const { return window->ok(); }
	RGBA pixel(int x, int y) const { return window->pixel(x, y); }
};

} // namespace test_support

#define GL_SCENE_SKIP_IF_NO_DISPLAY(scene)                                                                     \
	do {                                                                                                       \
		GL_WINDOW_SKIP_IF_NO_DISPLAY(*(scene).window);                                                         \
	} while (0)
