// Reader of DirectX .X text models: a character tokenizer with push-back and one reader per section.
#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <locale.h>
#include <numeric>

#include "sprock/error.h"
#include "sprock/model.h"
#include "sprock/util.h"

namespace tav::gfx {

namespace {

// Bytes read come from unsigned char and so lie in 0 to 255; this value cannot be mistaken for
// one.
constexpr int end_of_input = -1;

// Numbers in model files always use a '.' whatever the program's locale says.
locale_t c_numeric_locale()
{
	// Created on the first call and shared by every later one. The "C" locale gives '.' as the
	// decimal point.
	static locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
	return locale;
}

float to_float(const std::string &word)
{
	// As with strtod, text that is not a number converts to 0.
	double value = strtod_l(word.c_str(), nullptr, c_numeric_locale());
	// Finite doubles beyond float range become infinity of the same sign, so "1e39" gives +inf.
	// NaN and infinities go straight to the cast.
	if (std::isfinite(value) && std::fabs(value) > FLT_MAX) {
		return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
	}
	return static_cast<float>(value);
}

long to_long(const std::string &word)
{
	// Base 10 only. A word that is not a number gives 0, and values beyond long saturate as strtol
	// defines.
	return std::strtol(word.c_str(), nullptr, 10);
}

// What a frame's mesh collects before it becomes the node's vertex array.
struct Mesh_Lists {
	// Set when a Mesh section starts, so a second Mesh in the same frame is refused.
	bool present = false;
	int position_count = 0;
	int triangle_count = 0;
	std::vector<float> positions;	   // 3 per position
	std::vector<int> triangles;	   // 3 position indices per triangle, corners reversed
	std::vector<float> normals;	   // 3 per normal
	std::vector<int> normal_triangles; // 3 normal indices per triangle, corners reversed
	std::vector<float> texture_coordinates; // u and 1 - v per position
	std::vector<float> colours;		 // r, g, b, a per position
};

// Builds the node's vertex arrays from its mesh lists. Triangles are grouped by material so that each
// texture draws one run; skin weights and influences follow the same order as the vertices.
void create_arrays(Model::Node &node, const Mesh_Lists &mesh)
{
	// A frame without a Mesh has a count of 0 and ends with empty arrays.
	const int t = mesh.triangle_count;
	node.num_triangles = t;
	node.num_vertices = 3 * t;
	// Each vertex is 12 floats: position at 0 to 2, normal at 3 to 5, texture coordinates at 6 and
	// 7, colour at 8 to 11. Fields a mesh lacks stay 0.
	node.vertices.assign(size_t(36) * t, 0.0f);
	node.influences.assign(size_t(3) * t, Model::Influence{});

	// order[s] is the file index of the triangle that becomes output triangle s.
	std::vector<int> order(t);
	std::iota(order.begin(), order.end(), 0);
	// The material list sets materials and texture names together, so without texture names the
	// triangles stay in file order.
	if (!node.texture_names.empty()) {
		// Stable, so triangles of one material keep their file order. Materials 1, 0, 1, 0 give
		// order 1, 3, 0, 2 and stored materials 0, 0, 1, 1.
		std::stable_sort(order.begin(), order.end(), [&node](int a, int b) {
			return node.triangle_materials[a] < node.triangle_materials[b];
		});
		std::vector<int> sorted(t);
		for (int s = 0; s < t; s++) {
			sorted[s] = node.triangle_materials[order[s]];
		}
		node.triangle_materials = std::move(sorted);
	}

	for (int s = 0; s < t; s++) {
		const int f = order[s];
		for (int c = 0; c < 3; c++) {
			// Corners are already reversed in mesh.triangles, so the reversed winding carries
			// through.
			const int p = mesh.triangles[3 * f + c];
			float *v = &node.vertices[size_t(12) * (3 * s + c)];
			v[0] = mesh.positions[3 * p];
			v[1] = mesh.positions[3 * p + 1];
			v[2] = mesh.positions[3 * p + 2];
			if (!mesh.normals.empty()) {
				// read_normals requires one normal face per triangle, so f indexes both lists
				// alike.
				const int q = mesh.normal_triangles[3 * f + c];
				v[3] = mesh.normals[3 * q];
				v[4] = mesh.normals[3 * q + 1];
				v[5] = mesh.normals[3 * q + 2];
			}
			if (!mesh.texture_coordinates.empty()) {
				// Texture coordinates are indexed by position, one pair each.
				v[6] = mesh.texture_coordinates[2 * p];
				v[7] = mesh.texture_coordinates[2 * p + 1];
			}
			for (int i = 0; i < 4; i++) {
				// Without vertex colours, every vertex is opaque white.
				v[8 + i] = mesh.colours.empty() ? 1.0f : mesh.colours[4 * p + i];
			}
		}
	}
	node.animated_vertices = node.vertices;

	for (auto &weights : node.weights) {
		// Weights are kept per position until here. Each corner now gets its position's weight, so
		// a position shared by four triangles has its weight copied to four vertices.
		std::vector<float> by_vertex(size_t(3) * t);
		for (int s = 0; s < t; s++) {
			for (int c = 0; c < 3; c++) {
				const int vertex = 3 * s + c;
				by_vertex[vertex] = weights->values[mesh.triangles[3 * order[s] + c]];
				// Only non-zero weights join a vertex's influence list, so bones that do not move
				// a vertex cost nothing when skinning.
				if (by_vertex[vertex] != 0.0f) {
					node.influences[vertex].weights.push_back(weights.get());
				}
			}
		}
		weights->values = std::move(by_vertex);
	}
}

class X_Reader {
public:
	X_Reader(Model &model, const unsigned char *data, size_t size) : model(model), data(data), size(size) {}

	void read_text_model();

private:
	// ---- tokenizer ----
	int read_byte();
	// The end of the input stays the end, so pushing it back is the same as not pushing it.
	void unget(int c)
	{
		if (c != end_of_input) {
			unget_stack.push_back(c);
		}
	}
	void skip_whitespace();
	std::string read_word();
	void skip_section();
	// The input has ended only when nothing is pushed back either.
	bool at_end() const { return unget_stack.empty() && pos >= size; }
	// Characters not yet read: a bound for every count the file gives.
	long remaining() const { return long(size - pos + unget_stack.size()); }

	// ---- typed reading ----
	[[noreturn]] void fail(const std::string &text) { throw util::LoadError(text + " on line " + std::to_string(line)); }
	[[noreturn]] void fail_eof() { fail("Unexpected EOF"); }
	std::string next_word();
	std::string required_word();
	void expect(char brace);
	float read_float();
	long read_int();
	// limit defaults to INT_MAX so the final cast to int never overflows.
	int read_count(const char *what, long words_per_item, long limit = INT_MAX);
	int read_index(const char *what, int count, bool empty_is_zero = false);
	void skip_words(int n);
	void unexpected(const std::string &word);

	// ---- sections ----
	std::unique_ptr<Model::Node> read_text_frame(int depth);
	void read_transform(glm::mat4 &matrix);
	void read_mesh(Model::Node &node, Mesh_Lists &mesh);
	void read_normals(Mesh_Lists &mesh);
	void read_skin_weights(Model::Node &node, const Mesh_Lists &mesh);
	void read_texture_coordinates(Mesh_Lists &mesh);
	void read_material_list(Model::Node &node, const Mesh_Lists &mesh);
	std::string read_texture_filename();
	void read_vertex_colours(Mesh_Lists &mesh);
	std::unique_ptr<Model::Animation> read_animationset();
	std::unique_ptr<Model::Bone> read_animation();

	struct Key_Lists {
		std::vector<glm::quat> rotations;
		std::vector<glm::vec3> scales;
		std::vector<glm::vec3> positions;
	};
	void read_animation_key(Key_Lists &keys);

	Model &model;
	const unsigned char *data;
	size_t size;
	size_t pos = 0;
	// Pushed-back characters come out again last-in first-out, so several must be pushed in
	// reverse.
	std::vector<int> unget_stack;
	// Counted only when a byte first leaves the data, so a pushed-back newline is not counted
	// twice.
	int line = 1;
};

// ---- tokenizer ----

int X_Reader::read_byte()
{
	if (!unget_stack.empty()) {
		int c = unget_stack.back();
		unget_stack.pop_back();
		return c;
	}
	if (pos >= size) {
		return end_of_input;
	}
	int c = data[pos++];
	if (c == '\n') {
		line++;
	}
	return c;
}

void X_Reader::skip_whitespace()
{
	for (;;) {
		int c = read_byte();
		if (c == end_of_input) {
			return;
		}
		// Two slashes start a comment that runs to the end of the line. A single slash is pushed
		// back together with the byte after it, in reverse, so both are read again in order.
		if (c == '/') {
			int d = read_byte();
			if (d == '/') {
				do {
					c = read_byte();
				} while (c != '\n' && c != end_of_input);
				continue;
			}
			unget(d);
			unget('/');
			return;
		}
		if (!std::isspace(c)) {
			unget(c);
			return;
		}
	}
}

std::string X_Reader::read_word()
{
	std::string word;
	for (;;) {
		int c = read_byte();
		// Braces are not separators, so a lone "{" and "{Hip}" are each one word.
		if (c == end_of_input || std::isspace(c) || c == ',' || c == ';') {
			break;
		}
		word += char(c);
	}
	// Swallows separators that directly follow the word: for "1.5;," the word is "1.5" and reading
	// resumes after the comma. Whitespace ends this run.
	for (;;) {
		int c = read_byte();
		if (c != ',' && c != ';') {
			unget(c);
			break;
		}
	}
	return word;
}

// Finds the next '{', then follows nesting to its matching '}'; the contents need not parse.
void X_Reader::skip_section()
{
	int c;
	do {
		c = read_byte();
		if (c == end_of_input) {
			fail_eof();
		}
	} while (c != '{');
	int depth = 1;
	while (depth > 0) {
		c = read_byte();
		if (c == end_of_input) {
			fail_eof();
		}
		if (c == '{') {
			depth++;
		}
		else if (c == '}') {
			depth--;
		}
	}
}

// ---- typed reading ----

std::string X_Reader::next_word()
{
	skip_whitespace();
	return read_word();
}

std::string X_Reader::required_word()
{
	std::string word = next_word();
	// An empty word means the next character was a separator or the end, and it is taken as the
	// end.
	if (word.empty()) {
		fail_eof();
	}
	return word;
}

void X_Reader::expect(char brace)
{
	skip_whitespace();
	if (read_byte() != brace) {
		fail(std::string("Expected ") + brace);
	}
}

float X_Reader::read_float()
{
	return to_float(required_word());
}

long X_Reader::read_int()
{
	return to_long(required_word());
}

// A count of items of at least words_per_item words each: never more than the rest of the file holds.
int X_Reader::read_count(const char *what, long words_per_item, long limit)
{
	long count = read_int();
	// remaining() caps each count: with 90 characters left and 3 words per item, any count above
	// 30 fails, whatever the file claims.
	long room = remaining() / words_per_item;
	if (count < 0 || count > room || count > limit) {
		fail(std::string(what) + " count " + std::to_string(count) + " is out of range");
	}
	return int(count);
}

int X_Reader::read_index(const char *what, int count, bool empty_is_zero)
{
	std::string word = next_word();
	// With empty_is_zero, an empty word parses as 0 and so passes whenever count is at least 1.
	if (word.empty() && !empty_is_zero) {
		fail_eof();
	}
	long index = to_long(word);
	if (index < 0 || index >= count) {
		fail(std::string(what) + " index " + std::to_string(index) + " is out of range");
	}
	return int(index);
}

void X_Reader::skip_words(int n)
{
	for (int i = 0; i < n; i++) {
		next_word();
	}
}

void X_Reader::unexpected(const std::string &word)
{
	util::errormsg("Unexpected token %s on line %d.\n", word.c_str(), line);
	// Unknown sections are logged and skipped as a whole block, which lets the frame, mesh and
	// animation set readers pass over them.
	skip_section();
}

// ---- top level ----

void X_Reader::read_text_model()
{
	for (;;) {
		std::string word = next_word();
		if (word.empty()) {
			// A stray separator is not the end; only the end of the input is.
			if (at_end()) {
				return;
			}
			continue;
		}
		// Templates only describe types, so their blocks are skipped.
		if (word == "template") {
			skip_section();
		}
		else if (word == "Frame") {
			model.nodes.push_back(read_text_frame(1));
		}
		else if (word == "AnimationSet") {
			std::unique_ptr<Model::Animation> animation = read_animationset();
			std::string name = animation->name;
			// A repeated AnimationSet name replaces the earlier set.
			model.instance->animations[name] = std::move(animation);
		}
		else if (word == "AnimTicksPerSecond") {
			expect('{');
			long rate = read_int();
			// read_int yields a long; the clamp keeps the conversion to int in range.
			model.instance->ticks_per_second = int(std::clamp(rate, long(INT_MIN), long(INT_MAX)));
			expect('}');
		}
		// Any other word at the top level (a header, a loose material) is passed over word by word.
	}
}

// ---- frames and meshes ----

std::unique_ptr<Model::Node> X_Reader::read_text_frame(int depth)
{
	// Roots are read at depth 1.
	if (depth > Model::max_depth) {
		fail("Frames nested more than " + std::to_string(Model::max_depth) + " deep");
	}
	auto node = std::make_unique<Model::Node>();
	node->name = next_word();
	if (node->name.empty()) {
		fail("Expected frame name");
	}
	expect('{');
	Mesh_Lists mesh;
	for (;;) {
		std::string word = next_word();
		if (word.empty()) {
			fail_eof();
		}
		// Braces come back as words, so the frame's closing brace arrives here.
		if (word == "}") {
			// Arrays are built only at the close, so every mesh subsection is known first, in
			// whatever order the file gives them.
			create_arrays(*node, mesh);
			return node;
		}
		if (word == "Frame") {
			std::unique_ptr<Model::Node> child = read_text_frame(depth + 1);
			// The parent pointer remains valid after the move, as the node itself is on the heap.
			child->parent = node.get();
			node->children.push_back(std::move(child));
		}
		else if (word == "FrameTransformMatrix") {
			expect('{');
			read_transform(node->transform);
			expect('}');
		}
		else if (word == "Mesh") {
			if (mesh.present) {
				fail("Second Mesh in one frame");
			}
			read_mesh(*node, mesh);
		}
		else {
			unexpected(word);
		}
	}
}

void X_Reader::read_transform(glm::mat4 &matrix)
{
	// The file's row-vector layout is exactly glm's column-major storage.
	float *element = glm::value_ptr(matrix);
	for (int i = 0; i < 16; i++) {
		element[i] = read_float();
	}
}

void X_Reader::read_mesh(Model::Node &node, Mesh_Lists &mesh)
{
	expect('{');
	mesh.present = true;

	// Three words per position.
	const int n = read_count("Position", 3);
	mesh.position_count = n;
	mesh.positions.resize(size_t(3) * n);
	for (int i = 0; i < 3 * n; i++) {
		float value = read_float();
		mesh.positions[i] = value;
		// Bounds come from every listed position, including those no triangle uses.
		node.min[i % 3] = std::min(node.min[i % 3], value);
		node.max[i % 3] = std::max(node.max[i % 3], value);
	}

	// Each face needs a corner count and three indices; max_triangles caps the total.
	const int t = read_count("Triangle", 4, Model::max_triangles);
	mesh.triangle_count = t;
	mesh.triangles.resize(size_t(3) * t);
	for (int f = 0; f < t; f++) {
		if (read_int() != 3) {
			throw util::LoadError("Only triangles supported!");
		}
		// Stored last corner first: a file face a, b, c becomes c, b, a, which flips the winding.
		for (int c = 2; c >= 0; c--) {
			mesh.triangles[3 * f + c] = read_index("Position", n);
		}
	}

	for (;;) {
		std::string word = next_word();
		if (word.empty()) {
			fail_eof();
		}
		if (word == "}") {
			return;
		}
		if (word == "MeshNormals") {
			read_normals(mesh);
		}
		else if (word == "XSkinMeshHeader") {
			expect('{');
			// The header's three numbers are not used.
			skip_words(3);
			expect('}');
		}
		else if (word == "SkinWeights") {
			read_skin_weights(node, mesh);
		}
		else if (word == "MeshTextureCoords") {
			read_texture_coordinates(mesh);
		}
		else if (word == "MeshMaterialList") {
			read_material_list(node, mesh);
		}
		else if (word == "MeshVertexColors") {
			read_vertex_colours(mesh);
		}
		else {
			unexpected(word);
		}
	}
}

void X_Reader::read_normals(Mesh_Lists &mesh)
{
	expect('{');
	const int m = read_count("Normal", 3);
	std::vector<float> normals(size_t(3) * m);
	for (auto &value : normals) {
		value = read_float();
	}
	const int k = read_count("Normal face", 4);
	// create_arrays indexes normal_triangles by triangle, so the counts must agree.
	if (k != mesh.triangle_count) {
		fail("MeshNormals has " + std::to_string(k) + " faces for " + std::to_string(mesh.triangle_count) +
		     " triangles");
	}
	std::vector<int> normal_triangles(size_t(3) * k);
	for (int f = 0; f < k; f++) {
		if (read_int() != 3) {
			throw util::LoadError("Only triangles supported, aborting!");
		}
		for (int c = 2; c >= 0; c--) {
			// Here an empty index word is taken as normal 0.
			normal_triangles[3 * f + c] = read_index("Normal", m, true);
		}
	}
	expect('}');
	// These normals replace any earlier MeshNormals in the same mesh.
	mesh.normals = std::move(normals);
	mesh.normal_triangles = std::move(normal_triangles);
}

void X_Reader::read_skin_weights(Model::Node &node, const Mesh_Lists &mesh)
{
	expect('{');
	// The bone name arrives with its quotes. Dropping the first and last characters cuts them off,
	// so "\"Hip\"" gives Hip.
	std::string quoted = required_word();
	if (quoted.size() < 2) {
		fail("Expected quoted bone name");
	}
	auto weights = std::make_unique<Model::Weights>();
	weights->name = quoted.substr(1, quoted.size() - 2);
	// One weight per position, with 0 for positions the list leaves out.
	weights->values.assign(mesh.position_count, 0.0f);

	// A count below 1 lists nothing.
	const long w = std::max(read_int(), 0L);
	// Each listed position needs an index word and a weight word, hence the division by 2.
	if (w > remaining() / 2) {
		fail("SkinWeights count " + std::to_string(w) + " is out of range");
	}
	std::vector<int> indices(w);
	for (auto &index : indices) {
		// All indices come before all weights; a repeated index keeps the later weight.
		index = read_index("SkinWeights position", mesh.position_count);
	}
	for (int index : indices) {
		weights->values[index] = read_float();
	}
	// The bone's offset matrix follows the weights.
	read_transform(weights->offset);
	expect('}');
	node.weights.push_back(std::move(weights));
}

void X_Reader::read_texture_coordinates(Mesh_Lists &mesh)
{
	expect('{');
	const int c = read_count("MeshTextureCoords", 2);
	if (c != mesh.position_count) {
		fail("MeshTextureCoords has " + std::to_string(c) + " entries for " +
		     std::to_string(mesh.position_count) + " positions");
	}
	std::vector<float> coordinates(size_t(2) * c);
	for (int i = 0; i < c; i++) {
		coordinates[2 * i] = read_float();
		// The second coordinate is stored as 1 - v.
		coordinates[2 * i + 1] = 1.0f - read_float();
	}
	expect('}');
	mesh.texture_coordinates = std::move(coordinates);
}

void X_Reader::read_material_list(Model::Node &node, const Mesh_Lists &mesh)
{
	expect('{');
	// 16 words is taken as the least a material block can take.
	const int m = read_count("Material", 16);
	const int k = read_count("Material index", 1);
	if (k != mesh.triangle_count) {
		fail("MeshMaterialList has " + std::to_string(k) + " entries for " +
		     std::to_string(mesh.triangle_count) + " triangles");
	}
	std::vector<int> materials(k);
	for (auto &material : materials) {
		material = read_index("Material", m);
	}
	std::vector<std::string> texture_names;
	for (int i = 0; i < m; i++) {
		// Each material is the word Material, a name, a brace, eleven values that are passed over,
		// and a TextureFilename block. A material without a texture fails.
		if (next_word() != "Material") {
			fail("Expected Material");
		}
		if (next_word().empty()) {
			fail("Unexpteced EOF");
		}
		expect('{');
		skip_words(11);
		if (next_word() != "TextureFilename") {
			fail("Expected TextureFilename");
		}
		// The path check runs on the bare name; the gfx/textures/ prefix is added afterwards.
		texture_names.push_back("gfx/textures/" + read_texture_filename());
		expect('}');
	}
	expect('}');
	// Assigned together, so each triangle's material is an index into texture_names.
	node.triangle_materials = std::move(materials);
	node.texture_names = std::move(texture_names);
}

// The characters between the first pair of double quotes, up to the '}' that closes the block.
std::string X_Reader::read_texture_filename()
{
	// Reads bytes rather than words, since a name may hold separators. The '}' it stops at closes
	// the TextureFilename block, and characters after the second quote are ignored: { "skin.png";
	// } gives skin.png.
	std::string name;
	int quotes = 0;
	for (;;) {
		int c = read_byte();
		if (c == end_of_input) {
			fail_eof();
		}
		if (c == '}') {
			break;
		}
		if (c == '"') {
			quotes++;
		}
		else if (quotes == 1) {
			if (name.size() >= Model::max_name_length) {
				fail("Texture file name too long");
			}
			name += char(c);
		}
	}
	if (!Model::is_safe_texture_path(name)) {
		fail("Texture file name is not a safe relative path");
	}
	return name;
}

void X_Reader::read_vertex_colours(Mesh_Lists &mesh)
{
	expect('{');
	// Each entry is an index word and four colour words.
	const int c = read_count("MeshVertexColors", 5);
	if (c > mesh.position_count) {
		fail("MeshVertexColors has " + std::to_string(c) + " entries for " +
		     std::to_string(mesh.position_count) + " positions");
	}
	// Entries are taken in position order; positions without one stay white.
	std::vector<float> colours(size_t(4) * mesh.position_count, 1.0f);
	for (int i = 0; i < c; i++) {
		// The entry's own index word is read and dropped.
		required_word();
		for (int j = 0; j < 4; j++) {
			colours[4 * i + j] = read_float();
		}
	}
	expect('}');
	mesh.colours = std::move(colours);
}

// ---- animations ----

std::unique_ptr<Model::Animation> X_Reader::read_animationset()
{
	auto animation = std::make_unique<Model::Animation>();
	animation->name = next_word();
	if (animation->name.empty()) {
		fail("Expected AnimationSet name");
	}
	expect('{');
	for (;;) {
		std::string word = next_word();
		if (word.empty()) {
			fail_eof();
		}
		if (word == "}") {
			return animation;
		}
		if (word == "Animation") {
			std::unique_ptr<Model::Bone> track = read_animation();
			std::string name = track->name;
			// A repeated bone within one set keeps the last track.
			animation->bones[name] = std::move(track);
		}
		else {
			unexpected(word);
		}
	}
}

std::unique_ptr<Model::Bone> X_Reader::read_animation()
{
	expect('{');
	auto track = std::make_unique<Model::Bone>();
	// The bone reference is written without spaces, as in {Hip}, and so comes back as one word.
	std::string reference = next_word();
	if (reference.size() < 2 || reference.front() != '{' || reference.back() != '}') {
		fail("Expected {bone_name}");
	}
	track->name = reference.substr(1, reference.size() - 2);

	Key_Lists keys;
	for (;;) {
		std::string word = next_word();
		if (word.empty()) {
			fail_eof();
		}
		if (word == "}") {
			break;
		}
		if (word == "AnimationKey") {
			read_animation_key(keys);
		}
		else {
			unexpected(word);
		}
	}

	// Every kind needs the same number of keys, so a track with rotation and position keys but no
	// scale keys fails.
	if (keys.rotations.size() != keys.scales.size() || keys.rotations.size() != keys.positions.size()) {
		throw util::LoadError("Unbalanced number of transformations!");
	}
	track->frames.reserve(keys.rotations.size());
	for (size_t k = 0; k < keys.rotations.size(); k++) {
		// Each key becomes translate * rotate * scale: scaling applies first, then rotation, then
		// translation.
		glm::mat4 frame = glm::translate(glm::mat4(1.0f), keys.positions[k]) * glm::mat4_cast(keys.rotations[k]) *
				  glm::scale(glm::mat4(1.0f), keys.scales[k]);
		track->frames.push_back(frame);
	}
	return track;
}

void X_Reader::read_animation_key(Key_Lists &keys)
{
	expect('{');
	const std::string type = next_word();
	// The type is compared as text: "0" gives rotations, "1" scales and "2" positions.
	if (type != "0" && type != "1" && type != "2") {
		fail("Unknown AnimationKey type " + type);
	}
	const long count = read_int();
	if (count < 1) {
		fail("Count is " + std::to_string(int(std::max(count, long(INT_MIN)))));
	}
	// A key takes a time, an element count and at least three elements.
	if (count > remaining() / 5) {
		fail("AnimationKey count " + std::to_string(count) + " is out of range");
	}
	for (long i = 0; i < count; i++) {
		next_word(); // the key's time: keys play one per tick in file order
		// The element count must fit the key type.
		const long elements = to_long(next_word());
		if (type == "0") {
			if (elements != 4) {
				fail("Element count is not 4");
			}
			float w = read_float(), x = read_float(), y = read_float(), z = read_float();
			// s is the squared length, and dividing the conjugate by it gives the inverse of any
			// non-zero quaternion. For w = 2 and x, y, z = 0, s = 4 and the stored key has w =
			// 0.5.
			float s = w * w + x * x + y * y + z * z;
			// Written with ! so that a NaN length fails too.
			if (!(s > 0.0f) || !std::isfinite(s)) {
				fail("Rotation key without a length");
			}
			// Stored as the inverse rotation.
			keys.rotations.push_back(glm::quat(w / s, -x / s, -y / s, -z / s));
		}
		else {
			if (elements != 3) {
				fail("Element count is not 3");
			}
			float x = read_float(), y = read_float(), z = read_float();
			(type == "1" ? keys.scales : keys.positions).push_back(glm::vec3(x, y, z));
		}
	}
	expect('}');
}

} // namespace

void Model::read_text_model(const unsigned char *data, size_t size)
{
	X_Reader(*this, data, size).read_text_model();
}

} // namespace tav::gfx
