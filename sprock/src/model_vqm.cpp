// The binary model form vqm: a direct dump of a model's animations and node trees, read and written.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>

#include "sprock/error.h"
#include "sprock/model.h"
#include "sprock/util.h"

namespace tav::gfx {

namespace {

// Every track of every animation: animations by ascending name, within each tracks by ascending name.
// Influence records name tracks by their position in this list.
std::vector<Model::Bone *> model_track_list(Model::Instance &instance)
{
	// Built from map iteration order, so reader and writer agree on positions as long as both see
	// the same set of animations and tracks.
	std::vector<Model::Bone *> list;
	for (auto &[name, animation] : instance.animations) {
		for (auto &[track_name, track] : animation->bones) {
			list.push_back(track.get());
		}
	}
	return list;
}

// Smallest sizes in bytes of the records, so that no count can promise more than the file holds.
constexpr size_t min_animation_bytes = 8;
// A track needs at least its name length word and its frame count word; an animation likewise
// needs a name length and a track count.
constexpr size_t min_track_bytes = 8;
constexpr size_t matrix_bytes = 64;
// Name length, child count, transform, and the vertex, texture, triangle and weights counts: 88
// bytes in all.
constexpr size_t min_node_bytes = 4 + 4 + matrix_bytes + 4 + 4 + 4 + 4;
// Twelve four-byte floats per vertex.
constexpr size_t vertex_bytes = 48;
// Name length and offset matrix; the per-vertex weight values are added where the count is read.
constexpr size_t min_weights_bytes = 4 + matrix_bytes;

class Vqm_Reader {
public:
	Vqm_Reader(Model &model, const unsigned char *data, size_t size) : model(model), data(data), size(size) {}

	void read_binary_model();

private:
	// pos counts from just after the magic, which read strips before passing the data here.
	[[noreturn]] void fail(const std::string &what)
	{
		// Offsets count from the start of the file, magic included.
		throw util::LoadError("Damaged vqm file: " + what + " at byte " + std::to_string(pos + 4));
	}
	// Never wraps, because every advance of pos is preceded by a check against the bytes
	// remaining.
	size_t remaining() const { return size - pos; }
	uint32_t read_u32();
	float read_float();
	void read_floats(float *out, size_t n);
	std::string read_string();
	glm::mat4 read_matrix();
	uint32_t read_count(const char *what, size_t min_bytes_each);
	uint32_t read_index(const char *what, size_t list_size);

	std::unique_ptr<Model::Animation> read_binary_animation();
	std::unique_ptr<Model::Node> read_binary_frame(int depth);

	Model &model;
	const unsigned char *data;
	size_t size;
	size_t pos = 0;
	std::vector<Model::Bone *> track_list;
};

uint32_t Vqm_Reader::read_u32()
{
	if (remaining() < 4) {
		fail("unexpected end of file");
	}
	// Little-endian in the data whatever the host order; the writer emits the same order.
	uint32_t value = uint32_t(data[pos]) | uint32_t(data[pos + 1]) << 8 | uint32_t(data[pos + 2]) << 16 |
			 uint32_t(data[pos + 3]) << 24;
	pos += 4;
	return value;
}

float Vqm_Reader::read_float()
{
	uint32_t bits = read_u32();
	float value;
	std::memcpy(&value, &bits, sizeof value);
	return value;
}

// A run of floats: one bounds check, and a plain copy where the machine is little-endian too.
void Vqm_Reader::read_floats(float *out, size_t n)
{
	// Dividing rather than multiplying keeps n * 4 from overflowing when n is huge.
	if (n > remaining() / 4) {
		fail("unexpected end of file");
	}
	if constexpr (std::endian::native == std::endian::little) {
		if (n > 0) {
			std::memcpy(out, data + pos, n * 4);
		}
		pos += n * 4;
	}
	else {
		for (size_t i = 0; i < n; i++) {
			out[i] = read_float();
		}
	}
}

std::string Vqm_Reader::read_string()
{
	uint32_t length = read_u32();
	// Both limits are checked before the loop, so it never reads past the data.
	if (length > remaining() || length > Model::max_name_length) {
		fail("name length " + std::to_string(length) + " is out of range");
	}
	std::string text;
	for (uint32_t i = 0; i < length; i++) {
		// A zero byte adds nothing to the text.
		if (data[pos + i] != 0) {
			text += char(data[pos + i]);
		}
	}
	pos += length;
	return text;
}

glm::mat4 Vqm_Reader::read_matrix()
{
	glm::mat4 matrix;
	float *element = glm::value_ptr(matrix);
	// Elements go in glm's storage order, and the writer uses the same order, so a matrix
	// round-trips exactly.
	for (int i = 0; i < 16; i++) {
		element[i] = read_float();
	}
	return matrix;
}

uint32_t Vqm_Reader::read_count(const char *what, size_t min_bytes_each)
{
	uint32_t count = read_u32();
	// A division again, so nothing overflows. With 100 bytes left and 48 bytes per vertex, at most
	// 2 vertices are accepted.
	if (count > remaining() / min_bytes_each) {
		fail(std::string(what) + " count " + std::to_string(count) + " is larger than the file");
	}
	return count;
}

uint32_t Vqm_Reader::read_index(const char *what, size_t list_size)
{
	uint32_t index = read_u32();
	if (index >= list_size) {
		fail(std::string(what) + " index " + std::to_string(index) + " is out of range");
	}
	return index;
}

void Vqm_Reader::read_binary_model()
{
	// The layout is animation count, animations, node count, nodes, then ticks per second.
	// Animations come first because influence records refer to tracks by their place in the list
	// built next.
	const uint32_t animation_count = read_count("animation", min_animation_bytes);
	for (uint32_t i = 0; i < animation_count; i++) {
		std::unique_ptr<Model::Animation> animation = read_binary_animation();
		std::string name = animation->name;
		// A repeated animation name replaces the earlier one. The track list is built afterwards,
		// so it holds only the surviving tracks.
		model.instance->animations[name] = std::move(animation);
	}
	track_list = model_track_list(*model.instance);

	const uint32_t node_count = read_count("node", min_node_bytes);
	for (uint32_t i = 0; i < node_count; i++) {
		model.nodes.push_back(read_binary_frame(1));
	}
	// The rate comes last, after every node.
	model.instance->ticks_per_second = int(read_u32());
}

std::unique_ptr<Model::Animation> Vqm_Reader::read_binary_animation()
{
	auto animation = std::make_unique<Model::Animation>();
	animation->name = read_string();
	const uint32_t track_count = read_count("track", min_track_bytes);
	for (uint32_t i = 0; i < track_count; i++) {
		auto track = std::make_unique<Model::Bone>();
		track->name = read_string();
		const uint32_t frame_count = read_count("frame", matrix_bytes);
		track->frames.reserve(frame_count);
		for (uint32_t k = 0; k < frame_count; k++) {
			track->frames.push_back(read_matrix());
		}
		std::string name = track->name;
		// Likewise, a repeated track name within one animation keeps the last.
		animation->bones[name] = std::move(track);
	}
	return animation;
}

std::unique_ptr<Model::Node> Vqm_Reader::read_binary_frame(int depth)
{
	// Roots start at depth 1, so max_depth counts levels including the root.
	if (depth > Model::max_depth) {
		fail("nodes nested more than " + std::to_string(Model::max_depth) + " deep");
	}
	auto node = std::make_unique<Model::Node>();
	node->name = read_string();
	// Children precede the node's own transform and mesh, and each child is read in full,
	// recursively, before the next.
	const uint32_t child_count = read_count("child", min_node_bytes);
	for (uint32_t i = 0; i < child_count; i++) {
		std::unique_ptr<Model::Node> child = read_binary_frame(depth + 1);
		// The pointer stays valid after the move into children, since the node object itself lives
		// on the heap.
		child->parent = node.get();
		node->children.push_back(std::move(child));
	}
	node->transform = read_matrix();

	const uint32_t vertex_count = read_count("vertex", vertex_bytes);
	// Three vertices per triangle, so the triangle cap bounds vertices too.
	if (vertex_count > uint32_t(3) * Model::max_triangles) {
		fail("vertex count " + std::to_string(vertex_count) + " is out of range");
	}
	node->num_vertices = int(vertex_count);
	node->vertices.resize(size_t(12) * vertex_count);
	read_floats(node->vertices.data(), node->vertices.size());
	// Bounds come from the first three floats of every vertex.
	for (size_t k = 0; k < node->vertices.size(); k += 12) {
		for (size_t axis = 0; axis < 3; axis++) {
			node->min[axis] = std::min(node->min[axis], node->vertices[k + axis]);
			node->max[axis] = std::max(node->max[axis], node->vertices[k + axis]);
		}
	}
	// The animated copy starts as the bind pose.
	node->animated_vertices = node->vertices;

	const uint32_t texture_count = read_count("texture", 4);
	for (uint32_t i = 0; i < texture_count; i++) {
		std::string path = read_string();
		// The same path check the text reader applies.
		if (!Model::is_safe_texture_path(path)) {
			fail("texture path is not a safe relative path");
		}
		node->texture_names.push_back(path);
	}

	const uint32_t triangle_count = read_u32();
	// Done in 64 bits. In 32-bit arithmetic, 1431655766 triangles times 3 would wrap to 2 and
	// could match a 2-vertex mesh.
	if (uint64_t(triangle_count) * 3 != vertex_count) {
		fail("triangle count " + std::to_string(triangle_count) + " does not match " +
		     std::to_string(vertex_count) + " vertices");
	}
	node->num_triangles = int(triangle_count);
	// Material indices are present only when the node has textures: one per triangle, each below
	// the texture count.
	if (texture_count > 0) {
		node->triangle_materials.resize(triangle_count);
		for (auto &material : node->triangle_materials) {
			material = int(read_index("material", texture_count));
		}
	}

	// Each record holds at least a name length, its offset matrix and four bytes per vertex, and
	// this bound is computed in size_t.
	const uint32_t weights_count = read_count("weights", min_weights_bytes + size_t(4) * vertex_count);
	for (uint32_t i = 0; i < weights_count; i++) {
		auto weights = std::make_unique<Model::Weights>();
		weights->name = read_string();
		weights->values.resize(vertex_count);
		read_floats(weights->values.data(), vertex_count);
		weights->offset = read_matrix();
		node->weights.push_back(std::move(weights));
	}

	// One influence per vertex: indices into this node's weights, then indices into the track
	// list. With no weights records every weights index fails the range check, so such a node must
	// list zero weights per vertex.
	node->influences.resize(vertex_count);
	for (auto &influence : node->influences) {
		const uint32_t n = read_count("influence weights", 4);
		for (uint32_t j = 0; j < n; j++) {
			// The Weights objects live on the heap, so these pointers survive later growth of
			// node->weights.
			influence.weights.push_back(node->weights[read_index("weights", weights_count)].get());
		}
		const uint32_t b = read_count("influence tracks", 4);
		for (uint32_t j = 0; j < b; j++) {
			// Tracks are owned by the model's animations, so a model with no animations can only
			// carry empty track lists.
			influence.bones.push_back(track_list[read_index("track", track_list.size())]);
		}
	}
	return node;
}

// ---- writing ----

class Vqm_Writer {
public:
	// track_index inverts track_list, turning each Bone pointer back into the index the reader
	// will expect.
	explicit Vqm_Writer(Model &model) : model(model), track_list(model_track_list(*model.instance))
	{
		for (size_t i = 0; i < track_list.size(); i++) {
			track_index.emplace(track_list[i], uint32_t(i));
		}
	}

	// The whole file; false (with a logged reason) when the model cannot be written faithfully.
	bool write(std::vector<unsigned char> &out);

private:
	void write_u32(uint32_t value)
	{
		for (int i = 0; i < 4; i++) {
			// Lowest byte first, matching read_u32.
			bytes.push_back((value >> (8 * i)) & 0xff);
		}
	}
	void write_float(float value)
	{
		uint32_t bits;
		std::memcpy(&bits, &value, sizeof bits);
		write_u32(bits);
	}
	void write_string(const std::string &text)
	{
		// A length word and then the raw bytes with no terminator, as read_string expects.
		write_u32(uint32_t(text.size()));
		bytes.insert(bytes.end(), text.begin(), text.end());
	}
	void write_matrix(const glm::mat4 &matrix)
	{
		const float *element = glm::value_ptr(matrix);
		for (int i = 0; i < 16; i++) {
			write_float(element[i]);
		}
	}
	void save_binary_animation(Model::Animation &animation);
	bool save_binary_frame(Model::Node &node);

	Model &model;
	std::vector<Model::Bone *> track_list;
	std::unordered_map<Model::Bone *, uint32_t> track_index;
	std::vector<unsigned char> bytes;
};

bool Vqm_Writer::write(std::vector<unsigned char> &out)
{
	const char magic[] = "vqm ";
	// The magic is four bytes, without the literal's terminating zero.
	bytes.insert(bytes.end(), magic, magic + 4);
	write_u32(uint32_t(model.instance->animations.size()));
	for (auto &[name, animation] : model.instance->animations) {
		save_binary_animation(*animation);
	}
	write_u32(uint32_t(model.nodes.size()));
	for (auto &node : model.nodes) {
		// bytes is moved into out only on success, so out stays untouched after a failure.
		if (!save_binary_frame(*node)) {
			return false;
		}
	}
	write_u32(uint32_t(model.instance->ticks_per_second));
	out = std::move(bytes);
	return true;
}

void Vqm_Writer::save_binary_animation(Model::Animation &animation)
{
	write_string(animation.name);
	write_u32(uint32_t(animation.bones.size()));
	for (auto &[name, track] : animation.bones) {
		write_string(track->name);
		write_u32(uint32_t(track->frames.size()));
		for (auto &frame : track->frames) {
			write_matrix(frame);
		}
	}
}

bool Vqm_Writer::save_binary_frame(Model::Node &node)
{
	// Clamped so a negative count cannot become a huge size_t; the consistency test rejects it
	// anyway.
	const size_t v = size_t(std::max(node.num_vertices, 0));
	// These are the relations the reader checks, so a node that passes them reads back without
	// error: 12 floats per vertex, three vertices per triangle, one influence per vertex, and one
	// material per triangle when there are textures.
	const bool consistent = node.num_vertices >= 0 && node.vertices.size() == 12 * v &&
				size_t(node.num_triangles) * 3 == v && node.influences.size() == v &&
				(node.texture_names.empty() || node.triangle_materials.size() == size_t(node.num_triangles));
	if (!consistent) {
		util::errormsg("Cannot write model node %s: its arrays do not match its counts\n", node.name.c_str());
		return false;
	}

	// Fields follow exactly the order in which read_binary_frame reads them.
	write_string(node.name);
	write_u32(uint32_t(node.children.size()));
	for (auto &child : node.children) {
		if (!save_binary_frame(*child)) {
			return false;
		}
	}
	write_matrix(node.transform);

	write_u32(uint32_t(v));
	for (float value : node.vertices) {
		write_float(value);
	}

	write_u32(uint32_t(node.texture_names.size()));
	for (auto &path : node.texture_names) {
		write_string(path);
	}
	write_u32(uint32_t(node.num_triangles));
	// As in the reader, materials are present only when texture names are.
	if (!node.texture_names.empty()) {
		for (int material : node.triangle_materials) {
			write_u32(uint32_t(material));
		}
	}

	write_u32(uint32_t(node.weights.size()));
	// Weights are written by index within this node, so each pointer is first mapped to its
	// position.
	std::unordered_map<Model::Weights *, uint32_t> weights_index;
	for (size_t i = 0; i < node.weights.size(); i++) {
		Model::Weights &weights = *node.weights[i];
		// The reader takes exactly one value per vertex for every weights record.
		if (weights.values.size() != v) {
			util::errormsg("Cannot write model node %s: weights %s do not match its vertices\n",
				       node.name.c_str(), weights.name.c_str());
			return false;
		}
		weights_index.emplace(&weights, uint32_t(i));
		write_string(weights.name);
		for (float value : weights.values) {
			write_float(value);
		}
		write_matrix(weights.offset);
	}

	for (auto &influence : node.influences) {
		write_u32(uint32_t(influence.weights.size()));
		for (Model::Weights *weights : influence.weights) {
			auto found = weights_index.find(weights);
			if (found == weights_index.end()) {
				util::errormsg("Cannot write model node %s: a vertex names weights the node does not hold\n",
					       node.name.c_str());
				return false;
			}
			write_u32(found->second);
		}
		// A track list that names a track the model does not hold (a bone the current animation does
		// not move) is written empty: choosing the animation rebuilds it.
		bool all_found = true;
		for (Model::Bone *track : influence.bones) {
			all_found = all_found && track_index.count(track) != 0;
		}
		write_u32(all_found ? uint32_t(influence.bones.size()) : 0);
		if (all_found) {
			for (Model::Bone *track : influence.bones) {
				write_u32(track_index[track]);
			}
		}
	}
	return true;
}

} // namespace

void Model::read_binary_model(const unsigned char *data, size_t size)
{
	Vqm_Reader(*this, data, size).read_binary_model();
}

bool Model::save_binary_model(std::string path)
{
	std::vector<unsigned char> bytes;
	if (!Vqm_Writer(*this).write(bytes)) {
		return false;
	}
	// Written beside the target and renamed into place, so a failed write never leaves half a file.
	const std::string temporary = path + ".tmp";
	SDL_RWops *file = SDL_RWFromFile(temporary.c_str(), "wb");
	if (file == nullptr) {
		util::errormsg("Cannot open %s for writing: %s\n", temporary.c_str(), SDL_GetError());
		return false;
	}
	const bool written = SDL_RWwrite(file, bytes.data(), 1, bytes.size()) == bytes.size();
	// Closing is attempted even after a short write, so the handle is always released.
	const bool closed = SDL_RWclose(file) == 0;
	if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
		util::errormsg("Cannot write %s\n", path.c_str());
		// Any failure removes the temporary file and leaves the target as it was.
		std::remove(temporary.c_str());
		return false;
	}
	return true;
}

} // namespace tav::gfx
