// The built data the game's globals load, read back through the engine: every file is
// there, the samples decode, the models hold the nodes, animations and points the effects
// use, and the shaders compile, link and draw what their uniforms ask.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

#include "../sprock/audio_fixture.h"
#include "built_data.h"
#include "gl_window.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/model.h"
#include "sprock/primitives.h"
#include "sprock/sample.h"
#include "sprock/shader.h"
#include "sprock/sprock.h"
#include "temp_dir.h"
#include "build_paths.h"

namespace {

namespace fs = std::filesystem;
using data_round_trip::data_dir;
using data_round_trip::data_file;
using tav::gfx::Shader;

TEST(Data_Game_Files, EverythingTheGlobalsLoadIsBuilt)
{
	const char *names[] = {"audio/mml/sfx/melee.mml", "audio/mml/sfx/run.mml", "audio/mml/sfx/sleep.mml",
		"audio/mml/sfx/buysell.mml", "audio/mml/sfx/fire.mml", "audio/mml/sfx/jump.mml",
		"audio/mml/sfx/second_chance.mml", "audio/mml/sfx/cast_line.mml", "audio/mml/sfx/splash.mml",
		"audio/mml/sfx/blind.mml", "audio/mml/sfx/pendants.mml", "audio/mml/sfx/grow.mml",
		"audio/mml/sfx/potion.mml", "audio/mml/sfx/cure.mml", "audio/mml/sfx/holy_water.mml",
		"audio/mml/sfx/elixir.mml", "audio/mml/sfx/potion_omega.mml", "audio/mml/sfx/potion_plus.mml",
		"audio/mml/sfx/bolt.mml", "audio/mml/sfx/ice.mml", "audio/mml/sfx/vbolt.mml",
		"audio/samples/vbolt.ogg", "audio/samples/wind1.ogg", "audio/samples/wind2.ogg",
		"audio/samples/wind3.ogg", "audio/samples/vice.ogg", "audio/samples/cry.ogg", "audio/samples/wings.ogg",
		"gfx/images/ui/up_arrow.tga", "gfx/images/ui/down_arrow.tga", "gfx/images/ui/selection_arrow.tga",
		"gfx/images/ui/nomore.tga", "gfx/images/ui/play_pause.tga", "gfx/images/ui/gear.tga",
		"gfx/images/misc/mini_wren.tga", "gfx/images/misc/mini_brann.tga", "gfx/images/misc/wren_profile.tga",
		"gfx/images/misc/brann_profile.tga", "gfx/images/misc/bottom_shadow.tga", "gfx/images/misc/logo.tga",
		"gfx/sprites/blind/sprite.json", "audio/mml/music/title.mml", "gfx/models/zeus.vqm", "gfx/models/dragon.vqm",
		"gfx/models/icicle.vqm", "gfx/shaders/glsl/lit_3d_vertex.txt"};
	for (const char *name : names)
		EXPECT_TRUE(fs::is_regular_file(data_dir + "/" + name)) << name;
}

// ---- samples ----

TEST(Data_Game_Samples, EverySampleDecodesToASoundOfSomeSeconds)
{
	struct Length {
		const char *name;
		double shortest; // seconds
	};
	// A wing beat is played stretched to half a second; the others play as they are.
	for (auto [name, shortest] : {Length{"vbolt", 1.0}, Length{"wind1", 1.0}, Length{"wind2", 1.0},
			 Length{"wind3", 1.0}, Length{"vice", 1.0}, Length{"cry", 1.0}, Length{"wings", 0.3}}) {
		std::string ogg = data_file(std::string("audio/samples/") + name + ".ogg");
		ASSERT_FALSE(ogg.empty()) << name;
		SDL_RWops *stream = SDL_RWFromConstMem(ogg.data(), (int)ogg.size());
		SDL_AudioSpec spec{};
		std::vector<Uint8> bytes = tav::audio::decode_vorbis(stream, &spec);
		SDL_RWclose(stream);
		ASSERT_GT(spec.freq, 0) << name;
		double seconds = double(bytes.size()) / 2 / spec.channels / spec.freq;
		EXPECT_GE(seconds, shortest) << name;
		EXPECT_LE(seconds, 8.0) << name;
		int loudest = 0;
		for (size_t i = 0; i + 1 < bytes.size(); i += 2)
			loudest = std::max(loudest, std::abs(int(int16_t(uint16_t(bytes[i] | (bytes[i + 1] << 8))))));
		EXPECT_GT(loudest, 16000) << name << " is too quiet";
	}
}

// The title's music loops: no second of its first fifty is silent, across the loop point.
class Data_Game_Music : public audio_test::Offline_Audio {};

TEST_F(Data_Game_Music, TheTitleMusicLoopsWithoutGoingSilent)
{
	tav::audio::MML score(data_dir + "/audio/mml/music/title.mml", true);
	score.play(1.0f, true);
	std::vector<float> out = render(44100 * 50);
	EXPECT_FALSE(score.is_done());
	for (int second = 0; second < 50; second++)
		EXPECT_GT(audio_test::peak(out, second * 44100, (second + 1) * 44100), 0.01f) << "at " << second << " s";
	score.stop();
}

// ---- models ----

std::unique_ptr<tav::gfx::Model> model(const std::string &name)
{
	return std::make_unique<tav::gfx::Model>(data_dir + "/gfx/models/" + name + ".vqm", true);
}

size_t keys(tav::gfx::Model &m, const std::string &animation)
{
	tav::gfx::Model::Animation *a = m.get_animation(animation);
	return a == nullptr || a->bones.empty() ? 0 : a->bones.begin()->second->frames.size();
}

// How far the mesh's vertices move between two keys, at most.
float largest_move(tav::gfx::Model &m, const std::string &animation, int from, int to)
{
	tav::gfx::Model::Node *mesh = m.find("Model");
	std::vector<float> a(m.calc_frame(animation, from), m.calc_frame(animation, from) + mesh->vertices.size());
	const float *b = m.calc_frame(animation, to);
	float largest = 0;
	for (size_t i = 0; i < a.size(); i += 12)
		largest = std::max(largest, std::hypot(a[i] - b[i], a[i + 1] - b[i + 1], a[i + 2] - b[i + 2]));
	return largest;
}

TEST(Data_Game_Models, ZeusThrowsHisBoltAfterKey75)
{
	auto zeus = model("zeus");
	ASSERT_NE(zeus->find("Model"), nullptr);
	EXPECT_GE(keys(*zeus, "ArmatureAction"), 76u);
	zeus->set_animation("ArmatureAction", nullptr, nullptr);
	EXPECT_GT(largest_move(*zeus, "ArmatureAction", 0, 60), 1.0f) << "the arm rises";
	EXPECT_GT(largest_move(*zeus, "ArmatureAction", 60, 75), 1.0f) << "the bolt is thrown";
}

TEST(Data_Game_Models, TheDragonFliesForSixHundredKeysWithItsMouthAtVertex799)
{
	auto dragon = model("dragon");
	tav::gfx::Model::Node *mesh = dragon->find("Model");
	ASSERT_NE(mesh, nullptr);
	ASSERT_GE(mesh->num_vertices, 800);
	EXPECT_EQ(keys(*dragon, "vFire"), 600u);
	EXPECT_EQ(dragon->instance->ticks_per_second, 60);
	// The mouth is the point of the head facing the way the dragon flies (-x).
	float leftmost = 0;
	for (int i = 0; i < mesh->num_vertices; i++)
		leftmost = std::min(leftmost, mesh->vertices[size_t(12 * i)]);
	EXPECT_NEAR(mesh->vertices[12 * 799], -3.85f, 1e-5f);
	EXPECT_LE(mesh->vertices[12 * 799], leftmost + 1e-4f);
	EXPECT_NEAR(mesh->vertices[12 * 799 + 1], 0.78f, 1e-5f);
	// The jaw opens for the fireball at key 240, carrying the mouth down with it.
	dragon->set_animation("vFire", nullptr, nullptr);
	float closed = dragon->calc_frame("vFire", 200)[12 * 799 + 1];
	float open = dragon->calc_frame("vFire", 245)[12 * 799 + 1];
	EXPECT_LT(open, closed - 0.1f);
	// The wings beat: up in the first half of every 40 keys, down in the second.
	EXPECT_GT(largest_move(*dragon, "vFire", 10, 30), 1.0f);
}

TEST(Data_Game_Models, TheIcicleIsColouredTrianglesWithoutBones)
{
	auto icicle = model("icicle");
	tav::gfx::Model::Node *mesh = icicle->find("Model");
	ASSERT_NE(mesh, nullptr);
	EXPECT_EQ(icicle->find("Armature"), nullptr);
	ASSERT_GE(mesh->num_triangles, 20);
	EXPECT_EQ(mesh->num_vertices, 3 * mesh->num_triangles);
	for (int i = 0; i < mesh->num_vertices; i++) {
		const float *v = &mesh->vertices[size_t(12 * i)];
		EXPECT_GT(v[11], 0.5f) << "vertex " << i << " is nearly invisible";
		EXPECT_LE(v[8], v[11]) << "vertex " << i << " is not premultiplied";
		EXPECT_NEAR(std::hypot(v[3], v[4], v[5]), 1.0f, 1e-4f) << "vertex " << i << " has no normal for the light";
	}
}

// ---- shaders ----

std::string shader_text(const std::string &name)
{
	return data_file("gfx/shaders/glsl/" + name + ".txt");
}

std::unique_ptr<Shader> fragment_shader(const std::string &name)
{
	auto *vertex = Shader::load_opengl_vertex_shader(tav::gfx::internal::vertex_source_2d(), Shader::HIGH);
	auto *fragment = Shader::load_opengl_fragment_shader(shader_text(name), Shader::LOW);
	return std::make_unique<Shader>(vertex, fragment, true, true);
}

// A full-screen rectangle of one colour drawn through the shader (no texture).
void fill_with(Shader *shader, SDL_Color colour, const std::function<void(Shader *)> &set_uniforms)
{
	tav::sprock::current_shader = shader;
	shader->use();
	tav::gfx::update_projection();
	set_uniforms(shader);
	tav::gfx::draw_filled_rectangle(colour, {0, 0}, {144, 81});
	tav::sprock::current_shader = tav::sprock::default_shader;
	tav::sprock::default_shader->use();
	tav::gfx::update_projection();
}

TEST(Data_Shaders_GL, EveryStageCompilesAndLinks)
{
	test_support::GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	for (const char *name : {"alpha_fragment", "bander_fragment", "darken_fragment", "darken_textured_fragment",
		     "darken_both_fragment", "darkness_fragment", "solid_colour_fragment", "blur_fragment",
		     "heat_wave_fragment", "alpha_test_fragment"}) {
		ASSERT_FALSE(shader_text(name).empty()) << name;
		EXPECT_NO_THROW(fragment_shader(name)) << name;
	}
	auto *vertex = Shader::load_opengl_vertex_shader(shader_text("lit_3d_vertex"), Shader::HIGH);
	auto *fragment = Shader::load_opengl_fragment_shader(
		"varying vec4 colour;\nvoid main() { gl_FragColor = colour; }\n", Shader::LOW);
	EXPECT_NO_THROW(Shader(vertex, fragment, true, true));
}

struct Fill_Case {
	const char *shader;
	SDL_Color fill;
	std::function<void(Shader *)> uniforms;
	test_support::RGBA expected;
};

TEST(Data_Shaders_GL, FillsComeOutAsTheUniformsAsk)
{
	test_support::GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	const Fill_Case cases[] = {
		// Half brightness halves red, green and blue.
		{"darken_fragment", {200, 100, 40, 255}, [](Shader *s) { s->set_float("brightness", 0.5f); }, {100, 50, 20, 255}},
		{"darken_both_fragment", {200, 100, 40, 255}, [](Shader *s) { s->set_float("brightness", 0.5f); },
			{100, 50, 20, 255}},
		// Brighter, but never above the pixel's own coverage.
		{"darken_fragment", {200, 100, 40, 255}, [](Shader *s) { s->set_float("brightness", 2.0f); }, {255, 200, 80, 255}},
		// Half faded over black.
		{"alpha_fragment", {200, 100, 40, 255}, [](Shader *s) { s->set_float("alpha", 0.5f); }, {100, 50, 20, 128}},
		// Bands of a quarter: 0.6 snaps to 0.5, 0.9 to 1.0 but is held at the end colour 0.8.
		{"bander_fragment", {153, 230, 0, 255},
			[](Shader *s) {
				float m[3] = {0, 0, 0}, range[3] = {0.25f, 0.25f, 0.25f};
				s->set_float_vector("m", 3, m, 1);
				s->set_float_vector("range", 3, range, 1);
				s->set_float("alpha", 1.0f);
				s->set_colour("cmin", {0, 0, 0, 255});
				s->set_colour("cmax", {204, 204, 204, 255});
			},
			{128, 204, 0, 255}},
	};
	for (const Fill_Case &c : cases) {
		tav::gfx::clear({0, 0, 0, 0});
		auto shader = fragment_shader(c.shader);
		fill_with(shader.get(), c.fill, c.uniforms);
		test_support::RGBA got = window.pixel(70, 40);
		EXPECT_NEAR(got.r, c.expected.r, 2) << c.shader;
		EXPECT_NEAR(got.g, c.expected.g, 2) << c.shader;
		EXPECT_NEAR(got.b, c.expected.b, 2) << c.shader;
	}
}

// Draws an image of the built data through the shader at (x, y).
void draw_with(Shader *shader, tav::gfx::Image &image, float x, float y, const std::function<void(Shader *)> &set_uniforms)
{
	tav::sprock::current_shader = shader;
	shader->use();
	tav::gfx::update_projection();
	set_uniforms(shader);
	image.draw({x, y});
	tav::sprock::current_shader = tav::sprock::default_shader;
	tav::sprock::default_shader->use();
	tav::gfx::update_projection();
}

TEST(Data_Shaders_GL, ImagesComeOutAsSilhouettesAndBlurs)
{
	test_support::GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	// The last-page mark: a 5 x 5 square, outline black (16, 12, 24), white (255) inside
	// with grey (201, 201, 202) shading in its lower right.
	tav::gfx::Image mark(data_dir + "/gfx/images/ui/nomore.tga", true, true);
	tav::gfx::clear({255, 255, 255, 255});
	auto silhouette = fragment_shader("solid_colour_fragment");
	draw_with(silhouette.get(), mark, 10, 10, [](Shader *s) { s->set_colour("solid_colour", {0, 200, 0, 255}); });
	EXPECT_EQ(window.pixel(10, 10), (test_support::RGBA{0, 200, 0, 255}));
	EXPECT_EQ(window.pixel(12, 12), (test_support::RGBA{0, 200, 0, 255}));
	EXPECT_EQ(window.pixel(15, 12), (test_support::RGBA{255, 255, 255, 255}));
	// One pass of the blur a texel wide mixes a pixel (4 parts) with its four neighbours
	// (2 parts each) and its four corners (1 each). The white pixel inside the top-left
	// corner has outline to its left and above: (4 x 255 + 2 x (16 + 255 + 16 + 255) +
	// 16 + 16 + 16 + 255) / 16 = 150 red. The white centre has grey below, to its right
	// and at its lower right: 238 red.
	auto blur = fragment_shader("blur_fragment");
	draw_with(blur.get(), mark, 30, 10, [](Shader *s) {
		s->set_float("offset_x", 1.0f / 5);
		s->set_float("offset_y", 1.0f / 5);
	});
	test_support::RGBA corner = window.pixel(31, 11);
	EXPECT_NEAR(corner.r, 150, 2);
	EXPECT_NEAR(corner.g, 149, 2);
	EXPECT_NEAR(corner.b, 154, 2);
	test_support::RGBA centre = window.pixel(32, 12);
	EXPECT_NEAR(centre.r, 238, 2);
	EXPECT_NEAR(centre.b, 238, 2);
}

TEST(Data_Shaders_GL, DarknessGrowsFromItsCentre)
{
	test_support::GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	auto shader = fragment_shader("darkness_fragment");
	struct Case {
		float t;
		test_support::RGBA centre, corner;
	};
	// colour1 (red) inside the ring, colour2 (blue) outside; the ring reaches the far
	// corner as t reaches 1.
	for (Case c : {Case{0.3f, {255, 0, 0, 255}, {0, 0, 255, 255}}, Case{1.0f, {255, 0, 0, 255}, {255, 0, 0, 255}}}) {
		tav::gfx::clear({0, 0, 0, 0});
		fill_with(shader.get(), tav::sprock::black, [&](Shader *s) {
			s->set_float("screen_w", 144);
			s->set_float("screen_h", 81);
			s->set_float("t", c.t);
			s->set_float("mush_x", 20);
			s->set_float("mush_y", 20);
			s->set_float("maxx", std::hypot(124.0f, 61.0f));
			s->set_colour("colour1", {255, 0, 0, 255});
			s->set_colour("colour2", {0, 0, 255, 255});
		});
		EXPECT_EQ(window.pixel(20, 20), c.centre) << "t " << c.t;
		EXPECT_EQ(window.pixel(140, 78), c.corner) << "t " << c.t;
	}
}

} // namespace
