// Loading a picture, sprite or sound a scene can do without: one that cannot be loaded (a
// hand-edited data folder) is logged and left out, never fatal.
#pragma once

#include <memory>
#include <string>

#include "sprock/error.h"
#include "sprock/util.h"

// The resource of that name, or null (logged, `what` naming its kind) when it cannot be loaded.
template <class Resource> std::unique_ptr<Resource> load_optional(const char *what, const std::string &name)
{
	try {
		return std::make_unique<Resource>(name);
	}
	catch (const tav::util::Error &e) {
		tav::util::errormsg("The %s %s cannot be loaded: %s\n", what, name.c_str(), e.error_message.c_str());
		return nullptr;
	}
}
