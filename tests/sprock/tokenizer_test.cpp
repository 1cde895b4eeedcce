// Cutting text at a delimiter.
#include <gtest/gtest.h>

#include <vector>

#include "sprock/tokenizer.h"

namespace {

namespace util = tav::util;

// Every next() up to and including the first empty one, plus one more.
std::vector<std::string> pieces(util::Tokenizer t, int extra = 1)
{
	std::vector<std::string> out;
	for (;;) {
		std::string piece = t.next();
		out.push_back(piece);
		if (piece.empty()) {
			break;
		}
	}
	for (int i = 0; i < extra; i++) {
		out.push_back(t.next());
	}
	return out;
}

TEST(Tokenizer, pieces)
{
	struct Case {
		std::string text;
		char delimiter;
		std::vector<std::string> expected;
	};
	const Case cases[] = {
	    {"a,b,c", ',', {"a", "b", "c", "", ""}},
	    {"a\\,b,c", ',', {"a\\,b", "c", "", ""}}, // escaped delimiter stays, backslash kept
	    {",a", ',', {"", "a"}},                   // leading delimiter: empty first
	    {"a,,b", ',', {"a", "", "b"}},            // empty piece between delimiters
	    {"a,b,", ',', {"a", "b", "", ""}},        // no empty last piece
	    {"", ',', {"", ""}},
	    {"one^two^three", '^', {"one", "two", "three", "", ""}},
	    {"\\,", ',', {"\\,", "", ""}},
	    {"abc", ',', {"abc", "", ""}},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(pieces(util::Tokenizer(c.text, c.delimiter, false)), c.expected) << c.text;
	}
}

TEST(Tokenizer, merged_runs_give_no_empty_pieces)
{
	EXPECT_EQ(pieces(util::Tokenizer("  a   b ", ' ', true)), (std::vector<std::string>{"a", "b", "", ""}));
	EXPECT_EQ(pieces(util::Tokenizer("a,\\,,b", ',', true)),
	          (std::vector<std::string>{"a", "\\,", "b", "", ""}));
}

} // namespace
