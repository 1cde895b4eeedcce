// The asset tree: which compiler each source goes to and where its output lands.
#include "tree.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "area_check.h"
#include "arrivals_apart.h"
#include "font.h"
#include "ground_check.h"
#include "ground_edges.h"
#include "image.h"
#include "map.h"
#include "model.h"
#include "pixels.h"
#include "sample.h"
#include "sprite.h"
#include "text.h"
#include "tiles.h"
#include "world/script_places.h"

namespace fs = std::filesystem;

namespace data_compile {

namespace {

// Paths relative to the asset folder. run() compiles these before the rest, and compile() never
// sees them.
const std::string palette_source = "gfx/palettes/palette.gpl";
const std::string english_source = "text/English.utf8";

// A pitch-offset envelope is "@P", one separator character, then its number: "@P1" is envelope 0
// (the 1 is the separator), so two of them silently share one envelope. Always a slip here.
void check_pitch_offset_names(const std::string &path, const std::string &bytes)
{
	// Lines are counted from 1 by the newlines passed, so the error names the line of the first
	// bad envelope name. A letter after "@P", as in "@PX1", passes.
	int line = 1;
	for (size_t i = 0; i < bytes.size(); i++) {
		if (bytes[i] == '\n') {
			line++;
		} else if (bytes.compare(i, 2, "@P") == 0 && i + 2 < bytes.size() &&
		           std::isdigit(static_cast<unsigned char>(bytes[i + 2]))) {
			throw Source_Error(path, line,
			    "\"@P" + std::string(1, bytes[i + 2]) +
			        "\" reads the digit as a separator and names envelope 0: write the number after a letter, as in "
			        "\"@PX" + std::string(1, bytes[i + 2]) + "\"");
		}
	}
}
// The sheet every map draws from.
const std::string map_sheet_source = "gfx/images/tiles/tiles0.tiles";

bool starts_with(const std::string &s, const std::string &prefix)
{
	// With s shorter than prefix, compare sees fewer characters and returns non-zero, so no
	// separate size check is needed.
	return s.compare(0, prefix.size(), prefix) == 0;
}

bool ends_with(const std::string &s, const std::string &suffix)
{
	// The size check must come first: s.size() - suffix.size() would wrap around for a shorter s.
	return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Every file under the folder, "/"-separated and relative to it, in byte order. Names
// beginning with '.' (editor and version-control files) are left out.
std::vector<std::string> list_sources(const std::string &assets)
{
	std::vector<std::string> names;
	if (!fs::is_directory(assets))
		throw Source_Error(assets, 0, "is not a folder");
	for (auto it = fs::recursive_directory_iterator(assets); it != fs::recursive_directory_iterator(); ++it) {
		std::string leaf = it->path().filename().string();
		// disable_recursion_pending stops the iterator from entering a dot-folder, so nothing
		// inside one is listed.
		if (!leaf.empty() && leaf[0] == '.') {
			if (it->is_directory())
				it.disable_recursion_pending();
			continue;
		}
		if (it->is_regular_file())
			names.push_back(it->path().lexically_relative(assets).generic_string());
	}
	// Sorting fixes the compile order, and so the order of errors, whatever order the file system
	// walks in.
	std::sort(names.begin(), names.end());
	return names;
}

class Tree {
public:
	explicit Tree(const std::string &assets) : assets(assets) {}

	Tree_Result run()
	{
		std::vector<std::string> names = list_sources(assets);
		// The palette and the English texts come first: other sources are checked against them.
		attempt(palette_source, [&] { compile_palette(palette_source); });
		attempt(english_source, [&] { compile_english(); });
		// Without a good palette the map sheet is not attempted, and every map then fails for want
		// of the sheet.
		bool has_sheet = std::find(names.begin(), names.end(), map_sheet_source) != names.end();
		if (has_sheet && have_palette)
			attempt(map_sheet_source, [&] { compile_tiles(map_sheet_source); });
		for (const std::string &name : names) {
			// The three are skipped here so that none is compiled twice. Otherwise emit would
			// refuse the second copy of its output.
			if (name == palette_source || name == english_source || name == map_sheet_source)
				continue;
			attempt(name, [&] { compile(name); });
		}
		// Marks and their exits (the engine demo's places) lead into other maps: linked once every
		// map is read. An area's places are in its table alone.
		std::map<std::string, Map_Source> by_name;
		// by_name holds every map before any linking starts, so a mark may lead into a map that
		// comes later in byte order.
		for (const auto &[stem, built] : maps)
			by_name[stem] = built.second;
		// (Lambdas capture no structured bindings: clang 14 refuses them.)
		for (const auto &entry : maps) {
			const std::string &stem = entry.first, &name = entry.second.first;
			const Map_Source &map = entry.second.second;
			attempt(name, [&] { link_marks(stem, name, map, by_name); });
		}
		// The areas' tables are checked against the compiled maps they name.
		for (const auto &table : table_sources) {
			const std::string &area = table.first, &source = table.second;
			attempt(source, [&] { check_area_table(full(source), area, tables, compiled_maps, animated_tiles(),
			                                       asked_places(area), world_arrivals_apart()); });
		}
		// The language and font checks need English. If it failed, they are skipped and its own
		// error stands.
		if (have_english) {
			attempt(english_source, [&] { check_languages(english, languages); });
			for (const auto &entry : fonts) {
				const auto &path = entry.first;
				const auto &font = entry.second;
				attempt(path, [&] { check_coverage(path, font); });
			}
		}
		return std::move(result);
	}

private:
	std::string full(const std::string &name) const { return (fs::path(assets) / name).string(); }

	void attempt(const std::string &name, const std::function<void()> &step)
	{
		try {
			step();
		} catch (const Source_Error &e) {
			result.errors.push_back(e);
		} catch (const std::exception &e) {
			result.errors.emplace_back(full(name), 0, e.what());
		}
	}

	void emit(const std::string &source, const std::string &name, const std::string &bytes)
	{
		// emplace keeps the first bytes for a name, so the second source to make that name is the
		// one reported.
		auto [it, added] = result.outputs.emplace(name, bytes);
		if (!added)
			throw Source_Error(full(source), 0, "makes " + name + ", which another source makes too");
		producer[name] = source;
	}

	void link_marks(const std::string &stem, const std::string &name, const Map_Source &map,
	                const std::map<std::string, Map_Source> &by_name)
	{
		// A map with neither marks nor exits emits no .marks file.
		if (map.marks.empty() && map.exits.empty())
			return;
		auto table = table_sources.find(stem);
		// The error points at the first mark, or at the first exit when there are no marks.
		const int first_line = map.marks.empty() ? map.exits.front().line : map.marks.front().line;
		if (table != table_sources.end())
			throw Source_Error(full(name), first_line,
			                   "the places of the area " + stem + " belong in " + table->second +
			                       ", which its script reads: a map of an area has no marks or exits");
		emit(name, replace_extension(name, ".marks"), link_map(full(name), map, by_name));
	}

	// The names the area's script asks its table for.
	static std::vector<std::string> asked_places(const std::string &area)
	{
		// An area its script never asks about gets an empty list.
		auto found = world::script_places().find(area);
		return found == world::script_places().end() ? std::vector<std::string>{} : found->second;
	}

	// The sheet's animated tiles, which the areas' maps may draw.
	std::vector<Animated_Tile> animated_tiles() const
	{
		std::vector<Animated_Tile> out;
		for (const Tile_Animation &a : map_sheet.animations) {
			const Tile_Place &place = map_sheet.tiles.at(a.tile);
			out.push_back({a.tile, {place.column, place.row}});
		}
		return out;
	}

	void compile_palette(const std::string &name)
	{
		std::string bytes = read_file(full(name));
		// The palette is checked strictly, then read. have_palette is set only after both succeed,
		// so a bad palette makes every drawn source fail in need_palette.
		check_palette(full(name), bytes);
		palette = read_palette(full(name), bytes);
		have_palette = true;
		emit(name, name, bytes);
	}

	void need_palette(const std::string &path) const
	{
		if (!have_palette)
			throw Source_Error(path, 0, "cannot be drawn without a good " + palette_source);
	}

	void compile_tiles(const std::string &name)
	{
		std::string path = full(name);
		need_palette(path);
		Source source(path);
		Tile_Sheet sheet = read_tile_sheet(source);
		emit(name, replace_extension(name, ".tga"), encode_tga(sheet.picture, palette));
		if (!sheet.animations.empty())
			emit(name, replace_extension(name, ".anim"), animations_file(sheet));
		// Only the map sheet is kept for the maps; other .tiles files just produce their images.
		if (name == map_sheet_source) {
			map_sheet = sheet;
			have_map_sheet = true;
		}
	}

	// Every character the texts use, and all of printable ASCII, must have a glyph.
	void check_coverage(const std::string &path, const Font_Source &font)
	{
		std::set<unsigned> have;
		for (const Glyph &g : font.glyphs)
			have.insert(g.code);
		// Printable ASCII runs from 32 (space) to 126 ('~').
		for (unsigned c = 32; c < 127; c++)
			if (!have.count(c))
				throw Source_Error(path, 0, "has no glyph for \"" + utf8_of(c) + "\"");
		std::vector<const Translation_File *> files{&english};
		for (const Translation_File &t : languages)
			files.push_back(&t);
		for (const Translation_File *t : files) {
			for (const auto &[id, text] : t->texts) {
				std::string plain;
				for (size_t i = 0; i < text.size(); i++) {
					// '|' starts a colour code of '|' and two hex digits, so all three are dropped
					// before the characters are checked. "|FFHi" checks only "H" and "i".
					if (text[i] == '|') {
						i += 2;
						continue;
					}
					plain += text[i];
				}
				for (unsigned c : code_points(plain))
					if (!have.count(c))
						throw Source_Error(path, 0, "has no glyph for \"" + utf8_of(c) + "\" (U+" + hex(c) + "), which " +
						                                t->path + ":" + std::to_string(t->lines.at(id)) + " uses");
			}
		}
	}

	void compile_english()
	{
		std::string bytes = read_file(full(english_source));
		english = check_translation(full(english_source), bytes);
		have_english = true;
		emit(english_source, english_source, bytes);
	}

	void compile(const std::string &name)
	{
		std::string path = full(name);
		if (name == "README.md")
			return; // the authoring guide
		if (starts_with(name, "text/dialogue/")) {
			// Exactly three slashes are allowed: "text/dialogue/elder/English.utf8" passes, while
			// "text/dialogue/English.utf8" and deeper paths fail.
			if (!ends_with(name, "/English.utf8") || std::count(name.begin(), name.end(), '/') != 3)
				throw Source_Error(path, 0, "dialogue files are text/dialogue/<name>/English.utf8");
			if (!have_english)
				throw Source_Error(path, 0, "cannot be checked without " + english_source);
			std::string bytes = read_file(path);
			check_dialogue(path, bytes, english);
			emit(name, name, bytes);
			return;
		}
		// One slash means files straight inside text/, such as "text/French.utf8". English.utf8
		// never reaches here.
		if (starts_with(name, "text/") && ends_with(name, ".utf8") && std::count(name.begin(), name.end(), '/') == 1) {
			std::string bytes = read_file(path);
			languages.push_back(check_translation(path, bytes));
			emit(name, name, bytes);
			return;
		}
		if (starts_with(name, "audio/mml/") && ends_with(name, ".mml")) {
			std::string bytes = read_file(path);
			if (!is_utf8(bytes))
				throw Source_Error(path, 0, "is not UTF-8 text");
			check_pitch_offset_names(path, bytes);
			emit(name, name, bytes);
			return;
		}
		// Depth 2 means the file sits directly in the folder: "audio/samples/x.sample" passes,
		// "audio/samples/a/x.sample" does not.
		if (starts_with(name, "audio/samples/") && ends_with(name, ".sample") && depth(name) == 2) {
			Source source(path);
			emit(name, replace_extension(name, ".ogg"), compile_sample(read_sample(source)));
			return;
		}
		if (starts_with(name, "gfx/models/") && ends_with(name, ".model") && depth(name) == 2) {
			Source source(path);
			emit(name, replace_extension(name, ".vqm"), compile_model(read_model(source)));
			return;
		}
		if (starts_with(name, "gfx/shaders/glsl/") && ends_with(name, ".txt")) {
			std::string bytes = read_file(path);
			Source text(path, bytes);
			(void)text;
			if (bytes.find("#version") != std::string::npos)
				throw Source_Error(path, 0, "the game puts \"#version 120\" in front: leave it out");
			emit(name, name, bytes);
			return;
		}
		if (starts_with(name, "gfx/images/") && ends_with(name, ".pix")) {
			need_palette(path);
			Source source(path);
			emit(name, replace_extension(name, ".tga"), encode_tga(read_image(source), palette));
			return;
		}
		// Any further tile sheet. The map sheet was already compiled in run() and never comes
		// here.
		if (starts_with(name, "gfx/images/tiles/") && ends_with(name, ".tiles")) {
			compile_tiles(name);
			return;
		}
		if (starts_with(name, "gfx/sprites/") && ends_with(name, ".sprite") && depth(name) == 2) {
			need_palette(path);
			Source source(path);
			// The outputs go into a folder named after the source without its extension:
			// "gfx/sprites/wren.sprite" writes under "gfx/sprites/wren/".
			std::string folder = replace_extension(name, "");
			for (const auto &[file, bytes] : compile_sprite(read_sprite(source), palette))
				emit(name, folder + "/" + file, bytes);
			return;
		}
		if (starts_with(name, "gfx/fonts/") && ends_with(name, ".font") && depth(name) == 2) {
			Source source(path);
			Font_Source font = read_font(source);
			std::string base = fs::path(name).stem().string();
			for (bool high_res : {false, true}) {
				// Each font is compiled twice: into "gfx/fonts/<stem>/" and, in high resolution,
				// into "gfx/fonts/h<stem>/".
				std::string folder = "gfx/fonts/" + std::string(high_res ? "h" : "") + base + "/";
				for (const auto &[file, bytes] : compile_font(font, high_res))
					emit(name, folder + file, bytes);
			}
			// Kept for check_coverage, which runs only once every text has been read.
			fonts.emplace_back(path, font);
			return;
		}
		if (starts_with(name, "misc/maps/") && ends_with(name, ".tilemap") && depth(name) == 2) {
			if (!have_map_sheet)
				throw Source_Error(path, 0, "cannot be built without a good " + map_sheet_source);
			Source source(path);
			// All three checks run on the source and the compiled bytes, and the map is emitted
			// only after they pass.
			Map_Source map = read_map(source, map_sheet);
			std::string bytes = compile_map(map, map_sheet);
			check_marks(source, map, bytes);
			check_grounds(source, map, map_sheet);
			check_ground_edges(source, map, map_sheet);
			emit(name, replace_extension(name, ".map"), bytes);
			// Recorded by stem for link_marks and for checking the area tables.
			maps[fs::path(name).stem().string()] = {name, map};
			compiled_maps[fs::path(name).stem().string()] = bytes;
			return;
		}
		if (starts_with(name, "world/") && ends_with(name, ".area") && depth(name) == 1) {
			std::string bytes = read_file(path);
			std::string area = fs::path(name).stem().string();
			try {
				// Table errors are rethrown as Source_Error so they carry this file and line.
				tables[area] = world::parse_area_table(bytes);
			} catch (const world::Area_Table_Error &e) {
				throw Source_Error(path, e.line, e.what());
			}
			table_sources[area] = name;
			// The table itself goes into the data folder under misc/world/.
			emit(name, "misc/world/" + area + ".area", bytes);
			return;
		}
		// A file that matches no rule is reported, so stray files in the asset tree do not pass
		// unnoticed.
		throw Source_Error(path, 0, "is no kind of source this build knows");
	}

	static std::string replace_extension(const std::string &name, const std::string &extension)
	{
		// An empty extension removes the extension altogether.
		return fs::path(name).replace_extension(extension).generic_string();
	}
	static int depth(const std::string &name) { return (int)std::count(name.begin(), name.end(), '/'); }
	static std::string hex(unsigned c)
	{
		char buffer[16];
		// Gives at least four upper-case hex digits: 233 becomes "00E9".
		std::snprintf(buffer, sizeof buffer, "%04X", c);
		return buffer;
	}

	std::string assets;
	Tree_Result result;
	Palette palette{};
	bool have_palette = false;
	Tile_Sheet map_sheet;
	bool have_map_sheet = false;
	std::vector<std::pair<std::string, Font_Source>> fonts;
	// Maps that built, by name (the file's stem): the source's data name and the map.
	std::map<std::string, std::pair<std::string, Map_Source>> maps;
	// The compiled tile-map files by map name, and the areas' tables with their sources.
	Compiled_Maps compiled_maps;
	Area_Tables tables;
	std::map<std::string, std::string> table_sources;
	std::map<std::string, std::string> producer;
	Translation_File english;
	bool have_english = false;
	std::vector<Translation_File> languages;
};

void write_bytes(const fs::path &path, const std::string &bytes)
{
	// Makes any missing parent folders first, since output names may be nested.
	fs::create_directories(path.parent_path());
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), (std::streamsize)bytes.size());
	out.close();
	// Testing the stream after close catches a failure in the write or in the final flush.
	if (!out)
		throw Source_Error(path.string(), 0, "cannot be written");
}

} // namespace

Tree_Result compile_tree(const std::string &assets)
{
	return Tree(assets).run();
}

void write_tree(const std::string &out, const Outputs &outputs)
{
	fs::path target(out);
	fs::path temporary = target;
	temporary += ".tmp";
	fs::path old = target;
	old += ".old";
	// Leftovers from an interrupted earlier run are removed before writing.
	fs::remove_all(temporary);
	fs::remove_all(old);
	for (const auto &[name, bytes] : outputs)
		write_bytes(temporary / name, bytes);
	// Created even with no outputs, so an empty build still gives an empty folder at target.
	fs::create_directories(temporary);
	// The old folder is moved aside, the new one renamed in, and only then is the old one deleted.
	if (fs::exists(target))
		fs::rename(target, old);
	fs::rename(temporary, target);
	fs::remove_all(old);
}

} // namespace data_compile
