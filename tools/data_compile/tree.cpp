// The asset tree: which compiler each source goes to and where its output lands.
#include "tree.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "text.h"

namespace fs = std::filesystem;

namespace data_compile {

namespace {

const std::string palette_source = "gfx/palettes/palette.gpl";
const std::string english_source = "text/English.utf8";

bool starts_with(const std::string &s, const std::string &prefix)
{
	return s.compare(0, prefix.size(), prefix) == 0;
}

bool ends_with(const std::string &s, const std::string &suffix)
{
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
		if (!leaf.empty() && leaf[0] == '.') {
			if (it->is_directory())
				it.disable_recursion_pending();
			continue;
		}
		if (it->is_regular_file())
			names.push_back(it->path().lexically_relative(assets).generic_string());
	}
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
		for (const std::string &name : names) {
			if (name == palette_source || name == english_source)
				continue;
			attempt(name, [&] { compile(name); });
		}
		if (have_english) {
			try {
				check_languages(english, languages);
			} catch (const Source_Error &e) {
				result.errors.push_back(e);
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
		auto [it, added] = result.outputs.emplace(name, bytes);
		if (!added)
			throw Source_Error(full(source), 0, "makes " + name + ", which another source makes too");
		producer[name] = source;
	}

	void compile_palette(const std::string &name)
	{
		std::string bytes = read_file(full(name));
		check_palette(full(name), bytes);
		emit(name, name, bytes);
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
			if (!ends_with(name, "/English.utf8") || std::count(name.begin(), name.end(), '/') != 3)
				throw Source_Error(path, 0, "dialogue files are text/dialogue/<name>/English.utf8");
			if (!have_english)
				throw Source_Error(path, 0, "cannot be checked without " + english_source);
			std::string bytes = read_file(path);
			check_dialogue(path, bytes, english);
			emit(name, name, bytes);
			return;
		}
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
			emit(name, name, bytes);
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
		throw Source_Error(path, 0, "is no kind of source this build knows");
	}

	std::string assets;
	Tree_Result result;
	std::map<std::string, std::string> producer;
	Translation_File english;
	bool have_english = false;
	std::vector<Translation_File> languages;
};

void write_bytes(const fs::path &path, const std::string &bytes)
{
	fs::create_directories(path.parent_path());
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), (std::streamsize)bytes.size());
	out.close();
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
	fs::remove_all(temporary);
	fs::remove_all(old);
	for (const auto &[name, bytes] : outputs)
		write_bytes(temporary / name, bytes);
	fs::create_directories(temporary);
	if (fs::exists(target))
		fs::rename(target, old);
	fs::rename(temporary, target);
	fs::remove_all(old);
}

} // namespace data_compile
