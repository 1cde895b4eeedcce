// Tests of model drawing in a real window: the pixels of textured, tinted and animated models.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "data_folder.h"
#include "gl_window.h"
#include "model_test_support.h"
#include "sprock/gfx.h"
#include "sprock/image_base.h"
#include "sprock/shader.h"
#include "sprock/sprock.h"

namespace model_test {

using tav::gfx::Model;
using test_support::black;
using test_support::blue;
using test_support::red;
using test_support::RGBA;

namespace {

// A solid, opaque TGA image: 32 bits per pixel, rows from the bottom.
std::string solid_tga(int r, int g, int b, int size = 4)
{
	std::string tga(18, '\0');
	tga[2] = 2;
	tga[12] = char(size);
	tga[14] = char(size);
	tga[16] = 32;
	tga[17] = 8;
	for (int i = 0; i < size * size; i++) {
		tga += char(b);
		tga += char(g);
		tga += char(r);
		tga += char(255);
	}
	return tga;
}

// A quad from -0.5 to 0.5 in x and y: triangle 0 (lower right) uses material 1, triangle 1 (upper left)
// material 0. The file lists them out of material order on purpose.
std::string two_texture_quad(const std::string &sections = "")
{
	return x_header + "Frame Model {\nMesh {\n4;\n-0.5;-0.5;0;,\n0.5;-0.5;0;,\n0.5;0.5;0;,\n-0.5;0.5;0;;\n"
			  "2;\n3;0,1,2;,\n3;0,2,3;;\n"
			  "MeshTextureCoords {\n4;\n0;1;,\n1;1;,\n1;0;,\n0;0;;\n}\n"
			  "MeshMaterialList {\n2;\n2;\n1,\n0;\n"
			  "Material Red {\n1;1;1;1;;\n0;\n0;0;0;;\n0;0;0;;\nTextureFilename {\n\"red.tga\";\n}\n}\n"
			  "Material Blue {\n1;1;1;1;;\n0;\n0;0;0;;\n0;0;0;;\nTextureFilename {\n\"blue.tga\";\n}\n}\n"
			  "}\n" +
	       sections + "}\n}\n";
}

// The same quad without materials, its corners coloured by vertex colours, skinned to one bone that an
// animation "slide" moves by one unit in x at key 1.
std::string coloured_sliding_quad(const std::string &colour)
{
	std::string colours = "MeshVertexColors {\n4;\n";
	for (int i = 0; i < 4; i++) {
		colours += std::to_string(i) + ";" + colour + (i < 3 ? ";;,\n" : ";;;\n");
	}
	colours += "}\n";
	std::vector<glm::vec3> corners = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
	return x_header + "Frame Model {\n" +
	       mesh_text(corners, {{0, 1, 2}, {0, 2, 3}}, {{"Bone", {{0, 1.0f}, {1, 1.0f}, {2, 1.0f}, {3, 1.0f}}}},
			 colours) +
	       "}\nFrame Armature {\nFrame Bone {\n}\n}\n"
	       "AnimationSet slide {\n" +
	       translation_track("Bone", {{0, 0, 0}, {1, 0, 0}}) + "}\n";
}

class Model_GL : public testing::Test {
protected:
	void SetUp() override
	{
		GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
		data.write("gfx/textures/red.tga", solid_tga(255, 0, 0));
		data.write("gfx/textures/blue.tga", solid_tga(0, 0, 255));
		data.write("gfx/models/quad.x", two_texture_quad());
		// Model space from -1 to 1 fills the window, y up.
		glm::mat4 modelview(1.0f);
		glm::mat4 projection = glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, -10.0f, 10.0f);
		tav::gfx::set_matrices(modelview, projection);
		tav::gfx::update_projection();
		tav::gfx::clear({0, 0, 0, 255});
	}

	// The window pixel at model coordinates (x, y).
	RGBA at(float x, float y) const
	{
		return window.pixel(int((x + 1) / 2 * size), int((1 - y) / 2 * size));
	}
	RGBA lower_right() const { return at(0.25f, -0.25f); }
	RGBA upper_left() const { return at(-0.25f, 0.25f); }
	RGBA outside() const { return at(-0.9f, -0.9f); }

	static constexpr int size = 128;
	test_support::GL_Window window{{size, size}, {size, size}};
	test_support::Data_Folder data;
};

} // namespace

TEST_F(Model_GL, EachTextureDrawsOnItsOwnTriangles)
{
	Model model("quad.x", false);
	model.draw_textured();
	EXPECT_EQ(lower_right(), blue);
	EXPECT_EQ(upper_left(), red);
	EXPECT_EQ(outside(), black);
	// Drawing gives the current shader back.
	EXPECT_EQ(tav::sprock::current_shader, tav::sprock::default_shader);
}

TEST_F(Model_GL, TintScalesTheTexturedColours)
{
	Model model("quad.x", false);
	model.draw_tinted_textured({128, 128, 128, 255});
	RGBA half_blue = lower_right(), half_red = upper_left();
	EXPECT_NEAR(half_blue.b, 128, 1);
	EXPECT_EQ(half_blue.r, 0);
	EXPECT_NEAR(half_red.r, 128, 1);
	EXPECT_EQ(half_red.b, 0);
	EXPECT_EQ(half_red.a, 255);
}

TEST_F(Model_GL, BinaryModelDrawsLikeTheText)
{
	{
		Model text("quad.x", false);
		ASSERT_TRUE(text.save_binary_model(data.path("gfx/models/quad.vqm")));
	}
	Model model("quad.vqm", false);
	EXPECT_EQ(model.find("Model")->texture_names,
		  (std::vector<std::string>{"gfx/textures/red.tga", "gfx/textures/blue.tga"}));
	model.draw_textured();
	EXPECT_EQ(lower_right(), blue);
	EXPECT_EQ(upper_left(), red);
}

TEST_F(Model_GL, UntexturedDrawShowsTheTintedVertexColours)
{
	data.write("gfx/models/green.x", coloured_sliding_quad("0;1;0;1"));
	Model model("green.x", false);
	model.draw();
	EXPECT_EQ(lower_right(), (RGBA{0, 255, 0, 255}));

	tav::gfx::clear({0, 0, 0, 255});
	model.draw_tinted({128, 128, 128, 255});
	EXPECT_NEAR(upper_left().g, 128, 1);
	EXPECT_EQ(upper_left().r, 0);
	// The tint lasts for one draw: the array keeps its loaded colours.
	const Model::Node &mesh = *model.find("Model");
	for (int v = 0; v < mesh.num_vertices; v++) {
		EXPECT_EQ(mesh.animated_vertices[12 * v + 9], 1.0f);
	}

	// Asked for with textures, a model without any draws its vertex colours.
	tav::gfx::clear({0, 0, 0, 255});
	model.draw_textured();
	EXPECT_EQ(upper_left(), (RGBA{0, 255, 0, 255}));
}

TEST_F(Model_GL, AnimatedModelDrawsTheKeyOfItsClock)
{
	data.write("gfx/models/slide.x", coloured_sliding_quad("1;1;1;1"));
	Model model("slide.x", false);
	model.set_animation("slide", nullptr, nullptr);
	model.reset();
	model.start();
	model.draw();
	EXPECT_EQ(at(-0.4f, 0.0f), (RGBA{255, 255, 255, 255}));
	EXPECT_EQ(at(0.75f, 0.0f), black);

	Model::update_all(); // one tick of 16 ms: key 1, the quad one unit to the right
	ASSERT_EQ(model.get_current_frame(), 1);
	tav::gfx::clear({0, 0, 0, 255});
	model.draw();
	EXPECT_EQ(at(-0.4f, 0.0f), black);
	EXPECT_EQ(at(0.75f, 0.0f), (RGBA{255, 255, 255, 255}));
}

TEST_F(Model_GL, NothingValidDrawsNothing)
{
	data.write("gfx/models/nameless.x", x_header + "Frame Other {\n}\n");
	Model without_mesh("nameless.x", false);
	without_mesh.draw_textured();

	Model model("quad.x", false);
	model.set_animation("missing", nullptr, nullptr);
	model.draw_textured();
	EXPECT_EQ(lower_right(), black);
	EXPECT_EQ(upper_left(), black);
}

TEST_F(Model_GL, TexturesComeBackAfterTheContextIsLost)
{
	Model model("quad.x", false);
	// What the graphics core does when it loses and finds the device: textures and programs go, then
	// come back from their sources.
	tav::gfx::Image_Base::release_all(false);
	tav::gfx::Shader::release_all(false);
	tav::gfx::Shader::reload_all(false);
	tav::sprock::current_shader = tav::sprock::default_shader;
	tav::sprock::current_shader->use();
	tav::gfx::Image_Base::reload_all(false);
	tav::gfx::update_projection();

	model.draw_textured();
	EXPECT_EQ(lower_right(), blue);
	EXPECT_EQ(upper_left(), red);
}

} // namespace model_test
