// Shaders in a real context: compile and link errors, the uniform-location cache, use()
// without repeated calls, shared stages, texture units, and rebuild after a lost context.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gl_window.h"
#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/gl.h"
#include "sprock/image.h"
#include "sprock/primitives.h"
#include "sprock/shader.h"
#include "sprock/sprock.h"

namespace shader_test {

using namespace tav::gfx;
using test_support::GL_Window;
using test_support::RGBA;

namespace {

// The counters pair with wrappers that are swapped into the GL function pointers. The wrappers
// forward every call to the real driver function, and each test restores the real pointer before
// asserting.
int uniform_lookups = 0;
PFNGLGETUNIFORMLOCATIONPROC real_get_uniform_location = nullptr;
// APIENTRY gives the wrapper the calling convention that the GL pointer type requires.
GLint APIENTRY counting_get_uniform_location(GLuint program, const GLchar *name)
{
	uniform_lookups++;
	return real_get_uniform_location(program, name);
}

int use_program_calls = 0;
PFNGLUSEPROGRAMPROC real_use_program = nullptr;
void APIENTRY counting_use_program(GLuint program)
{
	use_program_calls++;
	real_use_program(program);
}

// A fragment stage that paints everything one colour.
Shader::OpenGL_Shader *solid(const char *colour)
{
	// colour is pasted in as the vec4 arguments, e.g. "1.0, 0.0, 0.0, 1.0" for opaque red.
	return Shader::load_opengl_fragment_shader(
		std::string("void main() { gl_FragColor = vec4(") + colour + "); }\n", Shader::LOW);
}

Shader::OpenGL_Shader *vertex_2d()
{
	return Shader::load_opengl_vertex_shader(internal::vertex_source_2d(), Shader::HIGH);
}

// Draws a full-screen rectangle through `shader` and gives back the default shader.
void fill_with(Shader *shader)
{
	// Drawing goes through whichever shader is current, so current_shader is set before use() and
	// the default shader is restored afterwards.
	tav::sprock::current_shader = shader;
	shader->use();
	update_projection();
	// 144×81 covers the whole window these tests open.
	draw_filled_rectangle(tav::sprock::white, {0, 0}, {144, 81});
	tav::sprock::current_shader = tav::sprock::default_shader;
	tav::sprock::default_shader->use();
}

} // namespace

TEST(Shader_GL, a_stage_that_does_not_compile_names_its_kind)
{
	GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	// The error message must start with the stage's name; rfind(prefix, 0) == 0 is a prefix test.
	auto *bad = Shader::load_opengl_fragment_shader("void main() { gl_FragColor = oops; }\n", Shader::LOW);
	try {
		Shader shader(vertex_2d(), bad, true, true);
		FAIL() << "no error";
	}
	catch (tav::util::Error &e) {
		EXPECT_EQ(e.error_message.rfind("Fragment shader error: ", 0), 0u) << e.error_message;
	}
	auto *bad_vertex = Shader::load_opengl_vertex_shader("void main() { gl_Position = nope; }\n", Shader::LOW);
	try {
		Shader shader(bad_vertex, solid("1.0, 0.0, 0.0, 1.0"), true, true);
		FAIL() << "no error";
	}
	catch (tav::util::Error &e) {
		EXPECT_EQ(e.error_message.rfind("Vertex shader error: ", 0), 0u) << e.error_message;
	}
	// After both failed constructions, loaded_shaders must hold 3 entries, the same count the link
	// test checks.
	EXPECT_EQ(Shader::loaded_shaders.size(), 3u);
	EXPECT_EQ(Shader::add_opengl_header(true, Shader::HIGH, "x"), "#version 120\nx");
}

TEST(Shader_GL, a_program_that_does_not_link_is_an_error)
{
	GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	// The fragment stage reads a varying no vertex stage writes.
	auto *fragment = Shader::load_opengl_fragment_shader(
		"varying vec3 never_written;\nvoid main() { gl_FragColor = vec4(never_written, 1.0); }\n", Shader::LOW);
	// Both stages compile on their own; only linking fails, and that must raise GLError.
	EXPECT_THROW(Shader shader(vertex_2d(), fragment, true, true), tav::util::GLError);
	EXPECT_EQ(Shader::loaded_shaders.size(), 3u);
}

TEST(Shader_GL, uniform_locations_are_looked_up_once_and_use_skips_the_current_program)
{
	GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	Shader *shader = tav::sprock::default_shader;
	// With the counting lookup swapped in, a total of one lookup across the four calls shows two
	// things. "missing" is cached after its first lookup, even without a location, and the
	// modelview call makes no lookup. Both setters return false.
	real_get_uniform_location = glGetUniformLocation_ptr;
	glGetUniformLocation_ptr = counting_get_uniform_location;
	uniform_lookups = 0;
	shader->set_float("missing", 1);
	shader->set_float("missing", 1);
	EXPECT_FALSE(shader->set_colour("missing", {1, 2, 3, 4}));
	float v[2] = {1, 2};
	EXPECT_FALSE(shader->set_float_vector("modelview", 5, v, 1));
	glGetUniformLocation_ptr = real_get_uniform_location;
	EXPECT_EQ(uniform_lookups, 1);

	// The default shader is already in use here, so neither use() reaches glUseProgram.
	real_use_program = glUseProgram_ptr;
	glUseProgram_ptr = counting_use_program;
	use_program_calls = 0;
	shader->use();
	shader->use();
	glUseProgram_ptr = real_use_program;
	EXPECT_EQ(use_program_calls, 0);
}

TEST(Shader_GL, shared_stages_outlive_whichever_program_goes_first)
{
	GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	// One vertex stage is shared by two programs, built with true and false as the third argument.
	// Its GL object must stay non-zero after either program is destroyed.
	auto *vertex = vertex_2d();
	auto owner = std::make_unique<Shader>(vertex, solid("1.0, 0.0, 0.0, 1.0"), true, true);
	auto sharer = std::make_unique<Shader>(vertex, solid("0.0, 0.0, 1.0, 1.0"), false, true);
	EXPECT_NE(vertex->shader, 0u);
	sharer.reset();
	EXPECT_NE(vertex->shader, 0u);
	sharer = std::make_unique<Shader>(vertex, solid("0.0, 0.0, 1.0, 1.0"), false, true);

	// The owner goes first: the sharer still draws, and is rebuilt after a lost context.
	owner.reset();
	fill_with(sharer.get());
	EXPECT_EQ(window.pixel(10, 10), (RGBA{0, 0, 255, 255}));
	// release_all drops the GL objects as on a lost context and clears current_shader. reload_all
	// rebuilds them, after which the default shader and screen size are set again before drawing.
	Shader::release_all(false);
	EXPECT_EQ(tav::sprock::current_shader, nullptr);
	Shader::reload_all(false);
	tav::sprock::current_shader = tav::sprock::default_shader;
	tav::sprock::default_shader->use();
	set_screen_size(tav::sprock::real_screen_size);
	clear({0, 0, 0, 255});
	fill_with(sharer.get());
	EXPECT_EQ(window.pixel(10, 10), (RGBA{0, 0, 255, 255}));
}

TEST(Shader_GL, textures_are_bound_by_unit)
{
	GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	// A 1×1 opaque red image.
	unsigned char pixel[4] = {255, 0, 0, 255};
	Image image(pixel, {1, 1}, false);
	Shader *shader = internal::gfx_context.textured_shader;
	tav::sprock::current_shader = shader;
	shader->use();
	// Binding at unit 2 fills get_bound_images up to that unit; units 0 and 1 hold an empty name
	// and a null image.
	shader->set_texture("other", &image, 2);
	auto bound = Shader::get_bound_images();
	ASSERT_EQ(bound.size(), 3u);
	EXPECT_EQ(bound[0].first, "");
	EXPECT_EQ(bound[0].second, nullptr);
	EXPECT_EQ(bound[1].second, nullptr);
	EXPECT_EQ(bound[2].second, &image);
	// A binding at unit 0 is also recorded in opengl_texture0.
	shader->set_texture("tex", &image, 0);
	EXPECT_EQ(Shader::opengl_texture0, image.internal->texture);

	// Switching programs forgets the bindings.
	tav::sprock::current_shader = tav::sprock::default_shader;
	tav::sprock::default_shader->use();
	EXPECT_TRUE(Shader::get_bound_images().empty());
	EXPECT_EQ(Shader::opengl_texture0, 0u);
}

TEST(Shader_GL, a_game_shader_draws_textured_batches_itself)
{
	GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	// Swaps red and blue of the texel.
	auto *fragment = Shader::load_opengl_fragment_shader(
		"uniform sampler2D tex;\nuniform bool use_tex;\nvarying vec4 colour;\nvarying vec2 texcoord;\n"
		"void main() { vec4 t = use_tex ? texture2D(tex, texcoord) : vec4(0.0, 1.0, 0.0, 1.0);"
		" gl_FragColor = t.bgra * colour; }\n",
		Shader::LOW);
	// .bgra turns the red texel blue. The untextured rectangle takes the green branch, so use_tex
	// is false for it.
	Shader swap(vertex_2d(), fragment, true, true);
	unsigned char pixel[4] = {255, 0, 0, 255};
	Image image(pixel, {1, 1}, false);
	tav::sprock::current_shader = &swap;
	swap.use();
	update_projection();
	clear({0, 0, 0, 255});
	image.draw({0, 0});
	draw_filled_rectangle(tav::sprock::white, {1, 0}, {1, 1});
	// Drawing with a game shader current leaves current_shader unchanged.
	EXPECT_EQ(tav::sprock::current_shader, &swap);
	EXPECT_EQ(window.pixel(0, 0), (RGBA{0, 0, 255, 255}));
	EXPECT_EQ(window.pixel(1, 0), (RGBA{0, 255, 0, 255}));
	tav::sprock::current_shader = tav::sprock::default_shader;
	tav::sprock::default_shader->use();

	// With the default shader current, a textured batch goes through the textured shader
	// and comes back.
	image.draw({2, 0});
	EXPECT_EQ(tav::sprock::current_shader, tav::sprock::default_shader);
	// With the default shader, the same image draws unchanged in red.
	EXPECT_EQ(window.pixel(2, 0), (RGBA{255, 0, 0, 255}));
}

} // namespace shader_test
