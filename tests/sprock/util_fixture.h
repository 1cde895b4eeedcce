// A fixture for the utilities: default settings, a fresh HOME and no open log.
#pragma once

#include <gtest/gtest.h>

#include "sprock/sprock.h"
#include "sprock/util.h"
#include "temp_dir.h"

class Util_Test : public ::testing::Test {
protected:
	void SetUp() override
	{
		tav::sprock::set_default_settings();
		tav::util::set_gl_error_query(nullptr);
		// start forgets any settings folder an earlier test set.
		tav::util::start();
	}

	void TearDown() override
	{
		tav::util::end();
		tav::util::set_gl_error_query(nullptr);
		tav::sprock::set_default_settings();
	}

	test_support::Temp_Dir home;
	test_support::Scoped_Env home_env{"HOME", home.path()};
};
