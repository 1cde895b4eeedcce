// Helpers for the model tests: temporary files, loading from text, small generated .X models, comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <glm/gtc/type_ptr.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "sprock/error.h"
#include "sprock/model.h"
#include "temp_dir.h"

namespace model_test {

using tav::gfx::Model;

// A temporary folder with shorthands for the files in it.
class Temp_Dir {
public:
	// Builds the path of name inside the temporary folder without touching the disk; only write
	// creates the file.
	std::string file(const std::string &name) const { return dir / name; }
	// Writes the bytes and returns the same path, so a test can create a file and pass its path to
	// a loader in one expression.
	std::string write(const std::string &name, const std::string &bytes) const
	{
		test_support::write_file(file(name), bytes);
		return file(name);
	}

private:
	test_support::Temp_Dir dir;
};

// A missing or unreadable file comes back as "", so comparing it against expected bytes fails as a
// mismatch instead of throwing.
inline std::string read_file(const std::string &path)
{
	return test_support::read_file(path).value_or("");
}

// Loads models without making texture images, for tests that have no OpenGL context.
class Without_Textures {
public:
	// Remembers the global flag and turns it off, and the destructor puts the remembered value
	// back. Guards nested in one scope therefore unwind to the first value, and because copying is
	// deleted, each value is restored only once.
	Without_Textures() : saved(Model::load_textures) { Model::load_textures = false; }
	~Without_Textures() { Model::load_textures = saved; }
	Without_Textures(const Without_Textures &) = delete;
	Without_Textures &operator=(const Without_Textures &) = delete;

private:
	bool saved;
};

// Sixteen characters and a newline. read_x takes bodies without it, so only tests that go through
// the full file loader prepend it.
inline const std::string x_header = "xof 0303txt 0032\n";

// Reads .X text (without its header) into a fresh model, as the loader would hand it over.
inline std::unique_ptr<Model> read_x(const std::string &body)
{
	auto model = std::make_unique<Model>();
	// Calls the text reader directly with an explicit length, which skips the file loader's header
	// check, file lookup and registry; reader errors propagate to the caller.
	model->read_text_model(reinterpret_cast<const unsigned char *>(body.data()), body.size());
	return model;
}

// Reads vqm bytes (magic included) into a fresh model.
inline std::unique_ptr<Model> read_vqm(const std::string &bytes)
{
	auto model = std::make_unique<Model>();
	// Input that is too short or wrongly tagged throws here with a message of its own, not the
	// reader's "Damaged vqm file" text, which is why the truncation test starts at length 4.
	if (bytes.size() < 4 || bytes.compare(0, 4, "vqm ") != 0) {
		throw tav::util::LoadError("not a vqm file");
	}
	model->read_binary_model(reinterpret_cast<const unsigned char *>(bytes.data()) + 4, bytes.size() - 4);
	return model;
}

// The error text a failed read gives, or "" when it succeeds.
template <typename Read> std::string error_of(Read read)
{
	// Only tav::util::Error and its subclasses are caught; any other exception escapes and fails
	// the calling test.
	try {
		read();
	}
	catch (const tav::util::Error &error) {
		return error.error_message;
	}
	return "";
}

// ---- generated .X text ----

inline std::string matrix_text(const glm::mat4 &m)
{
	// Writes the sixteen floats in glm's column-major memory order, separated by commas and closed
	// by ";;". The stream's default precision of six significant digits is exact for the small
	// values the generators use.
	std::ostringstream text;
	const float *e = glm::value_ptr(m);
	for (int i = 0; i < 16; i++) {
		text << e[i] << (i < 15 ? "," : ";;");
	}
	return text.str();
}

inline std::string transform_text(const glm::mat4 &m)
{
	return "FrameTransformMatrix {\n" + matrix_text(m) + "\n}\n";
}

// One translation key per entry (rotation identity, scale 1), as an Animation block for a frame.
inline std::string translation_track(const std::string &frame, const std::vector<glm::vec3> &offsets)
{
	// Each key k is written at time k in three AnimationKey sections: type 0 is rotation (four
	// values, w first, here the identity), type 1 is scale and type 2 is translation. All three
	// sections get n keys, which keeps the reader's balance check satisfied. For example, offsets
	// {0, (1,0,0)} give two keys, at times 0 and 1.
	std::ostringstream text;
	const size_t n = offsets.size();
	text << "Animation {\n{" << frame << "}\n";
	text << "AnimationKey {\n0;\n" << n << ";\n";
	for (size_t k = 0; k < n; k++) {
		text << k << ";4;1.0,0.0,0.0,0.0;;" << (k + 1 < n ? ",\n" : ";\n");
	}
	text << "}\nAnimationKey {\n1;\n" << n << ";\n";
	for (size_t k = 0; k < n; k++) {
		text << k << ";3;1.0,1.0,1.0;;" << (k + 1 < n ? ",\n" : ";\n");
	}
	text << "}\nAnimationKey {\n2;\n" << n << ";\n";
	for (size_t k = 0; k < n; k++) {
		text << k << ";3;" << offsets[k].x << "," << offsets[k].y << "," << offsets[k].z << ";;"
		     << (k + 1 < n ? ",\n" : ";\n");
	}
	text << "}\n}\n";
	return text.str();
}

// A skinned model: a root frame holding the mesh frame "Model" (one triangle per entry of triangles,
// positions given) and the skeleton "Armature" with the bones named, each bone a child of the one
// before it. Each SkinWeights entry is (bone, {(position index, weight)...}).
struct Skin {
	std::string bone;
	// Pairs of (position index in the file, weight). The indices refer to positions, not to the
	// reversed vertex order the reader builds.
	std::vector<std::pair<int, float>> weights;
};

// Emits the positions, then each triangle as "3;a,b,c;", then extra verbatim, then one SkinWeights
// block per skin, all inside one Mesh block. This puts extra before the weights, which is where
// the sample places its normals, colours and materials.
inline std::string mesh_text(const std::vector<glm::vec3> &positions, const std::vector<glm::ivec3> &triangles,
			     const std::vector<Skin> &skins, const std::string &extra = "")
{
	std::ostringstream text;
	text << "Mesh {\n" << positions.size() << ";\n";
	for (size_t i = 0; i < positions.size(); i++) {
		text << positions[i].x << ";" << positions[i].y << ";" << positions[i].z << ";"
		     << (i + 1 < positions.size() ? ",\n" : ";\n");
	}
	text << triangles.size() << ";\n";
	for (size_t f = 0; f < triangles.size(); f++) {
		text << "3;" << triangles[f].x << "," << triangles[f].y << "," << triangles[f].z << ";"
		     << (f + 1 < triangles.size() ? ",\n" : ";\n");
	}
	text << extra;
	for (auto &skin : skins) {
		text << "SkinWeights {\n\"" << skin.bone << "\";\n" << skin.weights.size() << ";\n";
		for (size_t j = 0; j < skin.weights.size(); j++) {
			text << skin.weights[j].first << (j + 1 < skin.weights.size() ? ",\n" : ";\n");
		}
		for (size_t j = 0; j < skin.weights.size(); j++) {
			text << skin.weights[j].second << (j + 1 < skin.weights.size() ? ",\n" : ";\n");
		}
		text << matrix_text(glm::mat4(1.0f)) << "\n}\n";
	}
	text << "}\n";
	return text.str();
}

inline std::string skinned_model_text(const std::vector<glm::vec3> &positions,
				      const std::vector<glm::ivec3> &triangles, const std::vector<Skin> &skins,
				      const std::vector<std::string> &bones, const std::string &animations,
				      const glm::mat4 &root_transform = glm::mat4(1.0f))
{
	std::string text = "Frame Root {\n" + transform_text(root_transform);
	text += "Frame Model {\n" + mesh_text(positions, triangles, skins) + "}\n";
	text += "Frame Armature {\n";
	// All bone frames are opened before any is closed, so bones[i+1] nests inside bones[i]; for
	// example, {"Lower", "Upper"} makes Upper a child of Lower.
	for (auto &bone : bones) {
		text += "Frame " + bone + " {\n";
	}
	for (size_t i = 0; i < bones.size(); i++) {
		text += "}\n";
	}
	text += "}\n}\n";
	return text + animations;
}

// Two materials listed out of order, normals, texture coordinates, colours, two bones and two animation
// sets written out of name order: everything the format carries.
inline std::string sample_model_text()
{
	// MeshNormals has one normal, used by both faces. The material list gives material 1 to
	// triangle 0 and material 0 to triangle 1. Texture coordinates and colours have one entry for
	// each of the four positions, the count the reader requires.
	std::string extra = "MeshNormals {\n1;\n0;0;1;;\n2;\n3;0,0,0;,\n3;0,0,0;;\n}\n"
			    "MeshTextureCoords {\n4;\n0;0;,1;0;,1;1;,0;1;;\n}\n"
			    "MeshVertexColors {\n4;\n0;1;0;0;1;;,\n1;0;1;0;1;;,\n2;0;0;1;1;;,\n3;1;1;1;0.5;;;\n}\n"
			    "MeshMaterialList {\n2;\n2;\n1,\n0;\n"
			    "Material A {\n1;1;1;1;;\n0;\n0;0;0;;\n0;0;0;;\nTextureFilename {\n\"a.tga\";\n}\n}\n"
			    "Material B {\n1;1;1;1;;\n0;\n0;0;0;;\n0;0;0;;\nTextureFilename {\n\"sub/b.tga\";\n}\n}\n"
			    "}\n";
	// A unit square made of two triangles. Position 3 is shared by Upper and Lower at 0.5 each, so
	// its vertices carry two influences.
	std::string mesh = mesh_text({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}},
				     {{"Upper", {{2, 1.0f}, {3, 0.5f}}}, {"Lower", {{0, 1.0f}, {1, 1.0f}, {3, 0.5f}}}},
				     extra);
	// The root is shifted 0.5 along x. walk moves both bones over two keys, while idle has one key
	// for Lower only, so with idle chosen Upper has no track. walk is written before idle, the
	// reverse of the animation map's name order.
	return "AnimTicksPerSecond {\n24;\n}\n"
	       "Frame Root {\n" +
	       transform_text(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0, 0))) + "Frame Model {\n" + mesh +
	       "}\nFrame Armature {\nFrame Lower {\nFrame Upper {\n}\n}\n}\n}\n"
	       "AnimationSet walk {\n" +
	       translation_track("Upper", {glm::vec3(0), glm::vec3(1, 0, 0)}) +
	       translation_track("Lower", {glm::vec3(0), glm::vec3(0, 1, 0)}) +
	       "}\n"
	       "AnimationSet idle {\n" +
	       translation_track("Lower", {glm::vec3(0)}) + "}\n";
}

// ---- comparison ----

inline bool same_bits(const float *a, const float *b, size_t n)
{
	// Compares bit patterns, so -0.0 and 0.0 differ while identical NaNs match. n == 0 returns
	// before memcmp because data() of an empty vector may be null.
	return n == 0 || std::memcmp(a, b, n * sizeof(float)) == 0;
}

inline bool same_matrix(const glm::mat4 &a, const glm::mat4 &b)
{
	return same_bits(glm::value_ptr(a), glm::value_ptr(b), 16);
}

// Flattens every track of every animation in map order: by animation name, then by track name. A
// track's position in this list is how tracks are compared between two models, since their
// addresses differ.
inline std::vector<const Model::Bone *> track_list(const Model &model)
{
	std::vector<const Model::Bone *> list;
	for (auto &[name, animation] : model.instance->animations) {
		for (auto &[track_name, track] : animation->bones) {
			list.push_back(track.get());
		}
	}
	return list;
}

inline int index_in(const std::vector<const Model::Bone *> &list, const Model::Bone *track)
{
	for (size_t i = 0; i < list.size(); i++) {
		if (list[i] == track) {
			return int(i);
		}
	}
	return -1;
}

// Recurses over children in order. A failed ASSERT returns only from the current call, so the
// callers' loops still compare the sibling subtrees.
inline void expect_same_node(const Model &ma, const Model::Node &a, const Model &mb, const Model::Node &b)
{
	SCOPED_TRACE("node " + a.name);
	EXPECT_EQ(a.name, b.name);
	EXPECT_TRUE(same_matrix(a.transform, b.transform));
	EXPECT_EQ(a.num_vertices, b.num_vertices);
	EXPECT_EQ(a.num_triangles, b.num_triangles);
	ASSERT_EQ(a.vertices.size(), b.vertices.size());
	EXPECT_TRUE(same_bits(a.vertices.data(), b.vertices.data(), a.vertices.size()));
	EXPECT_TRUE(same_bits(a.animated_vertices.data(), b.animated_vertices.data(), a.vertices.size()));
	EXPECT_EQ(a.texture_names, b.texture_names);
	EXPECT_EQ(a.triangle_materials, b.triangle_materials);
	EXPECT_EQ(a.min, b.min);
	EXPECT_EQ(a.max, b.max);
	ASSERT_EQ(a.weights.size(), b.weights.size());
	for (size_t i = 0; i < a.weights.size(); i++) {
		EXPECT_EQ(a.weights[i]->name, b.weights[i]->name);
		EXPECT_EQ(a.weights[i]->values, b.weights[i]->values);
		EXPECT_TRUE(same_matrix(a.weights[i]->offset, b.weights[i]->offset));
	}
	ASSERT_EQ(a.influences.size(), b.influences.size());
	// Both track lists are rebuilt on each call so that each influence's bone pointers can be
	// mapped to comparable indices.
	const auto tracks_a = track_list(ma), tracks_b = track_list(mb);
	for (size_t v = 0; v < a.influences.size(); v++) {
		const auto &ia = a.influences[v], &ib = b.influences[v];
		ASSERT_EQ(ia.weights.size(), ib.weights.size());
		for (size_t j = 0; j < ia.weights.size(); j++) {
			EXPECT_EQ(ia.weights[j]->name, ib.weights[j]->name);
		}
		ASSERT_EQ(ia.bones.size(), ib.bones.size());
		for (size_t j = 0; j < ia.bones.size(); j++) {
			EXPECT_EQ(index_in(tracks_a, ia.bones[j]), index_in(tracks_b, ib.bones[j]));
		}
	}
	ASSERT_EQ(a.children.size(), b.children.size());
	for (size_t i = 0; i < a.children.size(); i++) {
		EXPECT_EQ(b.children[i]->parent, &b);
		expect_same_node(ma, *a.children[i], mb, *b.children[i]);
	}
}

inline void expect_same_model(const Model &a, const Model &b)
{
	EXPECT_EQ(a.instance->ticks_per_second, b.instance->ticks_per_second);
	ASSERT_EQ(a.instance->animations.size(), b.instance->animations.size());
	// Both maps are ordered by name and their sizes were asserted equal, so walking them in step
	// pairs entries at the same positions.
	for (auto ia = a.instance->animations.begin(), ib = b.instance->animations.begin();
	     ia != a.instance->animations.end(); ++ia, ++ib) {
		EXPECT_EQ(ia->first, ib->first);
		ASSERT_EQ(ia->second->bones.size(), ib->second->bones.size());
		for (auto ta = ia->second->bones.begin(), tb = ib->second->bones.begin(); ta != ia->second->bones.end();
		     ++ta, ++tb) {
			EXPECT_EQ(ta->second->name, tb->second->name);
			ASSERT_EQ(ta->second->frames.size(), tb->second->frames.size());
			for (size_t k = 0; k < ta->second->frames.size(); k++) {
				EXPECT_TRUE(same_matrix(ta->second->frames[k], tb->second->frames[k]));
			}
		}
	}
	ASSERT_EQ(a.nodes.size(), b.nodes.size());
	for (size_t i = 0; i < a.nodes.size(); i++) {
		EXPECT_EQ(b.nodes[i]->parent, nullptr);
		expect_same_node(a, *a.nodes[i], b, *b.nodes[i]);
	}
}

} // namespace model_test
