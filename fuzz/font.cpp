// Fuzz target: a font folder. The input holds info.ini, glyphs.utf8 and font.tga, split at
// fuzz::separator; a font that loads measures its own glyph list.
#include "fuzz_support.h"
#include "sprock/error.h"
#include "sprock/font.h"
#include "sprock/pixel_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::start();
	static bool started = false;
	if (!started) {
		tav::gfx::Font::static_start();
		started = true;
	}
	auto parts = fuzz::split(data, size, 3);
	const std::string folder = fuzz::data_path("gfx/fonts/" + fuzz::own_name() + "/");
	fuzz::remove_path(folder);
	fuzz::write_file(folder + "info.ini", parts[0]);
	fuzz::write_file(folder + "glyphs.utf8", parts[1]);
	fuzz::write_file(folder + "font.tga", parts[2]);
	try {
		tav::gfx::Pixel_Font font(fuzz::own_name());
		font.get_height();
		font.cache_glyphs(parts[1]);
		font.get_text_width(parts[1], true);
		font.get_text_width(parts[1] + "|ff|zz|", true);
	} catch (const tav::util::Error &) {
	}
	tav::gfx::Font::static_start();
	return 0;
}
