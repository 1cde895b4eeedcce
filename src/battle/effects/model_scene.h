// A 3-D model drawn over the battle by the strongest spells' effects.
#pragma once

#include <glm/glm.hpp>

#include "sprock/gfx.h"

// While it lives, drawing goes through its own matrices against a fresh depth buffer that is
// written and tested; then the caller's matrices come back and depth testing ends. Depth writes
// are the drawer's to end, as soon as what should hide the rest is drawn.
class Model_Scene {
public:
	Model_Scene(glm::mat4 model_view, glm::mat4 projection)
	{
		tav::gfx::get_matrices(saved_model_view, saved_projection);
		tav::gfx::set_matrices(model_view, projection);
		tav::gfx::update_projection();
		tav::gfx::enable_depth_write(true);
		tav::gfx::clear_depth_buffer(1.0f);
		tav::gfx::enable_depth_test(true);
	}
	~Model_Scene()
	{
		tav::gfx::set_matrices(saved_model_view, saved_projection);
		tav::gfx::update_projection();
		tav::gfx::enable_depth_test(false);
	}
	Model_Scene(const Model_Scene &) = delete;
	Model_Scene &operator=(const Model_Scene &) = delete;

private:
	glm::mat4 saved_model_view{1.0f};
	glm::mat4 saved_projection{1.0f};
};
