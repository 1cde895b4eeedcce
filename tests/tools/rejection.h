// A source text a data compiler refuses, and what its error must say: the line and a part of the
// reason.
#pragma once

namespace data_compile {

struct Rejection {
	const char *text;
	int line;
	const char *reason;
};

} // namespace data_compile
