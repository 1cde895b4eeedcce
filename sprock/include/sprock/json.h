// A lenient reader of JSON-like text into a node tree that keeps texts as written,
// and the writer of nodes back to text (save files, sprite descriptions).
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace tav::util {

class JSON {
public:
	// One member or element. Keys keep their double quotes ("\"name\""), array
	// elements are "[0]", "[1]"..., the root is "[root]". Containers have the
	// value "[hash]" or "[array]"; scalars keep their text (strings with quotes).
	class Node {
	public:
		Node() = default;
		~Node();
		Node(const Node &) = delete;
		Node &operator=(const Node &) = delete;

		// The first direct child whose key equals key byte for byte, quotes included.
		Node *find(std::string key);
		// The node as text, indented by depth tabs; no line feed at the end.
		std::string to_string(int depth = 0);
		void write(std::string &out, int depth) const;

		std::string key;
		std::string value;
		std::vector<Node *> children; // owned
	};

	// Deeper documents are refused rather than risk the stack.
	static constexpr int max_depth = 512;

	// Reads one document from the stream; throws LoadError on bad syntax.
	explicit JSON(SDL_RWops *stream);
	// Reads a data file, or a real path when real_file is true.
	JSON(std::string name, bool real_file = false);
	~JSON();
	JSON(const JSON &) = delete;
	JSON &operator=(const JSON &) = delete;

	Node *get_root() { return root; }

private:
	struct Source;

	int read_char();
	void unget(int c);
	void skip_whitespace();
	std::string read_token(bool string_mode);
	std::string read_string();
	std::string read_value();
	void parse_node(Node *node, int depth);
	void read_hash(Node *node, int depth);
	void read_array(Node *node, int depth);
	void read(Source &source);
	void destroy(Node *node);

	Node *root = nullptr;
	int ungot_char = -1;
	int line = 1;
	Source *source = nullptr;
};

// The text without one leading and then one trailing double quote.
std::string trim_quotes(std::string text);

} // namespace tav::util
