// Tests of the JSON-like reader, the node tree and the writer.
#include "sprock/json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "skip.h"
#include "sprock/error.h"
#include "sprock/sprock.h"
#include "temp_dir.h"
#include "build_paths.h"

using tav::util::JSON;
using tav::util::LoadError;

namespace {

// Parses text through a memory stream.
std::unique_ptr<JSON> parse(const std::string &text)
{
	SDL_RWops *stream = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
	// For an empty text the JSON is built on a null stream, and that is expected to throw
	// "Premature end of file".
	if (stream == nullptr) // an empty text
		return std::make_unique<JSON>(static_cast<SDL_RWops *>(nullptr));
	std::unique_ptr<JSON> json;
	// The stream is closed on both the throwing path and the normal path.
	try {
		json = std::make_unique<JSON>(stream);
	} catch (...) {
		SDL_RWclose(stream);
		throw;
	}
	SDL_RWclose(stream);
	return json;
}

// The LoadError text parsing gives, or "" when it parses.
std::string parse_error(const std::string &text)
{
	try {
		parse(text);
	} catch (const LoadError &e) {
		return e.error_message;
	}
	return "";
}

const std::string sample = "{\"a\": 1, \"b\": \"x y\", \"c\": [true, 2.50]}";

} // namespace

TEST(JSON, ReadsKeysAndValuesAsWritten)
{
	auto json = parse(sample);
	JSON::Node *root = json->get_root();
	// Keys and string values keep their quotes, and numbers keep their written text. Containers
	// are marked by a bracketed value, and array members are keyed by index.
	EXPECT_EQ(root->key, "[root]");
	EXPECT_EQ(root->value, "[hash]");
	ASSERT_EQ(root->children.size(), 3u);
	EXPECT_EQ(root->children[0]->key, "\"a\"");
	EXPECT_EQ(root->children[0]->value, "1");
	EXPECT_EQ(root->children[1]->key, "\"b\"");
	EXPECT_EQ(root->children[1]->value, "\"x y\"");
	JSON::Node *c = root->children[2];
	EXPECT_EQ(c->key, "\"c\"");
	EXPECT_EQ(c->value, "[array]");
	ASSERT_EQ(c->children.size(), 2u);
	EXPECT_EQ(c->children[0]->key, "[0]");
	EXPECT_EQ(c->children[0]->value, "true");
	EXPECT_EQ(c->children[1]->key, "[1]");
	EXPECT_EQ(c->children[1]->value, "2.50");

	EXPECT_EQ(root->find("\"b\""), root->children[1]);
	// find compares the stored key as it is, quotes included.
	EXPECT_EQ(root->find("b"), nullptr);
}

TEST(JSON, WritesTheTreeBackExactly)
{
	auto json = parse(sample);
	// Each level of nesting adds one tab. The argument to to_string sets the starting level, so
	// level 2 puts two tabs before a member.
	EXPECT_EQ(json->get_root()->to_string(0), "{\n"
	                                          "\t\"a\": 1,\n"
	                                          "\t\"b\": \"x y\",\n"
	                                          "\t\"c\": [\n"
	                                          "\t\ttrue,\n"
	                                          "\t\t2.50\n"
	                                          "\t]\n"
	                                          "}");
	EXPECT_EQ(json->get_root()->children[1]->to_string(2), "\t\t\"b\": \"x y\"");
}

TEST(JSON, EmptyContainersAndLongKeys)
{
	auto json = parse("[{}, {\"e\": {}}, []]");
	JSON::Node *root = json->get_root();
	EXPECT_EQ(root->children[1]->children[0]->to_string(1), "\t\"e\": {\n\t}");
	// An empty container writes its opening brace, a line break, and its closing brace at the
	// container's own indent.
	EXPECT_EQ(root->to_string(0), "[\n\t{\n\t},\n\t{\n\t\t\"e\": {\n\t\t}\n\t},\n\t[\n\t]\n]");

	// Keys are never cut, however long.
	std::string key = "\"" + std::string(3000, 'k') + "\"";
	auto long_key = parse("{" + key + ": 1}");
	EXPECT_EQ(long_key->get_root()->to_string(0), "{\n\t" + key + ": 1\n}");
}

TEST(JSON, ToStringReadsBackIntoTheSameTree)
{
	const std::string text =
	    "{\"save\": {\"party\": [{\"name\": \"Ann\", \"hp\": 12}, {\"name\": \"a\\\\b\"}], "
	    "\"flags\": [], \"gold\": 1e3, \"empty\": }, \"x\": [[[1]]]}";
	// The text holds an empty value, an escaped backslash, an exponent and three levels of nested
	// arrays. Writing it out and parsing it again must give identical output.
	auto first = parse(text);
	std::string written = first->get_root()->to_string(0);
	auto second = parse(written);
	EXPECT_EQ(second->get_root()->to_string(0), written);
	// A key with no value is kept with an empty value string.
	EXPECT_EQ(second->get_root()->find("\"save\"")->find("\"empty\"")->value, "");
}

TEST(JSON, LenientGrammar)
{
	struct Case {
		const char *what;
		std::string text;
		std::string expect; // to_string(0) of the root
	};
	// clang-format off
	const Case cases[] = {
		{"spaces inside a bare token are dropped", "[1 2 3, tr ue]", "[\n\t123,\n\ttrue\n]"},
		{"a backslash does not protect a quote", "[\"a\\\", \"b\"]", "[\n\t\"a\\\",\n\t\"b\"\n]"},
		{"commas anywhere between members", "{,,\"a\": 1,,}", "{\n\t\"a\": 1\n}"},
		{"an array of nothing but a comma", "[,]", "[\n]"},
		{"an empty value", "{\"a\": , \"b\": 2}", "{\n\t\"a\": ,\n\t\"b\": 2\n}"},
		{"text after the root is not read", "{\"a\": 1} trailing ] } garbage", "{\n\t\"a\": 1\n}"},
		{"line feeds inside a string are kept", "[\"two\nlines\"]", "[\n\t\"two\nlines\"\n]"},
		{"white space before the root", " \n\t[1]", "[\n\t1\n]"},
		{"a bare token in an array may hold a colon", "[a:b]", "[\n\ta:b\n]"},
	};
	// clang-format on
	for (const Case &c : cases) {
		// A LoadError is turned into a failure that names the case, so the remaining cases still
		// run.
		try {
			EXPECT_EQ(parse(c.text)->get_root()->to_string(0), c.expect) << c.what;
		} catch (const LoadError &e) {
			ADD_FAILURE() << c.what << ": " << e.error_message;
		}
	}
}

TEST(JSON, SyntaxErrorsNameTheLine)
{
	// clang-format off
	const std::pair<std::string, std::string> cases[] = {
		{"", "Load error: Premature end of file"},
		{"  \n ", "Load error: Premature end of file"},
		{"\n\nx", "Load error: Unexpected symbol on line 3"},
		{"{\"a\" 1}", "Load error: : expected on line 1"},
		{"{\n\"a\"\n\n1}", "Load error: : expected on line 4"},
		{"{\"a\"", "Load error: : expected on line 1"},
		{"{\n1}", "Load error: Parse error on line 2, expected } or \""},
		{"{\"a\": 1", "Load error: Premature end of file reading token"},
		{"{\"a\": \"open", "Load error: Premature end of file reading token"},
		{"{\"a\": 1,", "Load error: Premature end of file"},
		{"{\"a\":", "Load error: Premature end of file"},
		{"[1,", "Load error: Premature end of file reading array"},
		{"[", "Load error: Premature end of file reading array"},
		{"{\"a\": [1]", "Load error: Premature end of file"},
		{"{\"a\": 1]", "Load error: Parse error on line 1, expected } or \""},
		// A "}" inside an array ends the read instead of making elements for ever.
		{"[}", "Load error: Unexpected symbol on line 1"},
		{"[1,\n}", "Load error: Unexpected symbol on line 2"},
		{"{\"a\": [1 }", "Load error: Unexpected symbol on line 1"},
	};
	// clang-format on
	for (const auto &[text, error] : cases)
		EXPECT_EQ(parse_error(text), error) << text;
}

TEST(JSON, DeepNestingIsRefusedWithoutOverflowingTheStack)
{
	// 100000 open brackets are refused with an error rather than by recursing that deep.
	EXPECT_EQ(parse_error(std::string(100000, '[')), "Load error: Nesting too deep on line 1");
	EXPECT_EQ(parse_error("{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}"),
	          "Load error: Nesting too deep on line 1");
	// Exactly max_depth levels parse, and one more level is refused.
	std::string deepest = std::string(JSON::max_depth, '[') + std::string(JSON::max_depth, ']');
	EXPECT_EQ(parse_error(deepest), "");
	EXPECT_EQ(parse_error("[" + deepest + "]"), "Load error: Nesting too deep on line 1");
}

TEST(JSON, StreamStandsRightAfterTheDocument)
{
	std::string text = "[1] rest";
	SDL_RWops *stream = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
	{
		// Building the JSON reads only "[1]" and leaves the stream open, so the caller can go on
		// reading from it and has to close it.
		JSON json(stream);
	}
	char rest[6] = {};
	EXPECT_EQ(SDL_RWread(stream, rest, 1, 5), 5u);
	EXPECT_STREQ(rest, " rest");
	SDL_RWclose(stream);
}

TEST(JSON, ReadsRealFilesAndDataFiles)
{
	tav::sprock::set_default_settings();
	test_support::Temp_Dir dir;
	tav::sprock::use_cwd = true;
	test_support::Scoped_Cwd cwd(dir.path());
	std::filesystem::create_directory("data");
	test_support::write_file("data/sprite.json", "{\"frames\": [1, 2]}");
	test_support::write_file("real.json", "[\"r\"]");

	// A bare name is looked up under "data/". With true as the second argument, the given path is
	// read as it is.
	JSON data_file("sprite.json");
	EXPECT_EQ(data_file.get_root()->find("\"frames\"")->children.size(), 2u);
	JSON real(dir / "real.json", true);
	EXPECT_EQ(real.get_root()->children[0]->value, "\"r\"");
	EXPECT_THROW(JSON("missing.json"), tav::util::FileNotFoundError);
	tav::sprock::set_default_settings();
}

TEST(JSON, TrimQuotes)
{
	EXPECT_EQ(tav::util::trim_quotes("\"game\""), "game");
	// One leading and one trailing quote are removed, and a lone quote counts as both. Text with
	// no quotes at either end comes back unchanged.
	EXPECT_EQ(tav::util::trim_quotes("\""), "");
	EXPECT_EQ(tav::util::trim_quotes(""), "");
	EXPECT_EQ(tav::util::trim_quotes("12"), "12");
	EXPECT_EQ(tav::util::trim_quotes("\"\"x\"\""), "\"x\"");
}

// Files written by others: each one parses or is refused with a LoadError,
// never a crash, a hang or runaway memory.
TEST(JSON, SharedCorpusParsesOrGivesLoadError)
{
	// The corpus is the "json" folder under the shared test-data directory. If that folder is
	// absent, the test is skipped or failed.
	const std::filesystem::path corpus = std::string(test_support::shared_testdata_dir()) + "/json";
	if (!std::filesystem::is_directory(corpus))
		SKIP_OR_FAIL("no shared JSON corpus at " << corpus);
	int files = 0, parsed = 0;
	for (const auto &entry : std::filesystem::directory_iterator(corpus)) {
		if (entry.path().extension() != ".json")
			continue;
		files++;
		try {
			JSON json(entry.path().string(), true);
			ASSERT_NE(json.get_root(), nullptr) << entry.path();
			// What was read writes out and reads back the same.
			std::string written = json.get_root()->to_string(0);
			EXPECT_EQ(parse(written)->get_root()->to_string(0), written) << entry.path();
			parsed++;
		} catch (const LoadError &e) {
			// A refusal has to carry a message.
			EXPECT_FALSE(e.error_message.empty());
		}
	}
	// Both counts have floors, so a corpus that shrank or a parser that turned strict would show
	// up as a failure.
	EXPECT_GT(files, 300);
	EXPECT_GT(parsed, 50);
}
