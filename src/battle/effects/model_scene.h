// A 3-D model drawn over the battle by the strongest spells' effects: the lens it is seen through,
// the share of the window the game's picture covers, and the drawing's own matrices and depth.
#pragma once

#include <algorithm>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "sprock/gfx.h"
#include "sprock/sprock.h"

// 45 degrees up and down, as wide as the game's picture.
inline glm::mat4 model_projection()
{
	const float aspect = static_cast<float>(tav::sprock::screen_size.w) /
	                     static_cast<float>(std::max(1, tav::sprock::screen_size.h));
	return glm::perspective(glm::radians(45.0f), aspect, 1.0f, 1000.0f);
}

// How much of the window's width (x) and height (y) the scaled picture covers.
inline glm::vec2 picture_share()
{
	const float scale = tav::sprock::scale;
	return {scale * static_cast<float>(tav::sprock::screen_size.w) /
	            static_cast<float>(std::max(1, tav::sprock::real_screen_size.w)),
	        scale * static_cast<float>(tav::sprock::screen_size.h) /
	            static_cast<float>(std::max(1, tav::sprock::real_screen_size.h))};
}

// The scale that keeps a model to the picture: its share of the window across bars at the sides,
// and down bars above and below; 1 where there are none.
inline glm::vec3 bar_squeeze()
{
	const glm::vec2 share = picture_share();
	return {tav::sprock::screen_offset.x > 0 ? share.x : 1.0f, tav::sprock::screen_offset.y > 0 ? share.y : 1.0f,
	        1.0f};
}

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
