// Model data: node trees, loading and the choice of reader, and the registry of animation clocks.
#include "sprock/model.h"

#include <cfloat>
#include <cstring>

#include "sprock/error.h"
#include "sprock/image.h"
#include "sprock/util.h"

namespace tav::gfx {

// Maps each path passed through read to the animation state of the model that loaded it, and
// update_all walks it. A second model read from the same path overwrites the first one's entry. A
// model's destructor removes every entry still pointing at its state.
std::map<std::string, Model::Instance *> Model::loaded_models;
// When false, read stops at the texture names and creates no Image objects, so the textured draw
// path sees an empty texture list.
bool Model::load_textures = true;

namespace {

// Closes a stream on every path out of the loader.
class Stream_Guard {
public:
	Stream_Guard(SDL_RWops *stream, bool data_file) : stream(stream), data_file(data_file) {}
	~Stream_Guard()
	{
		if (stream == nullptr) {
			return;
		}
		// Streams from util::open_file go back to util::close_file; those from SDL_RWFromFile
		// close through SDL_RWclose.
		if (data_file) {
			util::close_file(stream);
		}
		else {
			SDL_RWclose(stream);
		}
	}
	Stream_Guard(const Stream_Guard &) = delete;
	Stream_Guard &operator=(const Stream_Guard &) = delete;

private:
	SDL_RWops *stream;
	bool data_file;
};

// The whole stream, read in pieces so that a size the stream cannot report still works.
std::vector<unsigned char> read_all(SDL_RWops *stream, const std::string &path)
{
	std::vector<unsigned char> bytes;
	// 32 KiB per call, on the stack.
	unsigned char piece[32768];
	for (;;) {
		size_t got = SDL_RWread(stream, piece, 1, sizeof piece);
		if (got == 0) {
			break;
		}
		// Checked before appending, so the buffer never grows past max_file_size, and a stream of
		// exactly that size is still accepted. The message rounds the limit down to whole
		// megabytes.
		if (bytes.size() + got > Model::max_file_size) {
			throw util::LoadError("Model " + path + " is larger than " +
					      std::to_string(Model::max_file_size / (1024 * 1024)) + " MB");
		}
		bytes.insert(bytes.end(), piece, piece + got);
	}
	return bytes;
}

// Makes the texture images of a tree once the whole file has been read.
void load_node_textures(Model::Node &node)
{
	for (auto &path : node.texture_names) {
		node.textures.push_back(std::make_unique<Image>(path, true, false));
	}
	for (auto &child : node.children) {
		load_node_textures(*child);
	}
}

} // namespace

// ---- nodes ----

Model::Node::Node() : min(FLT_MAX, FLT_MAX, FLT_MAX), max(-FLT_MAX, -FLT_MAX, -FLT_MAX) {}

Model::Node::~Node() = default;

// Depth-first: this node comes before its children, and children are taken in order, so with
// repeated names the first in that order wins.
Model::Node *Model::Node::find(const std::string &wanted)
{
	if (name == wanted) {
		return this;
	}
	for (auto &child : children) {
		if (Node *found = child->find(wanted)) {
			return found;
		}
	}
	return nullptr;
}

// ---- construction and loading ----

Model::Model() : instance(std::make_unique<Instance>()) {}

Model::Model(std::string filename, bool absolute_path) : instance(std::make_unique<Instance>())
{
	read(std::move(filename), absolute_path);
}

// The registry is keyed by path, so every entry is scanned. One model may sit under several paths
// if read was called on it more than once.
Model::~Model()
{
	// The registry must never reach a destroyed model's clock.
	for (auto it = loaded_models.begin(); it != loaded_models.end();) {
		if (it->second == instance.get()) {
			it = loaded_models.erase(it);
		}
		else {
			++it;
		}
	}
}

void Model::read(std::string filename, bool absolute_path)
{
	SDL_RWops *stream;
	if (absolute_path) {
		stream = SDL_RWFromFile(filename.c_str(), "rb");
	}
	else {
		// Relative names resolve under gfx/models/, and this longer name is the one used in
		// messages and as the registry key.
		filename = "gfx/models/" + filename;
		stream = util::open_file(filename);
	}
	if (stream == nullptr) {
		throw util::FileNotFoundError("Model " + filename + " not found!");
	}
	std::vector<unsigned char> bytes;
	{
		// The block closes the stream as soon as the bytes are in memory, including when read_all
		// throws for an oversized file.
		Stream_Guard guard(stream, !absolute_path);
		bytes = read_all(stream, filename);
	}

	try {
		if (bytes.size() < 4) {
			throw util::LoadError("Error reading model header!");
		}
		// The magic is compared as a text: a zero byte ends it.
		char magic[5] = {};
		// Four bytes go into a five-byte buffer that ends in zero. strcmp stops at the first zero
		// byte, so a magic holding one matches neither form.
		std::memcpy(magic, bytes.data(), 4);
		if (std::strcmp(magic, "xof ") == 0) {
			// The text form has a 16-byte header with the format word at bytes 8 to 11, and the
			// text reader starts right after the header.
			if (bytes.size() < 16) {
				throw util::LoadError("Error reading model header!");
			}
			if (std::memcmp(bytes.data() + 8, "txt ", 4) != 0) {
				throw util::LoadError("Binary .X not supported!");
			}
			read_text_model(bytes.data() + 16, bytes.size() - 16);
		}
		else if (std::strcmp(magic, "vqm ") == 0) {
			read_binary_model(bytes.data() + 4, bytes.size() - 4);
		}
		else {
			throw util::LoadError("This model type cannot be loaded by this program");
		}
		// Textures are made only after the whole file has parsed, for the root nodes and all their
		// descendants.
		if (load_textures) {
			for (auto &node : nodes) {
				load_node_textures(*node);
			}
		}
	}
	catch (const util::Error &error) {
		util::errormsg("Cannot load model %s: %s\n", filename.c_str(), error.error_message.c_str());
		// The same exception goes on to the caller once the message is logged.
		throw;
	}

	// Reached only when nothing above threw, so a model that failed to load is never registered.
	loaded_models[filename] = instance.get();
}

// ---- class-wide ----

void Model::static_start()
{
	// Only forgets the entries; no model is touched.
	loaded_models.clear();
}

// ---- node tree ----

std::vector<Model::Node *> Model::get_nodes()
{
	std::vector<Node *> result;
	result.reserve(nodes.size());
	for (auto &node : nodes) {
		result.push_back(node.get());
	}
	return result;
}

Model::Node *Model::find(const std::string &name)
{
	for (auto &node : nodes) {
		if (Node *found = node->find(name)) {
			return found;
		}
	}
	return nullptr;
}

void Model::add_node(std::unique_ptr<Node> node)
{
	nodes.push_back(std::move(node));
}

// ---- texture names ----

bool Model::is_safe_texture_path(const std::string &path)
{
	if (path.empty() || path.size() > max_name_length || path.front() == '/') {
		return false;
	}
	size_t part_start = 0;
	// Runs one step past the end so the last part meets the same check as parts ended by '/'.
	// "a//b.png" has an empty middle part and is rejected, "tex/../b.png" is rejected for "..",
	// and "tex/b.png" passes.
	for (size_t i = 0; i <= path.size(); i++) {
		if (i == path.size() || path[i] == '/') {
			std::string part = path.substr(part_start, i - part_start);
			if (part.empty() || part == "." || part == "..") {
				return false;
			}
			part_start = i + 1;
			continue;
		}
		unsigned char c = path[i];
		// Control characters, DEL and backslash are refused; bytes from 0x80 up pass.
		if (c < 0x20 || c == 0x7f || c == '\\') {
			return false;
		}
	}
	return true;
}

} // namespace tav::gfx
