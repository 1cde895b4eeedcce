// Reading sprites and writing their folders: the descriptions through the JSON node
// writer, the sheets through the TGA writer.
#include "sprite.h"

#include <cctype>
#include <memory>

#include "sprock/json.h"

namespace data_compile {

namespace {

// Animation names become file names and bare JSON words.
bool is_bare_word(const std::string &word)
{
	// Restricted to letters, digits and '_': "walk_s" passes, while "walk-s" and "" do not.
	if (word.empty())
		return false;
	for (char c : word) {
		if (!(std::isalnum((unsigned char)c) || c == '_'))
			return false;
	}
	return true;
}

using Node = tav::util::JSON::Node;

// Keys are passed with their own quotes, and array items are keyed by "[index]", which is the form
// the node writer is given throughout this file.
Node *node(const std::string &key, const std::string &value)
{
	Node *n = new Node;
	n->key = key;
	n->value = value;
	return n;
}

Node *add(Node *parent, Node *child)
{
	parent->children.push_back(child);
	return child;
}

// Frames sit side by side with a clear column between them, so a frame drawn at a
// fractional position never picks up its neighbour's edge.
const int frame_gap = 1;

} // namespace

Sprite_Source read_sprite(Source &source)
{
	Sprite_Source sprite;
	Legend legend;
	// width and height stay 0 until a "size" statement. A later "size" changes them only for the
	// frames drawn after it.
	int width = 0, height = 0;
	// Records the line on which each frame name was defined, whether drawn or mirrored, so that a
	// duplicate can name the first line.
	std::map<std::string, int> frame_lines;
	while (!source.at_end()) {
		Statement s = source.next("a statement");
		if (s[0] == "legend") {
			source.expect_words(s, 1, 1, "legend");
			read_legend(source, legend);
		} else if (s[0] == "size") {
			source.expect_words(s, 3, 3, "size <width> <height>");
			width = source.integer(s, 1, 1, 1024, "the width");
			height = source.integer(s, 2, 1, 1024, "the height");
		} else if (s[0] == "frame") {
			if (s.size() < 2 || !is_bare_word(s[1]))
				source.fail(s.line, "expected \"frame <name>\" (names use letters, digits and _)");
			if (frame_lines.count(s[1]))
				source.fail(s.line, "the frame " + s[1] + " is already drawn on line " + std::to_string(frame_lines[s[1]]));
			// A mirrored frame copies a frame defined earlier, so it needs no "size" statement.
			if (s.size() == 5 && s[2] == "=" && s[3] == "mirror") {
				auto other = sprite.frames.find(s[4]);
				if (other == sprite.frames.end())
					source.fail(s.line, "no frame " + s[4] + " is drawn before this line");
				sprite.frames[s[1]] = mirrored(other->second);
			} else if (s.size() == 2) {
				if (width == 0)
					source.fail(s.line, "give the frame size first (\"size <width> <height>\")");
				sprite.frames[s[1]] = read_picture(source, legend, width, height, "frame " + s[1]);
			} else {
				source.fail(s.line, "expected \"frame <name>\" or \"frame <name> = mirror <frame>\"");
			}
			frame_lines[s[1]] = s.line;
		} else if (s[0] == "anim") {
			// The name is followed by frame and duration pairs, so a valid line has an even word
			// count of at least 4: "anim walk a 100 b 100" has 6 words.
			if (s.size() < 4 || s.size() % 2 != 0 || !is_bare_word(s[1]))
				source.fail(s.line, "expected \"anim <name> <frame> <ms> [<frame> <ms> ...]\"");
			Sprite_Animation a;
			a.name = s[1];
			a.line = s.line;
			for (const Sprite_Animation &other : sprite.animations)
				if (other.name == a.name)
					source.fail(s.line, "the animation " + a.name + " is already given on line " + std::to_string(other.line));
			for (size_t i = 2; i < s.size(); i += 2) {
				if (!sprite.frames.count(s[i]))
					source.fail(s.line, "no frame is named " + s[i]);
				// Durations run from 1 ms to 3600000 ms.
				a.frames.push_back({s[i], source.integer(s, i + 1, 1, 3600000, "the duration of " + s[i])});
			}
			sprite.animations.push_back(a);
		} else {
			source.fail(s.line, "expected \"legend\", \"size\", \"frame\" or \"anim\", not \"" + s[0] + "\"");
		}
	}
	if (sprite.animations.empty())
		source.fail(0, "has no animation");
	return sprite;
}

std::map<std::string, std::string> compile_sprite(const Sprite_Source &sprite, const Palette &palette)
{
	std::map<std::string, std::string> files;
	auto list = std::make_unique<Node>();
	list->key = "[root]";
	list->value = "[array]";
	// Each animation yields a sheet and a description. The list in sprite.json keeps the source
	// order, so its first entry is the first animation given.
	for (const Sprite_Animation &a : sprite.animations) {
		add(list.get(), node("[" + std::to_string(list->children.size()) + "]", a.name));

		// The sheet: each frame once, in order of first use, side by side.
		std::vector<std::string> order;
		std::map<std::string, int> x_of;
		int sheet_w = 0, sheet_h = 0;
		// Each frame is placed once, in order of first use, with frame_gap columns between frames.
		// For uses a (8 wide), b (6 wide), a, the x positions are a=0 and b=9, and the sheet is 15
		// wide. The sheet is as tall as the tallest frame.
		for (const Sprite_Frame_Use &use : a.frames) {
			if (x_of.count(use.frame))
				continue;
			// at() finds the frame, because read_sprite accepts only animations whose frames all
			// exist.
			const Picture &p = sprite.frames.at(use.frame);
			if (!order.empty())
				sheet_w += frame_gap;
			x_of[use.frame] = sheet_w;
			sheet_w += p.width;
			sheet_h = std::max(sheet_h, p.height);
			order.push_back(use.frame);
		}
		Picture sheet(sheet_w, sheet_h);
		for (const std::string &name : order)
			paste(sheet, sprite.frames.at(name), x_of[name], 0);
		files[a.name + ".tga"] = encode_tga(sheet, palette);

		auto description = std::make_unique<Node>();
		description->key = "[root]";
		description->value = "[hash]";
		Node *frames = add(description.get(), node("\"frames\"", "[array]"));
		// The description has one entry per use, repeats included, so a frame used twice appears
		// twice with the same x.
		for (const Sprite_Frame_Use &use : a.frames) {
			const Picture &p = sprite.frames.at(use.frame);
			Node *entry = add(frames, node("[" + std::to_string(frames->children.size()) + "]", "[hash]"));
			Node *rect = add(entry, node("\"frame\"", "[hash]"));
			add(rect, node("\"x\"", std::to_string(x_of[use.frame])));
			add(rect, node("\"y\"", "0"));
			add(rect, node("\"w\"", std::to_string(p.width)));
			add(rect, node("\"h\"", std::to_string(p.height)));
			add(entry, node("\"duration\"", std::to_string(use.duration)));
		}
		files[a.name + ".json"] = description->to_string(0) + "\n";
	}
	files["sprite.json"] = list->to_string(0) + "\n";
	return files;
}

} // namespace data_compile
