// The dialog tests' window fixture: the texts of the buttons and captions, closing and drawing screens.
#include "dialogs_fixture.h"

#include "sprock/font.h"
#include "sprock/gfx.h"
#include "sprock/sprock.h"
#include "sprock/translation.h"
#include "velk/globals.h"

namespace dialogs_test {

namespace {

// One id:text pair per line; SetUp builds both the current and the English translation from this
// same table, so either lookup gives the same text.
const char *texts = "0:WREN\n1:BRANN\n1337:MP\n1338:HP\n1433:OUT\n1434:OK\n1435:POISONED\n1729:YES\n1730:NO\n1732:CANCEL\n";

} // namespace

void Dialogs_GL::SetUp()
{
	gallery::Widget_Test::SetUp();
	// Stop when the base setup skipped the test or failed fatally, so no translation is installed.
	if (IsSkipped() || HasFatalFailure()) {
		return;
	}
	(*globals)->translation = std::make_unique<tav::util::Translation>(texts);
	(*globals)->english_translation = std::make_unique<tav::util::Translation>(texts);
}

void Dialogs_GL::tick()
{
	gallery::Widget_Test::tick();
	tav::sprock::update();
}

void Dialogs_GL::close_all()
{
	for (tav::gui::GUI *screen : tav::sprock::guis) {
		// Only screens not already leaving are told to exit, so none is exited twice.
		if (!screen->is_transitioning_out()) {
			screen->exit();
		}
	}
	// 250 ms carries every closing transition past its end; the tick then lets the platform drop
	// the closed screens, and the assertion fails the test if any stayed.
	platform_clock.advance(250);
	tick();
	ASSERT_TRUE(tav::sprock::guis.empty());
}

void Dialogs_GL::clear_view()
{
	// Opaque black: the pixel tests compare against exactly this colour to tell drawn from
	// undrawn.
	tav::gfx::clear({0, 0, 0, 255});
}

void Dialogs_GL::draw_screen_pass(tav::gui::GUI *screen)
{
	screen->draw_back();
	screen->draw();
	screen->draw_fore();
	flush();
}

void Dialogs_GL::flush()
{
	// Font batches are ended and then flushed, so text queued during a pass reaches the view
	// before pixels are read.
	tav::gfx::Font::end_batches();
	tav::gfx::internal::flush_font_batches();
}

} // namespace dialogs_test
