// The sprites of save texts in a window: a sprite is described by its two names and its
// animation, and loaded back from that description the same.
#include <gtest/gtest.h>

#include <memory>

#include "data_folder.h"
#include "gl_window.h"
#include "sprock/error.h"
#include "sprock/sprite.h"
#include "test_files.h"
#include "velk/save.h"

TEST(Save_Sprite_GL, a_described_sprite_loads_back_on_the_same_animation)
{
	test_support::GL_Window window({144, 81}, {144, 81});
	GL_WINDOW_SKIP_IF_NO_DISPLAY(window);
	test_support::Data_Folder data;
	test_support::write_sprite(data, "hero", {{"stand_s", {{0, 0, 4, 4, 100}}}, {"walk_s", {{0, 0, 4, 4, 50}}}});
	velk::Sprite_Io io = velk::internal::graphics_sprite_io();

	tav::gfx::Sprite original("hero");
	ASSERT_TRUE(original.set_animation("walk_s"));
	velk::Sprite_Description described = io.describe(&original);
	EXPECT_EQ(described.json_filename, "gfx/sprites/hero/sprite.json");
	EXPECT_EQ(described.image_directory, "gfx/sprites/hero");
	EXPECT_EQ(described.animation, "walk_s");

	tav::gfx::Sprite *loaded = io.load(described);
	ASSERT_NE(loaded, nullptr);
	EXPECT_EQ(loaded->get_animation(), "walk_s");
	EXPECT_EQ(loaded->get_length(), 50);
	io.destroy(loaded);

	// A description naming no sprite fails with an error, not a crash.
	EXPECT_THROW(io.load({"gfx/sprites/ghost/sprite.json", "gfx/sprites/ghost", ""}), tav::util::Error);
}
