// Render state over OpenGL's fixed-function switches, the clears, and the render target
// together with the graphics mutex.
#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/gl.h"
#include "sprock/image.h"
#include "sprock/sprock.h"
#include "sprock/util.h"

namespace tav::gfx {

using namespace internal;

namespace {

// Every GL call in this file is skipped unless OpenGL is in use and glEnable has been loaded.
bool active()
{
	return tav::sprock::opengl && glEnable_ptr != nullptr;
}

// GL counts scissor rows from the bottom, so real_set_scissor flips y against this height.
int target_height()
{
	if (gfx_context.target_image != nullptr) {
		return gfx_context.target_image->size.h;
	}
	return tav::sprock::real_screen_size.h;
}

// The work image is drawn at the window's scale and offset, so scissors on it use the same mapping
// as the window.
bool on_window_or_work_image()
{
	return gfx_context.target_image == nullptr || gfx_context.target_image == gfx_context.work_image;
}

} // namespace

unsigned internal::compare_func_to_gl(Compare_Func func)
{
	// GL compare constants are all non-zero, so set_depth_mode and stencil_mode treat 0 as an
	// unknown value.
	switch (func) {
	case COMPARE_NEVER: return GL_NEVER;
	case COMPARE_LESS: return GL_LESS;
	case COMPARE_EQUAL: return GL_EQUAL;
	case COMPARE_LESSEQUAL: return GL_LEQUAL;
	case COMPARE_GREATER: return GL_GREATER;
	case COMPARE_NOTEQUAL: return GL_NOTEQUAL;
	case COMPARE_GREATEREQUAL: return GL_GEQUAL;
	case COMPARE_ALWAYS: return GL_ALWAYS;
	}
	return 0;
}

unsigned internal::stencil_op_to_gl(Stencil_Op op)
{
	switch (op) {
	case STENCILOP_KEEP: return GL_KEEP;
	case STENCILOP_ZERO: return GL_ZERO;
	case STENCILOP_REPLACE: return GL_REPLACE;
	// The SAT operations map to GL's clamping INCR and DECR; the plain ones map to the wrapping
	// variants.
	case STENCILOP_INCRSAT: return GL_INCR;
	case STENCILOP_DECRSAT: return GL_DECR;
	case STENCILOP_INVERT: return GL_INVERT;
	case STENCILOP_INCR: return GL_INCR_WRAP;
	case STENCILOP_DECR: return GL_DECR_WRAP;
	}
	// GL_ZERO is 0, a real operation, so "no operation" needs another value.
	return invalid_stencil_op;
}

unsigned internal::blend_mode_to_gl(Blend_Mode mode)
{
	switch (mode) {
	case BLEND_ZERO: return GL_ZERO;
	case BLEND_ONE: return GL_ONE;
	case BLEND_SRCCOLOR: return GL_SRC_COLOR;
	case BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
	case BLEND_SRCALPHA: return GL_SRC_ALPHA;
	case BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
	}
	// GL_ZERO is 0 too: callers tell the two apart by the value they passed.
	return 0xFFFFFFFFu;
}

// Only the cached flags are reset; GL state itself is not touched.
void internal::reset_render_state()
{
	core.depth_write_enabled = false;
	core.two_sided_stencil = false;
}

// Takes a rectangle in target pixels with a top-left origin. Example: on a target 1080 tall, y 100
// with h 200 becomes GL y 780.
void internal::real_set_scissor(int x, int y, int w, int h)
{
	if (!active()) {
		return;
	}
	glEnable_ptr(GL_SCISSOR_TEST);
	glScissor_ptr(x, target_height() - y - h, w, h);
}

// Takes virtual screen coordinates. On the window or work image they are scaled and moved to the
// screen's corner: with scale 3 and scissor_x 80, x 10 becomes 110. On other images they are used
// as plain pixels.
void set_scissor(int x, int y, int w, int h)
{
	float factor = 1.0f;
	int origin_x = 0, origin_y = 0;
	if (on_window_or_work_image()) {
		factor = tav::sprock::scale;
		origin_x = core.scissor_x;
		origin_y = core.scissor_y;
	}
	real_set_scissor((int)((float)x * factor + (float)origin_x), (int)((float)y * factor + (float)origin_y),
		(int)((float)w * factor), (int)((float)h * factor));
}

// Sets the scissor back to the whole virtual screen, or to the whole target image.
void unset_scissor()
{
	if (on_window_or_work_image()) {
		real_set_scissor(core.scissor_x, core.scissor_y, core.scissor_w, core.scissor_h);
	}
	else {
		real_set_scissor(0, 0, gfx_context.target_image->size.w, gfx_context.target_image->size.h);
	}
}

void enable_depth_test(bool enable)
{
	if (!active()) {
		return;
	}
	if (enable) {
		glEnable_ptr(GL_DEPTH_TEST);
	}
	else {
		glDisable_ptr(GL_DEPTH_TEST);
	}
}

void enable_depth_write(bool enable)
{
	if (!active()) {
		return;
	}
	glDepthMask_ptr(enable ? GL_TRUE : GL_FALSE);
	// Cached so that other code can read whether depth writes are on.
	core.depth_write_enabled = enable;
}

void set_depth_mode(Compare_Func func)
{
	if (!active()) {
		return;
	}
	unsigned gl = compare_func_to_gl(func);
	if (gl == 0) {
		tav::util::errormsg("set_depth_mode: invalid compare function %d\n", (int)func);
		return;
	}
	glDepthFunc_ptr(gl);
}

void enable_stencil(bool enable)
{
	if (!active()) {
		return;
	}
	if (enable) {
		glEnable_ptr(GL_STENCIL_TEST);
	}
	else {
		glDisable_ptr(GL_STENCIL_TEST);
	}
}

void enable_two_sided_stencil(bool enable)
{
	// Only recorded; it takes effect on the next stencil mode call.
	core.two_sided_stencil = enable;
}

namespace {

void stencil_mode(GLenum face, Compare_Func func, Stencil_Op fail, Stencil_Op zfail, Stencil_Op pass,
	int reference, int mask)
{
	if (!active()) {
		return;
	}
	unsigned f = compare_func_to_gl(func);
	unsigned a = stencil_op_to_gl(fail), b = stencil_op_to_gl(zfail), c = stencil_op_to_gl(pass);
	if (f == 0 || a == invalid_stencil_op || b == invalid_stencil_op || c == invalid_stencil_op) {
		tav::util::errormsg("set_stencil_mode: invalid function or operation\n");
		return;
	}
	// With two-sided stencil and both separate functions loaded, only the given face changes.
	// Otherwise both faces are set, so a back-face call overwrites the front settings.
	if (core.two_sided_stencil && glStencilFuncSeparate_ptr != nullptr && glStencilOpSeparate_ptr != nullptr) {
		glStencilFuncSeparate_ptr(face, f, reference, (GLuint)mask);
		glStencilOpSeparate_ptr(face, a, b, c);
	}
	else {
		glStencilFunc_ptr(f, reference, (GLuint)mask);
		glStencilOp_ptr(a, b, c);
	}
}

} // namespace

void set_stencil_mode(Compare_Func func, Stencil_Op fail, Stencil_Op zfail, Stencil_Op pass, int reference,
	int mask)
{
	stencil_mode(GL_FRONT, func, fail, zfail, pass, reference, mask);
}

void set_stencil_mode_backfaces(Compare_Func func, Stencil_Op fail, Stencil_Op zfail, Stencil_Op pass,
	int reference, int mask)
{
	stencil_mode(GL_BACK, func, fail, zfail, pass, reference, mask);
}

void set_cull_mode(Faces faces)
{
	if (!active()) {
		return;
	}
	if (faces == NO_FACE) {
		glDisable_ptr(GL_CULL_FACE);
		return;
	}
	glEnable_ptr(GL_CULL_FACE);
	if (faces == FRONT_FACE) {
		glCullFace_ptr(GL_FRONT);
	}
	else if (faces == BACK_FACE) {
		glCullFace_ptr(GL_BACK);
	}
}

void enable_blending(bool enable)
{
	// Recorded before the active check, so is_blending_enabled reports the last request even
	// without GL.
	core.blending_enabled = enable;
	if (!active()) {
		return;
	}
	if (enable) {
		glEnable_ptr(GL_BLEND);
	}
	else {
		glDisable_ptr(GL_BLEND);
	}
}

bool is_blending_enabled()
{
	return core.blending_enabled;
}

void set_blend_mode(Blend_Mode source, Blend_Mode destination)
{
	if (!active()) {
		return;
	}
	unsigned s = blend_mode_to_gl(source), d = blend_mode_to_gl(destination);
	if (s == 0xFFFFFFFFu || d == 0xFFFFFFFFu) {
		tav::util::errormsg("set_blend_mode: invalid blend factor\n");
		return;
	}
	glBlendFunc_ptr(s, d);
}

void enable_colour_write(bool enable)
{
	if (!active()) {
		return;
	}
	GLboolean b = enable ? GL_TRUE : GL_FALSE;
	glColorMask_ptr(b, b, b, b);
}

void clear(SDL_Color colour)
{
	if (!active()) {
		return;
	}
	// Only the window is cleared with the scissor off; on an image, the current scissor limits the
	// clear.
	bool window = gfx_context.target_image == nullptr;
	if (window) {
		// The black bars are cleared too.
		glDisable_ptr(GL_SCISSOR_TEST);
	}
	// Converts 0..255 channels to GL's 0..1 range.
	glClearColor_ptr(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
	glClear_ptr(GL_COLOR_BUFFER_BIT);
	if (window) {
		// The scissor goes back to the virtual screen so that later drawing stays off the bars.
		real_set_scissor(core.scissor_x, core.scissor_y, core.scissor_w, core.scissor_h);
	}
}

void clear_depth_buffer(float depth)
{
	if (!active()) {
		return;
	}
	// The float form is used when loaded; otherwise the double form is used.
	if (glClearDepthf_ptr != nullptr) {
		glClearDepthf_ptr(depth);
	}
	else if (glClearDepth_ptr != nullptr) {
		glClearDepth_ptr((double)depth);
	}
	glClear_ptr(GL_DEPTH_BUFFER_BIT);
}

void clear_stencil_buffer(int value)
{
	// Skipped when no stencil buffer was asked for.
	if (!active() || !core.create_stencil_buffer) {
		return;
	}
	glClearStencil_ptr(value);
	glClear_ptr(GL_STENCIL_BUFFER_BIT);
}

void clear_buffers()
{
	clear(tav::sprock::black);
	// GL honours the depth mask when clearing, so depth writes are switched on first, and they
	// stay on afterwards.
	enable_depth_write(true);
	clear_depth_buffer(1.0f);
	clear_stencil_buffer(0);
}

// A null image means the backbuffer. The graphics mutex is taken when going from the backbuffer to
// an image and is held while any image is the target. Switching between images keeps it, and
// set_target_backbuffer releases it.
void set_target_image(Image *image)
{
	if (image == nullptr) {
		set_target_backbuffer();
		return;
	}
	Image *previous = gfx_context.target_image;
	if (previous != nullptr) {
		// The old image gives up the target before the new one takes it.
		gfx_context.target_image = nullptr;
		previous->release_target();
	}
	else {
		SDL_LockMutex(gfx_context.mutex);
	}
	gfx_context.target_image = image;
	image->set_target();
}

void set_target_backbuffer()
{
	Image *previous = gfx_context.target_image;
	// Already on the backbuffer, so it returns without unlocking; unlocks thus pair with the lock
	// in set_target_image.
	if (previous == nullptr) {
		return;
	}
	gfx_context.target_image = nullptr;
	previous->release_target();
	SDL_UnlockMutex(gfx_context.mutex);
}

Image *get_target_image()
{
	return gfx_context.target_image;
}

} // namespace tav::gfx
