// The JSON-like reader and node writer.
#include "sprock/json.h"

#include <cctype>
#include <memory>

#include "sprock/error.h"
#include "sprock/util.h"

namespace tav::util {

// The characters being parsed: a block in memory, refilled from a stream when there is one.
struct JSON::Source {
	// data always points at the bytes still to hand out, either the caller's block or buffer after
	// a refill. length counts the valid bytes there, and position is the index of the next one.
	const unsigned char *data = nullptr;
	size_t length = 0;
	size_t position = 0;
	// When stream is null the first block is all there is, so refill fails once position reaches
	// length.
	SDL_RWops *stream = nullptr;
	std::vector<unsigned char> buffer;

	Source(const unsigned char *data, size_t length) : data(data), length(length) {}
	explicit Source(SDL_RWops *stream) : stream(stream) {}
	Source(const Source &) = delete;
	Source &operator=(const Source &) = delete;

	// Hands back what was buffered but not parsed, so the stream stands right after the document.
	~Source()
	{
		// For example, after a refill reads 65536 bytes and parsing stops at position 100, the
		// stream seeks back by 65436.
		if (stream != nullptr && position < length)
			SDL_RWseek(stream, -static_cast<Sint64>(length - position), RW_SEEK_CUR);
	}

	// Returns a byte as 0..255, because data is unsigned char, or -1 at the end. A 0xFF byte
	// therefore never looks like the end.
	int next()
	{
		if (position == length && !refill())
			return -1;
		return data[position++];
	}

	bool refill()
	{
		if (stream == nullptr)
			return false;
		// Each refill reads at most one 64 KiB chunk into buffer and replaces the whole window.
		buffer.resize(65536);
		size_t got = SDL_RWread(stream, buffer.data(), 1, buffer.size());
		// A read of zero bytes, at end of stream or on error, leaves data, length and position
		// untouched, so next keeps reporting the end.
		if (got == 0)
			return false;
		data = buffer.data();
		length = got;
		position = 0;
		return true;
	}
};

// Each node owns its children, so deleting the root frees the whole tree. Children must come from
// new and belong to one parent only.
JSON::Node::~Node()
{
	for (Node *child : children)
		delete child;
}

// Linear search that returns the first match when keys repeat, or nullptr when none match. Array
// children are keyed "[0]", "[1]" and so on, so find("[2]") gives the third element.
JSON::Node *JSON::Node::find(std::string key)
{
	for (Node *child : children) {
		if (child->key == key)
			return child;
	}
	return nullptr;
}

std::string JSON::Node::to_string(int depth)
{
	std::string out;
	write(out, depth);
	return out;
}

// Keys starting with '[' (array indexes and the root) are not written. Keys and string values keep
// the quotes read_string gave them. For example, a hash holding "a": 1 and "b": 2 at depth 0
// becomes "{\n\t\"a\": 1,\n\t\"b\": 2\n}", with no newline after the brace.
void JSON::Node::write(std::string &out, int depth) const
{
	out.append(static_cast<size_t>(depth), '\t');
	if (!key.empty() && key[0] != '[') {
		out += key;
		out += ": ";
	}
	// The container kind comes from the marker value that parse_node stored, not from the
	// children.
	bool hash = value == "[hash]";
	if (!hash && value != "[array]") {
		out += value;
		return;
	}
	out += hash ? "{\n" : "[\n";
	for (size_t i = 0; i < children.size(); i++) {
		children[i]->write(out, depth + 1);
		// The comma goes between children, never after the last one.
		if (i + 1 < children.size())
			out += ',';
		out += '\n';
	}
	out.append(static_cast<size_t>(depth), '\t');
	out += hash ? '}' : ']';
}

JSON::JSON(SDL_RWops *stream)
{
	// The Source lives only for this read, and its destructor seeks the stream back to just after
	// the document's closing bracket.
	Source source(stream);
	read(source);
}

JSON::JSON(std::string name, bool real_file)
{
	int size = 0;
	std::unique_ptr<unsigned char[]> text(real_file ? slurp_file_from_filesystem(name, &size)
	                                                : slurp_file(name, &size));
	// A size below 1 gives an empty source, so read throws "Premature end of file".
	Source source(text.get(), size > 0 ? static_cast<size_t>(size) : 0);
	read(source);
}

JSON::~JSON()
{
	destroy(root);
}

void JSON::destroy(Node *node)
{
	delete node;
}

int JSON::read_char()
{
	// Only one character can be pushed back, with -1 meaning none. The line counter is not raised
	// again when a pushed-back newline is re-read, because only characters from source->next are
	// counted.
	if (ungot_char >= 0) {
		int c = ungot_char;
		ungot_char = -1;
		return c;
	}
	int c = source->next();
	if (c == '\n')
		line++;
	return c;
}

void JSON::unget(int c)
{
	ungot_char = c;
}

void JSON::skip_whitespace()
{
	int c;
	do {
		c = read_char();
	} while (c >= 0 && std::isspace(c));
	// The first non-space character is pushed back so the caller reads it next. At the end of
	// input nothing is pushed back.
	if (c >= 0)
		unget(c);
}

// In string mode the opening quote has already been read: characters run to the next quote and
// come back with both quotes added again. In value mode whitespace is dropped, so "12 34," yields
// "1234". End of input throws in both modes.
std::string JSON::read_token(bool string_mode)
{
	std::string token;
	for (;;) {
		int c = read_char();
		if (c < 0)
			throw LoadError("Premature end of file reading token");
		if (string_mode) {
			// No escapes: a backslash is an ordinary character.
			if (c == '"')
				return "\"" + token + "\"";
			token.push_back(static_cast<char>(c));
			continue;
		}
		if (c == ',' || c == '}' || c == ']') {
			// The delimiter is pushed back so read_hash or read_array sees it and decides what
			// follows.
			unget(c);
			return token;
		}
		if (!std::isspace(c))
			token.push_back(static_cast<char>(c));
	}
}

std::string JSON::read_string()
{
	return read_token(true);
}

std::string JSON::read_value()
{
	return read_token(false);
}

// The depth passed in is the parent's. Containers are read one level deeper, while scalars do not
// count toward max_depth.
void JSON::parse_node(Node *node, int depth)
{
	skip_whitespace();
	int c = read_char();
	if (c < 0)
		throw LoadError("Premature end of file");
	if (c == '{') {
		node->value = "[hash]";
		read_hash(node, depth + 1);
	} else if (c == '[') {
		node->value = "[array]";
		read_array(node, depth + 1);
	} else if (c == '"') {
		node->value = read_string();
	} else {
		unget(c);
		node->value = read_value();
	}
}

void JSON::read_hash(Node *node, int depth)
{
	if (depth > max_depth)
		throw LoadError(string_printf("Nesting too deep on line %d", line));
	// Commas are skipped wherever they occur, so "{,,}" is accepted and members need no comma
	// between them. Keys must be quoted.
	for (;;) {
		skip_whitespace();
		int c = read_char();
		if (c < 0)
			throw LoadError("Premature end of file");
		if (c == '}')
			return;
		if (c == ',')
			continue;
		if (c != '"')
			throw LoadError(string_printf("Parse error on line %d, expected } or \"", line));
		// The parent owns the child from the start, so a failure frees it with the tree.
		Node *child = new Node;
		node->children.push_back(child);
		child->key = read_string();
		skip_whitespace();
		if (read_char() != ':')
			throw LoadError(string_printf(": expected on line %d", line));
		// Depth is passed on unchanged because parse_node adds one for a nested container. The
		// root hash reads at depth 1, and a hash inside it at 2.
		parse_node(child, depth);
	}
}

void JSON::read_array(Node *node, int depth)
{
	if (depth > max_depth)
		throw LoadError(string_printf("Nesting too deep on line %d", line));
	// index counts elements, not commas, so "[1,,2]" gives children "[0]" and "[1]".
	int index = 0;
	for (;;) {
		skip_whitespace();
		int c = read_char();
		if (c < 0)
			throw LoadError("Premature end of file reading array");
		if (c == ']')
			return;
		if (c == ',')
			continue;
		// A "}" can neither start an element nor end the array: reading on would
		// make empty elements for ever.
		if (c == '}')
			throw LoadError(string_printf("Unexpected symbol on line %d", line));
		// The character is pushed back so parse_node sees the first character of the element
		// again.
		unget(c);
		Node *child = new Node;
		node->children.push_back(child);
		child->key = "[" + std::to_string(index++) + "]";
		parse_node(child, depth);
	}
}

// The top level must be a hash or an array. source points at a local Source, so it is reset on
// both the normal and the error path. On an error the partial tree is freed: every node was
// attached to its parent as soon as it was made.
void JSON::read(Source &text)
{
	source = &text;
	try {
		skip_whitespace();
		int c = read_char();
		if (c < 0)
			throw LoadError("Premature end of file");
		if (c != '{' && c != '[')
			throw LoadError(string_printf("Unexpected symbol on line %d", line));
		root = new Node;
		root->key = "[root]";
		if (c == '{') {
			root->value = "[hash]";
			read_hash(root, 1);
		} else {
			root->value = "[array]";
			read_array(root, 1);
		}
	} catch (...) {
		destroy(root);
		root = nullptr;
		source = nullptr;
		throw;
	}
	source = nullptr;
}

// Removes at most one leading and one trailing quote, so "\"abc\"" becomes "abc" and a lone "\""
// becomes empty.
std::string trim_quotes(std::string text)
{
	if (!text.empty() && text.front() == '"')
		text.erase(0, 1);
	if (!text.empty() && text.back() == '"')
		text.pop_back();
	return text;
}

} // namespace tav::util
