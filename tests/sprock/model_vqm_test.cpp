// Tests of the binary model form vqm: exact layout, round trips from .X text, and damaged files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "model_test_support.h"

namespace model_test {

using tav::gfx::Model;

namespace {

// An independent writer of the format's pieces, to check the library's bytes against.
struct Vqm_Bytes {
	// Bytes appended so far; every writer returns *this so that pieces chain.
	std::string data;
	// Little-endian: the lowest byte comes first, whatever the host's byte order.
	Vqm_Bytes &u32(uint32_t v)
	{
		for (int i = 0; i < 4; i++) {
			data += char((v >> (8 * i)) & 0xff);
		}
		return *this;
	}
	// Writes the float's raw bit pattern through memcpy, so the expected bytes match exactly,
	// including the sign of zero.
	Vqm_Bytes &f32(float f)
	{
		uint32_t bits;
		std::memcpy(&bits, &f, 4);
		return u32(bits);
	}
	// A four-byte length followed by the characters, with no terminator.
	Vqm_Bytes &str(const std::string &s)
	{
		u32(uint32_t(s.size()));
		data += s;
		return *this;
	}
	Vqm_Bytes &mat(const glm::mat4 &m)
	{
		for (int i = 0; i < 16; i++) {
			f32(glm::value_ptr(m)[i]);
		}
		return *this;
	}
	// Appends without a length prefix; used for the "vqm " tag and for filler.
	Vqm_Bytes &raw(const std::string &s)
	{
		data += s;
		return *this;
	}
};

// Saves through the library, expecting success, and returns the written bytes, or "" when no file
// appeared.
std::string save(Model &model, const Temp_Dir &dir, const std::string &name = "out.vqm")
{
	std::string path = dir.file(name);
	EXPECT_TRUE(model.save_binary_model(path));
	return read_file(path);
}

} // namespace

TEST(Vqm, NodeWithoutMeshHasTheExactLayout)
{
	Temp_Dir dir;
	auto model = read_x("Frame A {\n}\n");
	Vqm_Bytes expected;
	// Tag, animation count 0, top-level node count 1.
	expected.raw("vqm ").u32(0).u32(1);
	// Node: name, child count, transform, then the vertex, texture, triangle and weights counts,
	// all zero.
	expected.str("A").u32(0).mat(glm::mat4(1.0f)).u32(0).u32(0).u32(0).u32(0);
	expected.u32(60);
	EXPECT_EQ(save(*model, dir), expected.data);

	auto back = read_vqm(expected.data);
	expect_same_model(*model, *back);
	EXPECT_TRUE(back->nodes[0]->triangle_materials.empty());
}

TEST(Vqm, SkinnedTexturedModelHasTheExactLayout)
{
	Temp_Dir dir;
	auto model = read_x("Frame Model {\n" +
			    mesh_text({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {{"Bone", {{1, 0.5f}}}},
				      "MeshMaterialList {\n1;\n1;\n0;\nMaterial M {\n1;1;1;1;;\n0;\n0;0;0;;\n0;0;0;;\n"
				      "TextureFilename {\n\"t.tga\";\n}\n}\n}\n") +
			    "}\nAnimationSet b {\n" + translation_track("Bone", {glm::vec3(2, 0, 0)}) + "}\n" +
			    "AnimationSet a {\n" + translation_track("Other", {glm::vec3(0)}) +
			    translation_track("Bone", {glm::vec3(3, 0, 0)}) + "}\n");
	// Choosing an animation is what links each influence to tracks; without this call the track
	// lists are written empty.
	model->set_animation("b", nullptr, nullptr);
	const Model::Node &node = *model->find("Model");

	Vqm_Bytes expected;
	expected.raw("vqm ").u32(2);
	// Animations and tracks in ascending name order: the model track list is a/Bone, a/Other, b/Bone.
	for (auto &[name, animation] : model->instance->animations) {
		expected.str(name).u32(uint32_t(animation->bones.size()));
		for (auto &[track_name, track] : animation->bones) {
			expected.str(track_name).u32(1).mat(track->frames[0]);
		}
	}
	// One node with no children, an identity transform and three vertices of twelve floats each,
	// copied from the reader's array.
	expected.u32(1).str("Model").u32(0).mat(glm::mat4(1.0f)).u32(3);
	for (float value : node.vertices) {
		expected.f32(value);
	}
	// One texture, stored with the gfx/textures/ prefix the reader adds, then triangle count 1 and
	// that triangle's material, 0.
	expected.u32(1).str("gfx/textures/t.tga").u32(1).u32(0);
	// One weights entry: its name, one value per vertex, and the offset matrix. File position 1
	// stays vertex 1 because reversing corners 0, 1, 2 gives 2, 1, 0.
	expected.u32(1).str("Bone").f32(0.0f).f32(0.5f).f32(0.0f).mat(glm::mat4(1.0f));
	// Only vertex 1 (position 1) is weighted; its track is b/Bone, index 2 in the model track list.
	expected.u32(0).u32(0);
	// Vertex 1 has one weights index (0) and one track index (2).
	expected.u32(1).u32(0).u32(1).u32(2);
	expected.u32(0).u32(0);
	expected.u32(60);
	EXPECT_EQ(save(*model, dir), expected.data);
}

TEST(Vqm, TextModelRoundTripsThroughTheBinaryForm)
{
	Temp_Dir dir;
	auto model = read_x(sample_model_text());
	// walk is chosen before saving so that the influences carry tracks through the round trip.
	model->set_animation("walk", nullptr, nullptr);
	std::string first = save(*model, dir, "first.vqm");

	auto back = read_vqm(first);
	expect_same_model(*model, *back);
	EXPECT_EQ(back->instance->ticks_per_second, 24);
	EXPECT_EQ(back->find("Model")->texture_names,
		  (std::vector<std::string>{"gfx/textures/a.tga", "gfx/textures/sub/b.tga"}));

	// Writing what was read gives the same bytes.
	EXPECT_EQ(save(*back, dir, "second.vqm"), first);

	// The stored tracks animate the read model exactly like the original.
	back->set_animation("walk", nullptr, nullptr);
	// Keys 0 and 1 are both of walk's keys. 12 * 6 floats covers the square's two triangles of
	// three twelve-float vertices.
	for (int k = 0; k < 2; k++) {
		const float *a = model->calc_frame("walk", k);
		const float *b = back->calc_frame("walk", k);
		ASSERT_NE(a, nullptr);
		ASSERT_NE(b, nullptr);
		EXPECT_TRUE(same_bits(a, b, 12 * 6));
	}
}

TEST(Vqm, ModelWrittenBeforeChoosingAnAnimationStoresNoTracks)
{
	Temp_Dir dir;
	auto model = read_x(sample_model_text());
	auto back = read_vqm(save(*model, dir));
	for (auto &influence : back->find("Model")->influences) {
		EXPECT_TRUE(influence.bones.empty());
	}
}

TEST(Vqm, TrackListsNamingBonesTheAnimationLacksAreWrittenEmpty)
{
	Temp_Dir dir;
	auto model = read_x(sample_model_text());
	// "idle" moves only Lower: vertices weighted by Upper get a null track for it.
	model->set_animation("idle", nullptr, nullptr);
	const auto &influence = model->find("Model")->influences[0];
	// Before saving, each influence has one track slot per weight, and the slot is null where idle
	// lacks the bone.
	ASSERT_EQ(influence.bones.size(), influence.weights.size());

	auto back = read_vqm(save(*model, dir));
	const Model::Node &node = *back->find("Model");
	for (size_t v = 0; v < node.influences.size(); v++) {
		const auto &original = model->find("Model")->influences[v];
		bool has_null = std::count(original.bones.begin(), original.bones.end(), nullptr) > 0;
		// A list holding any null is written empty; a list with no null keeps its length.
		EXPECT_EQ(node.influences[v].bones.size(), has_null ? 0u : original.bones.size());
	}
}

TEST(Vqm, WriterFailsCleanlyWhereItCannotWrite)
{
	Temp_Dir dir;
	auto model = read_x("Frame A {\n}\n");
	// The save fails without creating the folder.
	EXPECT_FALSE(model->save_binary_model(dir.file("missing-folder/out.vqm")));
	EXPECT_FALSE(std::filesystem::exists(dir.file("missing-folder")));

	// A model whose arrays disagree with its counts is not written at all.
	model->nodes[0]->num_vertices = 3;
	EXPECT_FALSE(model->save_binary_model(dir.file("bad.vqm")));
	EXPECT_FALSE(std::filesystem::exists(dir.file("bad.vqm")));
	// Neither the target file nor a .tmp file beside it is left behind.
	EXPECT_FALSE(std::filesystem::exists(dir.file("bad.vqm.tmp")));
}

TEST(Vqm, EveryTruncationIsRejected)
{
	Temp_Dir dir;
	auto model = read_x(sample_model_text());
	model->set_animation("walk", nullptr, nullptr);
	std::string bytes = save(*model, dir);
	// Every prefix from the bare tag up to one byte short is rejected, so no shortened file parses
	// as complete.
	for (size_t length = 4; length < bytes.size(); length++) {
		std::string error = error_of([&] { read_vqm(bytes.substr(0, length)); });
		ASSERT_THAT(error, testing::StartsWith("Load error: Damaged vqm file")) << "length " << length;
	}
}

TEST(Vqm, CorruptedFilesLoadOrFailWithoutHarm)
{
	Temp_Dir dir;
	auto model = read_x(sample_model_text());
	model->set_animation("walk", nullptr, nullptr);
	const std::string bytes = save(*model, dir);
	// A fixed seed makes the 3000 rounds the same on every run.
	std::mt19937 random(1234);
	int rejected = 0;
	for (int round = 0; round < 3000; round++) {
		std::string damaged = bytes;
		const int changes = 1 + int(random() % 4);
		for (int i = 0; i < changes; i++) {
			// Positions start at 4, so the tag stays intact and every change reaches the reader
			// itself.
			size_t at = 4 + random() % (damaged.size() - 4);
			// Small and huge values in count-sized positions find the interesting paths.
			damaged[at] = char(random() % 3 == 0 ? 0xff : random() & 0xff);
		}
		std::string error = error_of([&] { read_vqm(damaged); });
		if (!error.empty()) {
			rejected++;
			ASSERT_THAT(error, testing::StartsWith("Load error: Damaged vqm file"));
		}
	}
	// At least one round must fail, which shows the damage reaches the reader's checks.
	EXPECT_GT(rejected, 0);
}

struct Damage_Case {
	const char *name;
	std::string bytes;
	std::string error;
};

class Vqm_Damaged : public testing::TestWithParam<Damage_Case> {};

TEST_P(Vqm_Damaged, IsRejected)
{
	EXPECT_EQ(error_of([&] { read_vqm(GetParam().bytes); }), "Load error: Damaged vqm file: " + GetParam().error);
}

// One node named "A" with the given mesh part (vertex count onwards); no animations.
std::string one_node(const Vqm_Bytes &mesh_part)
{
	Vqm_Bytes b;
	b.raw("vqm ").u32(0).u32(1).str("A").u32(0).mat(glm::mat4(1.0f)).raw(mesh_part.data);
	return b.data;
}

// Three vertices of twelve zero floats: a count plus 144 bytes, ending at byte 233 inside
// one_node.
Vqm_Bytes triangle_vertices()
{
	Vqm_Bytes b;
	b.u32(3);
	for (int i = 0; i < 36; i++) {
		b.f32(0.0f);
	}
	return b;
}

// Children follow their parent's child count directly and come before the parent's own transform
// and mesh. A chain therefore writes all names and counts first, then the tails, innermost first.
std::string nested_nodes(int depth)
{
	Vqm_Bytes b;
	b.raw("vqm ").u32(0).u32(1);
	for (int i = 0; i < depth; i++) {
		b.str("N").u32(i + 1 < depth ? 1 : 0);
	}
	for (int i = 0; i < depth; i++) {
		// Each tail is an identity transform followed by zero vertex, texture, triangle and
		// weights counts.
		b.mat(glm::mat4(1.0f)).u32(0).u32(0).u32(0).u32(0);
	}
	b.u32(60);
	return b.data;
}

// Each byte number is the offset just past the bad field. In HugeVertexCount, 4 tag + 4 animation
// count + 4 node count + 5 for name A + 4 child count + 64 matrix + 4 vertex count = 89. In
// NestedTooDeep, 588 = 12 + 64 × 9, the end of the 64th node's child count, which announces a 65th
// level.
INSTANTIATE_TEST_SUITE_P(
    Files, Vqm_Damaged,
    testing::Values(
	Damage_Case{"HugeAnimationCount", Vqm_Bytes().raw("vqm ").u32(0xffffffff).data,
		    "animation count 4294967295 is larger than the file at byte 8"},
	Damage_Case{"HugeNameLength",
		    Vqm_Bytes().raw("vqm ").u32(1).u32(0x7fffffff).raw(std::string(8, '\0')).data,
		    "name length 2147483647 is out of range at byte 12"},
	Damage_Case{"HugeVertexCount", one_node(Vqm_Bytes().u32(100000).raw(std::string(16, '\0'))),
		    "vertex count 100000 is larger than the file at byte 89"},
	Damage_Case{"VerticesNotTriangles",
		    one_node(Vqm_Bytes().u32(1).raw(std::string(48, '\0')).u32(0).u32(0).u32(0).u32(60)),
		    "triangle count 0 does not match 1 vertices at byte 145"},
	Damage_Case{"TrianglesWithoutVertices", one_node(Vqm_Bytes().u32(0).u32(0).u32(1).u32(0).u32(60)),
		    "triangle count 1 does not match 0 vertices at byte 97"},
	Damage_Case{"MaterialIndex",
		    one_node(triangle_vertices().u32(1).str("gfx/textures/t.tga").u32(1).u32(1).u32(0).u32(0).u32(
			0).u32(0).u32(0).u32(0).u32(0).u32(60)),
		    "material index 1 is out of range at byte 267"},
	Damage_Case{"UnsafeTexturePath",
		    one_node(triangle_vertices().u32(1).str("../../etc/passwd").u32(1).u32(0).u32(0).u32(60)),
		    "texture path is not a safe relative path at byte 257"},
	Damage_Case{"WeightsIndex",
		    one_node(triangle_vertices().u32(0).u32(1).u32(0).u32(1).u32(5).u32(0).u32(0).u32(0).u32(0).u32(
			0).u32(60)),
		    "weights index 5 is out of range at byte 253"},
	Damage_Case{"TrackIndex",
		    one_node(triangle_vertices().u32(0).u32(1).u32(0).u32(0).u32(1).u32(0).u32(0).u32(0).u32(0).u32(
			0).u32(60)),
		    "track index 0 is out of range at byte 257"},
	Damage_Case{"NestedTooDeep", nested_nodes(65), "nodes nested more than 64 deep at byte 588"}),
    [](const testing::TestParamInfo<Damage_Case> &info) { return std::string(info.param.name); });

TEST(Vqm, NestingUpToTheLimitLoads)
{
	// Exactly max_depth levels load; find returns the outermost N, which has one child.
	auto model = read_vqm(nested_nodes(Model::max_depth));
	EXPECT_EQ(model->find("N")->children.size(), 1u);
}

} // namespace model_test
