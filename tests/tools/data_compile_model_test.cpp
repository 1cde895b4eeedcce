// 3D models described as text: the shapes' triangles face outwards, anchors land on the
// vertex asked for, bad sources name their line, and the written vqm file poses through the
// engine's own loader and skinning.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <glm/glm.hpp>

#include "model.h"
#include "rejection.h"
#include "sprock/model.h"
#include "temp_dir.h"
#include "tree.h"

namespace data_compile {
namespace {

Model_Source parse_model(const std::string &text)
{
	Source source("m.model", text);
	return read_model(source);
}

glm::vec3 position(const std::vector<float> &v, size_t i)
{
	return {v[12 * i], v[12 * i + 1], v[12 * i + 2]};
}

// Every triangle of a convex shape around `centre` turns its front (counter-clockwise
// corners) away from the centre, and its stored normal agrees.
void expect_facing_out(const Model_Source &m, glm::vec3 centre)
{
	ASSERT_EQ(m.vertices.size() % 36, 0u);
	for (size_t t = 0; t < m.vertices.size() / 36; t++) {
		glm::vec3 a = position(m.vertices, 3 * t), b = position(m.vertices, 3 * t + 1), c = position(m.vertices, 3 * t + 2);
		glm::vec3 front = glm::cross(b - a, c - a);
		glm::vec3 out = (a + b + c) / 3.0f - centre;
		EXPECT_GT(glm::dot(front, out), 0.0f) << "triangle " << t;
		glm::vec3 normal(m.vertices[36 * t + 3], m.vertices[36 * t + 4], m.vertices[36 * t + 5]);
		EXPECT_GT(glm::dot(normal, out), 0.0f) << "triangle " << t;
	}
}

TEST(Model_Source, ShapesFaceOutwards)
{
	Model_Source box = parse_model("colour c 255 0 0\nbox - c 1 2 3 2 2 2\n");
	EXPECT_EQ(box.vertex_bones.size(), 36u); // six faces of two triangles
	expect_facing_out(box, {1, 2, 3});
	Model_Source ball = parse_model("colour c 255 0 0\nball - c 0 0 0 1 2 1 4\n");
	// 4 bands of 8 segments, two triangles each, less one squeezed to nothing at each pole per segment.
	EXPECT_EQ(ball.vertex_bones.size(), 3u * (4 * 8 * 2 - 2 * 8));
	expect_facing_out(ball, {0, 0, 0});
	Model_Source cone = parse_model("colour c 255 0 0\ncone - c 0 0 0 0 -2 0 0.5 6\n");
	EXPECT_EQ(cone.vertex_bones.size(), 3u * 12); // six sides and a six-piece base
	expect_facing_out(cone, {0, -0.5f, 0});
}

TEST(Model_Source, ASheetIsSeenFromBothSides)
{
	// A square in the plane y = 1: two triangles facing up and the same two facing down.
	Model_Source m = parse_model("colour c 255 0 0\nsheet - c 0 1 0 1 1 0 1 1 1 0 1 1\n");
	ASSERT_EQ(m.vertex_bones.size(), 12u);
	int up = 0, down = 0;
	for (size_t t = 0; t < 4; t++) {
		glm::vec3 a = position(m.vertices, 3 * t), b = position(m.vertices, 3 * t + 1), c = position(m.vertices, 3 * t + 2);
		glm::vec3 front = glm::normalize(glm::cross(b - a, c - a));
		EXPECT_EQ(a.y, 1.0f);
		EXPECT_EQ(m.vertices[36 * t + 4], front.y) << "the normal is the front's";
		up += front.y > 0.99f;
		down += front.y < -0.99f;
	}
	EXPECT_EQ(up, 2);
	EXPECT_EQ(down, 2);
}

TEST(Model_Source, ColoursArePremultipliedAndLightIsBakedIn)
{
	Model_Source flat = parse_model("colour c 200 100 0 128\nbox - c 0 0 0 1 1 1\n");
	EXPECT_NEAR(flat.vertices[8], 200.0f / 255 * 128 / 255, 1e-4f);
	EXPECT_NEAR(flat.vertices[9], 100.0f / 255 * 128 / 255, 1e-4f);
	EXPECT_NEAR(flat.vertices[11], 128.0f / 255, 1e-4f);
	// Lit from +x: the +x face keeps its colour, faces turned away get 45 % of it.
	Model_Source lit = parse_model("light 1 0 0\ncolour c 255 255 255\nbox - c 0 0 0 1 1 1\n");
	int full = 0, dim = 0;
	for (size_t v = 0; v < lit.vertex_bones.size(); v++) {
		float r = lit.vertices[12 * v + 8];
		full += std::fabs(r - 1.0f) < 1e-4f;
		dim += std::fabs(r - 0.45f) < 1e-4f;
	}
	EXPECT_EQ(full, 6);
	EXPECT_EQ(dim, 30);
}

TEST(Model_Source, AnAnchorPutsItsVertexAtItsPoint)
{
	for (int vertex : {0, 4, 35, 36}) {
		Model_Source m = parse_model("colour c 9 9 9\nbox - c 0 0 0 1 1 1\nanchor " + std::to_string(vertex) +
		                             " - 7 8 9\n");
		ASSERT_EQ(m.vertex_bones.size(), 39u) << vertex;
		EXPECT_EQ(position(m.vertices, size_t(vertex)), glm::vec3(7, 8, 9)) << vertex;
		EXPECT_EQ(m.vertices[12 * size_t(vertex) + 11], 0.0f) << "an anchor is never seen";
	}
}

class Model_Rejection : public ::testing::TestWithParam<Rejection> {};

TEST_P(Model_Rejection, NamesTheLineAndTheReason)
{
	expect_rejection(GetParam(), [](const char *text) { parse_model(text); });
}

INSTANTIATE_TEST_SUITE_P(All, Model_Rejection, ::testing::Values(
	Rejection{"colour c 1 1 1\nbox - d 0 0 0 1 1 1\n", 2, "no colour \"d\""},
	Rejection{"colour c 1 1 1\nbox b c 0 0 0 1 1 1\n", 2, "no bone \"b\""},
	Rejection{"colour c 1 1 1\nbox - c 0 0 0 1 0 1\n", 2, "above 0"},
	Rejection{"colour c 1 1 300\n", 1, "between 0 and 255"},
	Rejection{"colour c 1 1 1\ncolour c 2 2 2\n", 2, "named twice"},
	Rejection{"bone a - 0 0 0\nbone a - 1 1 1\n", 2, "named twice"},
	Rejection{"bone Model - 0 0 0\n", 1, "reserved name"},
	Rejection{"bone a b 0 0 0\n", 1, "no bone \"b\""},
	Rejection{"colour c 1 1 1\nball - c 0 0 0 1 1 1 1\n", 2, "between 2 and 32"},
	Rejection{"colour c 1 1 1\ncone - c 0 0 0 0 0 0 1 5\n", 2, "tip and base are apart"},
	Rejection{"colour c 1 1 1\nbox - c 0 0 0 1 1 1\nanchor 45 - 0 0 0\n", 3, "beyond the mesh's 39 vertices"},
	Rejection{"colour c 1 1 1\nanchor 3 - 0 0 0\nanchor 5 - 0 0 0\n", 3, "already takes the triangle"},
	Rejection{"bone a - 0 0 0\nturn a z 0 90\n", 2, "belongs to an animation"},
	Rejection{"bone a - 0 0 0\nanimation go 10\nturn a w 0 90\n", 3, "x, y or z"},
	Rejection{"bone a - 0 0 0\nanimation go 10\nturn a z 0 90 10 0\n", 3, "between 0 and 9"},
	Rejection{"bone a - 0 0 0\nanimation go 10\nturn a z 5 90 2 0\n", 3, "frames go up"},
	Rejection{"bone a - 0 0 0\nanimation go 10\nmove a 0 1 1\n", 3, "expected \"move"},
	Rejection{"bone a - 0 0 0\nanimation go 10\nanimation go 5\n", 3, "named twice"},
	Rejection{"colour c 1 1 1\nbox - c 0 0 0 1 1 1\nanimation go 10\n", 0, "define them with \"bone\""},
	Rejection{"colour c 1 1 1\n", 0, "at least one shape"},
	Rejection{"colour c 1 1 1\nsheet - c 0 0 0 1 1 1 2 2 2\n", 2, "do not span a surface"},
	Rejection{"colour c 1 1 1\nsheet - c 0 0 0 1 1 1\n", 2, "expected \"sheet"},
	Rejection{"colour c 1 1 1\nsphere - c 0 0 0 1\n", 2, "unknown statement"}));

// A model written as vqm and read back by the engine.
class Model_Vqm : public ::testing::Test {
protected:
	std::unique_ptr<tav::gfx::Model> load(const std::string &text)
	{
		test_support::write_file(dir / "m.vqm", compile_model(parse_model(text)));
		return std::make_unique<tav::gfx::Model>(dir / "m.vqm", true);
	}
	test_support::Temp_Dir dir;
};

// An arm: a box from x = 1 to x = 3 on a bone turning about the origin.
const std::string arm = "ticks 10\ncolour c 255 255 255\nbone root - 0 0 0\nbone arm root 1 0 0\n"
                        "box arm c 2 0 0 2 0.5 0.5\nanimation lift 20\nturn arm z 0 0 10 90\n"
                        "move root 0 0 0 0 19 0 5 0\n";

TEST_F(Model_Vqm, HoldsTheNamedNodesTracksAndKeyRate)
{
	auto model = load(arm);
	ASSERT_NE(model->find("Armature"), nullptr);
	ASSERT_NE(model->find("root"), nullptr);
	EXPECT_EQ(model->find("arm")->parent, model->find("root"));
	tav::gfx::Model::Node *mesh = model->find("Model");
	ASSERT_NE(mesh, nullptr);
	EXPECT_EQ(mesh->num_vertices, 36);
	EXPECT_EQ(mesh->num_triangles, 12);
	EXPECT_EQ(model->instance->ticks_per_second, 10);
	tav::gfx::Model::Animation *lift = model->get_animation("lift");
	ASSERT_NE(lift, nullptr);
	ASSERT_EQ(lift->bones.size(), 2u);
	EXPECT_EQ(lift->bones.at("arm")->frames.size(), 20u);
}

TEST_F(Model_Vqm, TheEnginePosesTheKeysAboutEachBonesPivot)
{
	auto model = load(arm);
	model->set_animation("lift", nullptr, nullptr);
	struct Case {
		int key;
		glm::vec3 far_corner; // the vertex at (3, 0.25, 0.25) in the bind pose
	};
	// Key 5 turns the arm halfway (45 degrees) about its pivot (1, 0, 0); from key 10 it
	// points up. Meanwhile the root carries it up, 5 units by key 19.
	const float h = 0.70710678f;
	for (Case c : {Case{0, {3, 0.25f, 0.25f}}, Case{5, {1 + 1.75f * h, 2.25f * h + 5.0f * 5 / 19, 0.25f}},
		     Case{10, {0.75f, 2 + 5.0f * 10 / 19, 0.25f}}, Case{19, {0.75f, 7, 0.25f}}}) {
		tav::gfx::Model::Node *mesh = model->find("Model");
		size_t corner = mesh->vertices.size();
		for (size_t i = 0; i < size_t(mesh->num_vertices); i++)
			if (position(mesh->vertices, i) == glm::vec3(3, 0.25f, 0.25f))
				corner = i;
		ASSERT_LT(corner, mesh->vertices.size());
		const float *posed = model->calc_frame("lift", c.key);
		ASSERT_NE(posed, nullptr);
		EXPECT_NEAR(posed[12 * corner], c.far_corner.x, 1e-4f) << "key " << c.key;
		EXPECT_NEAR(posed[12 * corner + 1], c.far_corner.y, 1e-4f) << "key " << c.key;
		EXPECT_NEAR(posed[12 * corner + 2], c.far_corner.z, 1e-4f) << "key " << c.key;
	}
}

TEST_F(Model_Vqm, ASwingFollowsItsSineAndAnUnmovedModelStaysPut)
{
	auto model = load("colour c 255 255 255\nbone b - 0 0 0\nbox b c 0 1 0 0.1 2 0.1\n"
	                  "box - c 5 0 0 1 1 1\nanimation wave 40\nswing b z 90 40\n");
	model->set_animation("wave", nullptr, nullptr);
	tav::gfx::Model::Node *mesh = model->find("Model");
	// Key 10 is a quarter of the period: the bone stands at +90 degrees, so its top
	// (x 0.05, y 2) is carried to (-2, 0.05); key 30 swings it the other way.
	size_t top = 0, loose = 0;
	for (size_t i = 0; i < size_t(mesh->num_vertices); i++) {
		if (position(mesh->vertices, i) == glm::vec3(0.05f, 2, 0.05f))
			top = i;
		if (position(mesh->vertices, i) == glm::vec3(5.5f, 0.5f, 0.5f))
			loose = i;
	}
	const float *posed = model->calc_frame("wave", 10);
	EXPECT_NEAR(posed[12 * top], -2.0f, 1e-4f);
	EXPECT_NEAR(posed[12 * top + 1], 0.05f, 1e-4f);
	posed = model->calc_frame("wave", 30);
	EXPECT_NEAR(posed[12 * top], 2.0f, 1e-4f);
	EXPECT_NEAR(posed[12 * top + 1], -0.05f, 1e-4f);
	// A shape hung on no bone keeps its place.
	EXPECT_NEAR(posed[12 * loose], 5.5f, 1e-5f);
	EXPECT_NEAR(posed[12 * loose + 1], 0.5f, 1e-5f);
}

TEST(Model_Tree, ModelsAreBuiltUnderGfxModelsOnly)
{
	test_support::Temp_Dir assets;
	auto put = [&](const std::string &name, const std::string &bytes) {
		std::filesystem::create_directories(std::filesystem::path(assets / name).parent_path());
		test_support::write_file(assets / name, bytes);
	};
	std::string palette = "GIMP Palette\n";
	for (int i = 0; i < 256; i++)
		palette += "1 2 3\n";
	put("gfx/palettes/palette.gpl", palette);
	put("text/English.utf8", "0:Wren\n");
	put("gfx/models/cube.model", "colour c 1 2 3\nbox - c 0 0 0 1 1 1\n");
	put("gfx/models/bad.model", "colour c 1 2 3\nbox - d 0 0 0 1 1 1\n");
	put("gfx/models/deeper/cube.model", "colour c 1 2 3\nbox - c 0 0 0 1 1 1\n");
	Tree_Result result = compile_tree(assets.path());
	ASSERT_EQ(result.outputs.count("gfx/models/cube.vqm"), 1u);
	EXPECT_EQ(result.outputs.at("gfx/models/cube.vqm").compare(0, 4, "vqm "), 0);
	EXPECT_EQ(result.outputs.size(), 3u); // the palette, the texts and the one model
	ASSERT_EQ(result.errors.size(), 2u);
	std::vector<std::string> bad;
	for (const Source_Error &e : result.errors)
		bad.push_back(std::filesystem::path(e.file).lexically_relative(assets.path()).generic_string());
	std::sort(bad.begin(), bad.end());
	EXPECT_EQ(bad, (std::vector<std::string>{"gfx/models/bad.model", "gfx/models/deeper/cube.model"}));
}

} // namespace
} // namespace data_compile
