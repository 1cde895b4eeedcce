// Reading single pictures.
#include "image.h"

namespace data_compile {

// Reads the size first, then scale and legend statements in any order and any number, then the
// pixels, which must end the source. Each legend statement adds to the same legend, and a later
// scale replaces an earlier one. The grid is read at the stated width and height and only then
// enlarged by the factor.
Picture read_image(Source &source)
{
	Statement size = source.next("\"size <width> <height>\"");
	if (size[0] != "size")
		source.fail(size.line, "a picture starts with \"size <width> <height>\"");
	source.expect_words(size, 3, 3, "size <width> <height>");
	int width = source.integer(size, 1, 1, 4096, "the width");
	int height = source.integer(size, 2, 1, 4096, "the height");
	int factor = 1;
	Legend legend;
	while (true) {
		Statement s = source.next("\"pixels\"");
		if (s[0] == "scale") {
			source.expect_words(s, 2, 2, "scale <factor>");
			factor = source.integer(s, 1, 1, 64, "the scale");
		} else if (s[0] == "legend") {
			source.expect_words(s, 1, 1, "legend");
			read_legend(source, legend);
		} else if (s[0] == "pixels") {
			source.expect_words(s, 1, 1, "pixels");
			Picture picture = read_picture(source, legend, width, height, "the picture");
			if (!source.at_end())
				source.fail(source.line_number(), "nothing may follow the pixels");
			return factor == 1 ? picture : scaled(picture, factor);
		} else {
			source.fail(s.line, "expected \"scale\", \"legend\" or \"pixels\", not \"" + s[0] + "\"");
		}
	}
}

} // namespace data_compile
