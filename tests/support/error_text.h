// The message a failing call throws, for checks on error texts.
#pragma once

#include <string>

#include "sprock/error.h"

namespace test_support {

// The error_message of the tav::util::Error that f throws; "<no error>" when it throws none.
template <typename F> std::string error_of(F &&f)
{
	try {
		f();
	} catch (const tav::util::Error &e) {
		return e.error_message;
	}
	return "<no error>";
}

} // namespace test_support
