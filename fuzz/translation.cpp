// Fuzz target: a translation file's text, then lookups by id and by text, and each text found
// used as a format with arguments of both kinds.
#include <string>

#include "fuzz_support.h"
#include "sprock/error.h"
#include "sprock/translation.h"
#include "velk/text_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::start();
	std::string text(reinterpret_cast<const char *>(data), size);
	try {
		tav::util::Translation translation(text);
		std::string all = translation.get_entire_translation();
		for (int id : {-1, 0, 1, 2, 100, 1 << 30}) {
			std::string said = translation.translate(id);
			translation.get_id(said);
			velk::format_text(said, {7, "text", -12345, ""});
		}
		translation.get_id(all);
		velk::format_text(text, {1, "a"});
	} catch (const tav::util::Error &) {
	}
	return 0;
}
