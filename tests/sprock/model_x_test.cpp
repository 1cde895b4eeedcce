// Tests of the .X text reader: tokenizer, sections, vertex arrays, and rejection of bad files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <glm/gtc/quaternion.hpp>
#include <random>

#include "model_test_support.h"

namespace model_test {

using tav::gfx::Model;

namespace {

// The start of a frame "A" with a one-triangle mesh (positions 0,0,0 / 1,0,0 / 0,1,0), eight lines.
std::string triangle_mesh_open()
{
	return "Frame A {\n"
	       "Mesh {\n"
	       "3;\n"
	       "0;0;0;,\n"
	       "1;0;0;,\n"
	       "0;1;0;;\n"
	       "1;\n"
	       "3;0,1,2;;\n";
}

// The whole frame, with extra mesh sections.
std::string triangle_frame(const std::string &sections)
{
	// Closes the Mesh and then the Frame.
	return triangle_mesh_open() + sections + "}\n}\n";
}

// The trailing brace closes the enclosing MeshMaterialList, so callers append this block after the
// list's counts and indices.
const std::string material_block = "Material M {\n1;1;1;1;;\n0;\n0;0;0;;\n0;0;0;;\nTextureFilename {\n\"a.tga\";\n}\n}\n}\n";

const float *vertex(const Model::Node &node, int i)
{
	// Each vertex is twelve floats. As the tests read them, 0 to 2 hold the position, 5 the
	// normal's z, 6 and 7 the texture u and v, and 8 to 11 the colour.
	return &node.vertices[12 * i];
}

// A track block with the given key sections, for frame "B" in set "S".
std::string animation_set(const std::string &keys)
{
	// Callers supply the AnimationKey blocks; the two closing braces end the Animation and the
	// set.
	return "AnimationSet S {\nAnimation {\n{B}\n" + keys + "}\n}\n";
}

} // namespace

TEST(X_Reader, TriangleCornersAreStoredReversed)
{
	auto model = read_x(triangle_frame(""));
	Model::Node *node = model->find("A");
	ASSERT_NE(node, nullptr);
	ASSERT_EQ(node->num_triangles, 1);
	ASSERT_EQ(node->num_vertices, 3);
	// The file's corners 0, 1, 2 become 2, 1, 0.
	EXPECT_EQ(vertex(*node, 0)[1], 1.0f);
	EXPECT_EQ(vertex(*node, 1)[0], 1.0f);
	EXPECT_EQ(vertex(*node, 2)[0], 0.0f);
	EXPECT_EQ(vertex(*node, 2)[1], 0.0f);
	// Without colours every vertex is white; the drawn array starts as a copy.
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(vertex(*node, i)[8], 1.0f);
		EXPECT_EQ(vertex(*node, i)[11], 1.0f);
	}
	EXPECT_EQ(node->animated_vertices, node->vertices);
	// min and max span the positions: x and y reach 1 while z stays 0.
	EXPECT_EQ(node->min, glm::vec3(0, 0, 0));
	EXPECT_EQ(node->max, glm::vec3(1, 1, 0));
}

TEST(X_Reader, MeshSectionsFillTheVertex)
{
	auto model = read_x(triangle_frame("MeshNormals {\n"
					   "2;\n"
					   "0;0;1;,\n"
					   "0;0;-1;;\n"
					   "1;\n"
					   "3;1,1,0;;\n"
					   "}\n"
					   "MeshTextureCoords {\n"
					   "3;\n"
					   "0.25;0.75;,\n"
					   "1;1;,\n"
					   "0;0;;\n"
					   "}\n"
					   "XSkinMeshHeader {\n"
					   "1;\n"
					   "2;\n"
					   "1;\n"
					   "}\n"));
	// XSkinMeshHeader is read as part of the mesh without changing any value checked here.
	Model::Node *node = model->find("A");
	ASSERT_NE(node, nullptr);
	// Vertex 2 is the file's corner 0: position 0, normal 1, u 0.25 and v stored as 1 - 0.75.
	EXPECT_EQ(vertex(*node, 2)[5], -1.0f);
	EXPECT_EQ(vertex(*node, 2)[6], 0.25f);
	EXPECT_EQ(vertex(*node, 2)[7], 0.25f);
	// Vertex 0 is the file's corner 2, whose face entry names normal 0 (z 1). Vertex 1 is position
	// 1, whose texture v is 1 - 1 = 0.
	EXPECT_EQ(vertex(*node, 0)[5], 1.0f);
	EXPECT_EQ(vertex(*node, 1)[7], 0.0f);
}

TEST(X_Reader, VertexColoursAreTakenInPositionOrder)
{
	// Two triangles, over positions 0-2 and 3-5. Reversal puts positions 2, 1, 0 at vertices 0, 1,
	// 2 and position 5 at vertex 3.
	auto model = read_x("Frame A {\nMesh {\n6;\n"
			    "0;0;0;,1;0;0;,0;1;0;,2;0;0;,3;0;0;,2;1;0;;\n"
			    "2;\n3;0,1,2;,\n3;3,4,5;;\n"
			    "MeshVertexColors {\n2;\n"
			    "5;1;0;0;1;;,\n"
			    "0;0;1;0;1;;;\n"
			    "}\n}\n}\n");
	Model::Node *node = model->find("A");
	ASSERT_NE(node, nullptr);
	// The first entry colours position 0 and the second position 1, whatever indices they name.
	EXPECT_EQ(vertex(*node, 2)[8], 1.0f); // position 0
	EXPECT_EQ(vertex(*node, 2)[9], 0.0f);
	EXPECT_EQ(vertex(*node, 1)[8], 0.0f); // position 1
	EXPECT_EQ(vertex(*node, 1)[9], 1.0f);
	EXPECT_EQ(vertex(*node, 0)[9], 1.0f); // position 2 stays white
	EXPECT_EQ(vertex(*node, 3)[8], 1.0f); // position 5 too
	EXPECT_EQ(vertex(*node, 3)[9], 1.0f);
}

TEST(X_Reader, SkinWeightsFollowTheTriangles)
{
	auto model = read_x(triangle_frame("SkinWeights {\n"
					   "\"Bone\";\n"
					   "2;\n"
					   "0,\n"
					   "2;\n"
					   "0.25,\n"
					   "0.75;\n" +
					   matrix_text(glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3))) + "\n}\n"));
	Model::Node *node = model->find("A");
	ASSERT_NE(node, nullptr);
	ASSERT_EQ(node->weights.size(), 1u);
	Model::Weights &weights = *node->weights[0];
	EXPECT_EQ(weights.name, "Bone");
	// The offset's y translation sits in column 3, row 1.
	EXPECT_EQ(weights.offset[3][1], 2.0f);
	// Indexed by vertex now: vertex 0 is position 2, vertex 2 is position 0; position 1 is unlisted.
	EXPECT_EQ(weights.values, (std::vector<float>{0.75f, 0.0f, 0.25f}));
	EXPECT_EQ(node->influences[0].weights, std::vector<Model::Weights *>{&weights});
	EXPECT_TRUE(node->influences[1].weights.empty());
	EXPECT_EQ(node->influences[2].weights, std::vector<Model::Weights *>{&weights});
}

TEST(X_Reader, TrianglesAreGroupedByMaterialWithTheirWeights)
{
	// Four triangles of materials 1, 0, 1, 0; each triangle's first position carries its own weight.
	std::string material = "Material M {\n1;1;1;1;;\n0;\n0;0;0;;\n0;0;0;;\n";
	auto model = read_x("Frame A {\nMesh {\n12;\n"
			    "0;0;0;,1;0;0;,0;1;0;,0;0;1;,1;0;1;,0;1;1;,0;0;2;,1;0;2;,0;1;2;,0;0;3;,1;0;3;,0;1;3;;\n"
			    "4;\n3;0,1,2;,\n3;3,4,5;,\n3;6,7,8;,\n3;9,10,11;;\n"
			    "MeshMaterialList {\n2;\n4;\n1,\n0,\n1,\n0;\n" +
			    material + "TextureFilename {\n\"zero.tga\";\n}\n}\n" + material +
			    "TextureFilename {\n\"textures/one.tga\";\n}\n}\n"
			    "}\n"
			    "SkinWeights {\n\"Bone\";\n4;\n0,\n3,\n6,\n9;\n0.1,\n0.2,\n0.3,\n0.4;\n" +
			    matrix_text(glm::mat4(1.0f)) + "\n}\n}\n}\n");
	Model::Node *node = model->find("A");
	ASSERT_NE(node, nullptr);
	EXPECT_EQ(node->texture_names,
		  (std::vector<std::string>{"gfx/textures/zero.tga", "gfx/textures/textures/one.tga"}));
	// Within each material the file order is kept: material 0 gets triangles 1 and 3, and material
	// 1 gets triangles 0 and 2.
	EXPECT_EQ(node->triangle_materials, (std::vector<int>{0, 0, 1, 1}));
	// Triangles in material order: file triangles 1, 3, 0, 2 (z 1, 3, 0, 2).
	const float expected_z[] = {1, 3, 0, 2};
	const float expected_weight[] = {0.2f, 0.4f, 0.1f, 0.3f};
	for (int s = 0; s < 4; s++) {
		SCOPED_TRACE(s);
		EXPECT_EQ(vertex(*node, 3 * s)[2], expected_z[s]);
		// The file's first corner is the slot's last vertex.
		EXPECT_EQ(node->weights[0]->values[3 * s + 2], expected_weight[s]);
		// Each slot's last vertex, the file's first corner, is the only weighted one.
		EXPECT_EQ(node->influences[3 * s + 2].weights.size(), 1u);
		EXPECT_TRUE(node->influences[3 * s].weights.empty());
	}
}

TEST(X_Reader, FramesNestAndKeepTheirTransforms)
{
	glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(4, 5, 6));
	auto model = read_x("Frame Top {\n" + transform_text(moved) +
			    "Frame Left {\n}\nFrame Right {\nFrame Deep {\n}\n}\n}\nFrame Second {\n}\n");
	ASSERT_EQ(model->nodes.size(), 2u);
	Model::Node &top = *model->nodes[0];
	EXPECT_EQ(top.name, "Top");
	EXPECT_EQ(top.parent, nullptr);
	// Column 3 of the transform holds the translation.
	EXPECT_EQ(top.transform[3], glm::vec4(4, 5, 6, 1));
	ASSERT_EQ(top.children.size(), 2u);
	EXPECT_EQ(top.children[1]->name, "Right");
	EXPECT_EQ(top.children[1]->parent, &top);
	EXPECT_EQ(model->find("Deep")->parent, top.children[1].get());
	// A frame without a mesh still gets its (empty) arrays.
	EXPECT_EQ(top.num_vertices, 0);
	EXPECT_TRUE(top.vertices.empty());
	// With no positions the bounds keep their start values, an inverted range.
	EXPECT_EQ(top.min.x, FLT_MAX);
	EXPECT_EQ(top.max.x, -FLT_MAX);
}

TEST(X_Reader, TokenizerSkipsCommentsTemplatesAndUnknownSections)
{
	// Skipped here are the // comment line, the template block with its nested braces, Header, a
	// stray ";" before a frame, the // text after "{", and the Unknown section with its nested
	// block.
	auto model = read_x("// a comment with Frame X { in it\n"
			    "template Frame {\n <3d82ab46> [...] { nested }\n}\n"
			    "Header {\n1;\n0;\n1;\n}\n"
			    "; Frame a/b { // a single slash stays in the name\n"
			    "Unknown { 1; { 2; } }\n"
			    "}\n"
			    "Frame Last {\n}\n");
	ASSERT_EQ(model->nodes.size(), 2u);
	EXPECT_EQ(model->nodes[0]->name, "a/b");
	EXPECT_EQ(model->nodes[1]->name, "Last");
}

TEST(X_Reader, AnimationKeysBecomeFrames)
{
	auto model = read_x("AnimTicksPerSecond {\n24;\n}\n" +
			    animation_set("AnimationKey {\n0;\n2;\n0;4;1.0,0.0,0.0,0.0;;,\n5;4;0.0,1.0,0.0,0.0;;;\n}\n"
					  "AnimationKey {\n1;\n2;\n0;3;1,1,1;;,\n5;3;2,2,2;;;\n}\n"
					  "AnimationKey {\n2;\n2;\n0;3;0,0,0;;,\n5;3;1,2,3;;;\n}\n"));
	// The AnimTicksPerSecond block sets the rate of the model's clock.
	EXPECT_EQ(model->instance->ticks_per_second, 24);
	Model::Animation *animation = model->get_animation("S");
	ASSERT_NE(animation, nullptr);
	ASSERT_EQ(animation->bones.count("B"), 1u);
	const auto &frames = animation->bones["B"]->frames;
	// One frame per key: times 0 and 5 give two frames.
	ASSERT_EQ(frames.size(), 2u);
	EXPECT_EQ(frames[0], glm::mat4(1.0f));
	// (w 0, x 1) is stored inverted as the quaternion x -1: a half turn about x, then T · R · S.
	glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)) *
			     glm::mat4_cast(glm::quat(0.0f, -1.0f, 0.0f, 0.0f)) * glm::scale(glm::mat4(1.0f), glm::vec3(2));
	EXPECT_EQ(frames[1], expected);
	// The half turn about x sends y to -y, and scale 2 doubles it, giving -2.
	EXPECT_EQ(frames[1][1][1], -2.0f);
}

TEST(X_Reader, LaterSetsAndTracksOfOneNameReplaceEarlierOnes)
{
	std::string one_key = translation_track("B", {glm::vec3(1, 0, 0)});
	std::string two_keys = translation_track("B", {glm::vec3(0), glm::vec3(2, 0, 0)});
	// The second set S replaces the first, and inside it the second track for B, the one with two
	// keys, replaces the first.
	auto model = read_x("AnimationSet S {\n" + one_key + "}\nAnimationSet S {\n" + one_key + two_keys + "}\n");
	EXPECT_EQ(model->instance->animations.size(), 1u);
	EXPECT_EQ(model->get_animation("S")->bones["B"]->frames.size(), 2u);
	// Without a rate block the key rate stays 60.
	EXPECT_EQ(model->instance->ticks_per_second, 60);
}

// Lines count the newlines read so far: a word followed by ";" and a line break has already read that
// line break, so its errors name the next line.
struct Error_Case {
	const char *name;
	std::string body;
	std::string error;
};

class X_Reader_Errors : public testing::TestWithParam<Error_Case> {};

TEST_P(X_Reader_Errors, GiveTheirMessage)
{
	// Every reader message arrives prefixed with "Load error: ".
	EXPECT_EQ(error_of([&] { read_x(GetParam().body); }), "Load error: " + GetParam().error);
}

const std::string key_start = "AnimationKey {\n";

INSTANTIATE_TEST_SUITE_P(
    Texts, X_Reader_Errors,
    testing::Values(
	Error_Case{"QuadFace", "Frame A {\nMesh {\n4;\n0;0;0;,1;0;0;,0;1;0;,1;1;0;;\n1;\n4;0,1,2,3;;\n}\n}\n",
		   "Only triangles supported!"},
	Error_Case{"NamedMesh", "Frame A {\nMesh B {\n", "Expected { on line 2"},
	Error_Case{"FrameWithoutName", "Frame {\n}\n", "Expected { on line 2"},
	Error_Case{"BraceGluedToFrameName", "Frame A{\n}\n", "Expected { on line 2"},
	Error_Case{"FrameAtEnd", "Frame", "Expected frame name on line 1"},
	Error_Case{"FrameEndsEarly", "Frame A {\n\n", "Unexpected EOF on line 3"},
	Error_Case{"TransformNotClosed", "Frame A {\nFrameTransformMatrix {\n1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n",
		   "Expected } on line 4"},
	Error_Case{"TransformShort", "Frame A {\nFrameTransformMatrix {\n1,0,0;;\n}\n", "Unexpected EOF on line 5"},
	Error_Case{"NormalQuad", triangle_frame("MeshNormals {\n1;\n0;0;1;;\n1;\n4;0,0,0,0;;\n}\n"),
		   "Only triangles supported, aborting!"},
	Error_Case{"NotAMaterial", triangle_frame("MeshMaterialList {\n1;\n1;\n0;\nMaterial_ M {\n"),
		   "Expected Material on line 13"},
	Error_Case{"MaterialWithoutName", triangle_frame("MeshMaterialList {\n1;\n1;\n0;\nMaterial\n\n;\n"),
		   "Unexpteced EOF on line 16"},
	Error_Case{"MaterialWithoutTexture",
		   triangle_frame("MeshMaterialList {\n1;\n1;\n0;\nMaterial M {\n1;1;1;1;;\n0;\n0;0;0;;\n0;0;0;;\n}\n}\n"),
		   "Expected TextureFilename on line 19"},
	Error_Case{"TextureNameAtEnd",
		   triangle_mesh_open() + "MeshMaterialList {\n1;\n1;\n0;\nMaterial M {\n1;1;1;1;;\n0;\n"
					  "0;0;0;;\n0;0;0;;\nTextureFilename {\n\"a.tga",
		   "Unexpected EOF on line 19"},
	Error_Case{"SetWithoutName", "AnimationSet ;\n", "Expected AnimationSet name on line 2"},
	Error_Case{"TrackWithoutFrameName", "AnimationSet S {\nAnimation {\nB\n", "Expected {bone_name} on line 4"},
	Error_Case{"NamedTrack", "AnimationSet S {\nAnimation T {\n", "Expected { on line 2"},
	Error_Case{"UnknownKeyType", animation_set(key_start + "7;\n"), "Unknown AnimationKey type 7 on line 6"},
	Error_Case{"NoKeys", animation_set(key_start + "0;\n0;\n"), "Count is 0 on line 7"},
	Error_Case{"RotationOfThree", animation_set(key_start + "0;\n1;\n0;3;1,0,0;;;\n"),
		   "Element count is not 4 on line 7"},
	Error_Case{"ScaleOfFour", animation_set(key_start + "1;\n1;\n0;4;1,1,1,1;;;\n"),
		   "Element count is not 3 on line 7"},
	Error_Case{"KeysNotBalanced", animation_set(key_start + "2;\n1;\n0;3;1,1,1;;;\n}\n"),
		   "Unbalanced number of transformations!"},
	Error_Case{"RateNotOpened", "AnimTicksPerSecond 24;\n", "Expected { on line 1"},
	Error_Case{"RateNotClosed", "AnimTicksPerSecond {\n24;\n", "Expected } on line 3"}),
    [](const testing::TestParamInfo<Error_Case> &info) { return std::string(info.param.name); });

// Files that would make an unchecked reader read or write outside its lists, loop or exhaust memory.
INSTANTIATE_TEST_SUITE_P(
    Hostile, X_Reader_Errors,
    testing::Values(
	Error_Case{"NegativePositionCount", "Frame A {\nMesh {\n-1;\n", "Position count -1 is out of range on line 4"},
	Error_Case{"PositionCountBeyondFile", "Frame A {\nMesh {\n99999999;\n0;0;0;;\n",
		   "Position count 99999999 is out of range on line 4"},
	Error_Case{"TriangleCountBeyondFile", "Frame A {\nMesh {\n1;\n0;0;0;;\n2147483647;\n",
		   "Triangle count 2147483647 is out of range on line 6"},
	Error_Case{"PositionIndex", "Frame A {\nMesh {\n3;\n0;0;0;,1;0;0;,0;1;0;;\n1;\n3;0,1,3;;\n",
		   "Position index 3 is out of range on line 7"},
	Error_Case{"NegativePositionIndex", "Frame A {\nMesh {\n3;\n0;0;0;,1;0;0;,0;1;0;;\n1;\n3;0,-1,2;;\n",
		   "Position index -1 is out of range on line 6"},
	Error_Case{"NormalIndex", triangle_frame("MeshNormals {\n1;\n0;0;1;;\n1;\n3;0,1,0;;\n}\n"),
		   "Normal index 1 is out of range on line 13"},
	Error_Case{"FewerNormalFaces", triangle_frame("MeshNormals {\n1;\n0;0;1;;\n0;\n}\n"),
		   "MeshNormals has 0 faces for 1 triangles on line 13"},
	Error_Case{"SkinWeightIndex", triangle_frame("SkinWeights {\n\"B\";\n1;\n3;\n"),
		   "SkinWeights position index 3 is out of range on line 13"},
	Error_Case{"BoneNameTooShort", triangle_frame("SkinWeights {\nB;\n"), "Expected quoted bone name on line 11"},
	Error_Case{"FewerTextureCoordinates", triangle_frame("MeshTextureCoords {\n2;\n0;0;,1;1;;\n}\n"),
		   "MeshTextureCoords has 2 entries for 3 positions on line 11"},
	Error_Case{"MoreVertexColours", triangle_frame("MeshVertexColors {\n4;\n0;1;1;1;1;;,\n1;1;1;1;1;;,\n2;1;1;1;1;;,\n"
						      "3;1;1;1;1;;;\n}\n"),
		   "MeshVertexColors has 4 entries for 3 positions on line 11"},
	Error_Case{"FewerMaterialIndices", triangle_frame("MeshMaterialList {\n1;\n0;\n" + material_block),
		   "MeshMaterialList has 0 entries for 1 triangles on line 12"},
	Error_Case{"MaterialIndex", triangle_frame("MeshMaterialList {\n1;\n1;\n1;\n" + material_block),
		   "Material index 1 is out of range on line 13"},
	Error_Case{"SecondMesh", "Frame A {\nMesh {\n0;\n0;\n}\nMesh {\n",
		   "Second Mesh in one frame on line 6"},
	Error_Case{"TemplateNeverCloses", "template T {\n{\n}\n", "Unexpected EOF on line 4"},
	Error_Case{"UnknownSectionNeverOpens", "Frame A {\nStuff\n", "Unexpected EOF on line 3"},
	Error_Case{"ZeroRotation", animation_set(key_start + "0;\n1;\n0;4;0,0,0,0;;;\n"),
		   "Rotation key without a length on line 8"},
	Error_Case{"KeyCountBeyondFile", animation_set(key_start + "2;\n1000000;\n"),
		   "AnimationKey count 1000000 is out of range on line 7"}),
    [](const testing::TestParamInfo<Error_Case> &info) { return std::string(info.param.name); });

// Each case pairs a texture name with whether the reader accepts it.
class X_Reader_Texture_Names : public testing::TestWithParam<std::pair<std::string, bool>> {};

TEST_P(X_Reader_Texture_Names, OnlySafeRelativePathsAreAccepted)
{
	const auto &[name, safe] = GetParam();
	// The name goes inside the quotes of a TextureFilename in a one-material list.
	std::string body = triangle_frame("MeshMaterialList {\n1;\n1;\n0;\nMaterial M {\n1;1;1;1;;\n0;\n0;0;0;;\n"
					  "0;0;0;;\nTextureFilename {\n\"" +
					  name + "\";\n}\n}\n}\n");
	std::string error = error_of([&] { read_x(body); });
	// An accepted name must load with no error at all.
	if (safe) {
		EXPECT_EQ(error, "");
	}
	else {
		// Only the phrase is checked, since the message also carries the "Load error: " prefix.
		EXPECT_THAT(error, testing::HasSubstr("Texture file name is not a safe relative path"));
	}
}

// Plain names, subfolders and spaces pass. The empty name, any "..", a leading "/", an empty
// segment, a "." segment, a backslash and a tab are all rejected.
INSTANTIATE_TEST_SUITE_P(Names, X_Reader_Texture_Names,
			 testing::Values(std::pair<std::string, bool>{"fire.tga", true},
					 std::pair<std::string, bool>{"effects/fire 2.tga", true},
					 std::pair<std::string, bool>{"", false},
					 std::pair<std::string, bool>{"../config.ini", false},
					 std::pair<std::string, bool>{"a/../../b.tga", false},
					 std::pair<std::string, bool>{"/etc/passwd", false},
					 std::pair<std::string, bool>{"a//b.tga", false},
					 std::pair<std::string, bool>{"./a.tga", false},
					 std::pair<std::string, bool>{"dir\\a.tga", false},
					 std::pair<std::string, bool>{"a\tb.tga", false}));

TEST(X_Reader, NestingIsBoundedWithoutExhaustingTheStack)
{
	// Builds depth frames F0, F1, ..., each inside the one before, then closes them all.
	auto nested = [](int depth) {
		std::string text;
		for (int i = 0; i < depth; i++) {
			text += "Frame F" + std::to_string(i) + " {\n";
		}
		for (int i = 0; i < depth; i++) {
			text += "}\n";
		}
		return text;
	};
	EXPECT_EQ(error_of([&] { read_x(nested(Model::max_depth)); }), "");
	EXPECT_EQ(error_of([&] { read_x(nested(100000)); }),
		  "Load error: Frames nested more than 64 deep on line 65");
}

TEST(X_Reader, EveryTruncationLoadsOrFailsWithAMessage)
{
	const std::string text = sample_model_text();
	// The complete text must load, so any later failure comes from the cut alone.
	ASSERT_EQ(error_of([&] { read_x(text); }), "");
	// Lengths start at 0, so the empty text is tried too. A prefix that ends between complete
	// blocks may load, so only the form of any message is checked.
	for (size_t length = 0; length < text.size(); length++) {
		std::string error = error_of([&] { read_x(text.substr(0, length)); });
		if (!error.empty()) {
			ASSERT_THAT(error, testing::StartsWith("Load error: ")) << "length " << length;
		}
	}
}

TEST(X_Reader, CorruptedTextLoadsOrFailsWithAMessage)
{
	const std::string text = sample_model_text();
	// The replacement characters are the format's punctuation, digits and the letters of Frame and
	// Mesh, so the damage mostly yields text the tokenizer still splits into words.
	const std::string alphabet = "{};,\"/ \n-0123456789.eFrameMesh";
	// A fixed seed repeats the same 3000 damaged texts on every run.
	std::mt19937 random(99);
	for (int round = 0; round < 3000; round++) {
		std::string damaged = text;
		const int changes = 1 + int(random() % 3);
		for (int i = 0; i < changes; i++) {
			damaged[random() % damaged.size()] = alphabet[random() % alphabet.size()];
		}
		std::string error = error_of([&] { read_x(damaged); });
		if (!error.empty()) {
			ASSERT_THAT(error, testing::StartsWith("Load error: "));
		}
	}
}

} // namespace model_test
