// JSON documents parsed from texts that tests write inline.
#pragma once

#include <memory>
#include <string>

#include "sprock/json.h"

namespace test_support {

// The parsed text; throws as the reader does on a malformed one.
std::unique_ptr<tav::util::JSON> parse_json(const std::string &text);

} // namespace test_support
