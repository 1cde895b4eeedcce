// The image dump writes every archived TGA under "out/" and nothing outside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/image_base.h"
#include "sprock/sprock.h"
#include "temp_dir.h"

namespace image_dump_test {

using namespace tav::gfx;

TEST(Image_Dump, names_that_leave_out_are_refused)
{
	// A plain archive name gets the "out/" prefix put in front of it, with nothing else changed.
	// Each name in the list below is refused, and refusal is shown by dump_path returning an empty
	// string.
	EXPECT_EQ(internal::dump_path("gfx/images/a.tga"), "out/gfx/images/a.tga");
	// The refused names are the empty name, an absolute path, a leading "..", a ".." that climbs
	// above the root, a doubled slash, a "." segment, a control character, backslashes, and a name
	// that ends in a slash with no file part.
	for (const char *name : {"", "/etc/x.tga", "../x.tga", "gfx/../../x.tga", "gfx//x.tga", "./x.tga",
			 "gfx/\x01.tga", "gfx\\..\\x.tga", "gfx/images/"}) {
		EXPECT_EQ(internal::dump_path(name), "") << name;
	}
}

TEST(Image_Dump, archived_images_are_written_under_out)
{
	test_support::Temp_Dir dir;
	test_support::Scoped_Cwd cwd(dir.path());
	// Settings are reset first and use_cwd is set next. The archive names given to dump_images are
	// then read from "data/" under the temporary directory, which is where the files are written.
	tav::sprock::set_default_settings();
	tav::sprock::use_cwd = true;
	static_start();
	// These three settings make the saved copy match the input byte for byte, and the check
	// against tga depends on that. Without keep_data, saving fails, as the last test shows.
	Image_Base::keep_data = true;
	Image_Base::save_rle = true;
	Image_Base::premultiply_alpha = false;
	std::string tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 8, 1, 2, 3, 100};
	std::filesystem::create_directories(dir / "data/gfx/images/ui");
	test_support::write_file(dir / "data/gfx/images/ui/a.tga", tga);
	// Seen from "data/", the name "../x.tga" reaches this copy. The dump still has to refuse that
	// name and write nothing for it.
	test_support::write_file(dir / "data/x.tga", tga);

	// Of the three names, one is a real image, one climbs out of the tree and one is not a TGA.
	// The dump returns a count, and the test expects that count to be 1.
	int written = internal::dump_images({"gfx/images/ui/a.tga", "../x.tga", "text/readme.txt"});
	EXPECT_EQ(written, 1);
	auto out = test_support::read_file(dir / "out/gfx/images/ui/a.tga");
	ASSERT_TRUE(out.has_value());
	EXPECT_EQ(*out, tga);
	EXPECT_FALSE(std::filesystem::exists(dir.path() + "/../x.tga.out"));
	// Only the first entry of "out/" is checked. It must be the "gfx" tree.
	EXPECT_EQ(std::filesystem::directory_iterator(dir / "out").operator*().path().filename(), "gfx");

	// A file missing from the archive ends the dump with its error.
	EXPECT_THROW(internal::dump_images({"gfx/images/none.tga"}), tav::util::FileNotFoundError);
	Image_Base::static_start();
	static_end();
}

TEST(Image_Dump, saving_an_image_without_kept_pixels_is_an_error)
{
	test_support::Temp_Dir dir;
	tav::sprock::set_default_settings();
	static_start();
	unsigned char px[4] = {1, 2, 3, 255};
	// The last argument is false, so no pixels are kept for this image. save then throws a
	// util::Error, and the test only looks for that message text in it.
	Image_Base image(px, {1, 1}, false);
	try {
		image.save(dir / "a.tga");
		FAIL() << "no error";
	}
	catch (tav::util::Error &e) {
		EXPECT_NE(e.error_message.find("no pixel data kept"), std::string::npos);
	}
	static_end();
}

} // namespace image_dump_test
