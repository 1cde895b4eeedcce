// A source text a data compiler refuses, and what its error must say: the line and a part of the
// reason.
#pragma once

#include <gtest/gtest.h>

#include "source.h"

namespace data_compile {

struct Rejection {
	const char *text;
	int line;
	const char *reason;
};

// parse(text) refuses the text with an error on the case's line whose reason holds the case's part.
template <typename Parse> void expect_rejection(const Rejection &r, Parse parse)
{
	try {
		parse(r.text);
		ADD_FAILURE() << "accepted:\n" << r.text;
	} catch (const Source_Error &e) {
		EXPECT_EQ(e.line, r.line) << e.what();
		EXPECT_NE(e.reason.find(r.reason), std::string::npos) << e.what();
	}
}

} // namespace data_compile
