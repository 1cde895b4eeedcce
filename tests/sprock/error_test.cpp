// The exception family: messages and catching through the base class.
#include <gtest/gtest.h>

#include "sprock/error.h"

namespace {

namespace util = tav::util;

// Each derived error puts its own prefix before the given text, and a default-constructed Error
// carries an empty message.
TEST(Error, messages_carry_their_prefix)
{
	EXPECT_EQ(util::Error().error_message, "");
	EXPECT_EQ(util::Error("x").error_message, "x");
	EXPECT_EQ(util::LoadError("x").error_message, "Load error: x");
	EXPECT_EQ(util::FileNotFoundError("x").error_message, "File not found: x");
	EXPECT_EQ(util::MemoryError("x").error_message, "Memory error: x");
	EXPECT_EQ(util::GLError("x").error_message, "OpenGL error: x");
}

TEST(Error, a_derived_error_is_caught_by_the_base_with_its_full_message)
{
	auto deep_loader = [] { throw util::FileNotFoundError("gfx/images/hero.tga"); };
	try {
		deep_loader();
		// Reached only if deep_loader returns without throwing.
		FAIL();
	} catch (const util::Error &e) {
		EXPECT_EQ(e.error_message, "File not found: gfx/images/hero.tga");
	}
	// The prefix is already part of error_message when the LoadError is built, so copying it into
	// a plain Error keeps the full text.
	util::LoadError original("bad");
	util::Error copy = original;
	EXPECT_EQ(copy.error_message, "Load error: bad");
}

} // namespace
