// The OpenGL function table and its loader.
#include "sprock/gl.h"

namespace tav::gfx {

// One function pointer for each entry of TAV_GL_FUNCTIONS, null until load_gl_functions fills it.
#define TAV_GL_DEFINE_POINTER(name, type, required) type name##_ptr = nullptr;
TAV_GL_FUNCTIONS(TAV_GL_DEFINE_POINTER)
#undef TAV_GL_DEFINE_POINTER

namespace {

struct Entry {
	const char *name;
	void **pointer;
	bool required;
};

// Built from the same list, pairing each pointer with its function name and whether it is
// required.
const Entry entries[] = {
#define TAV_GL_ENTRY(name, type, required) {#name, reinterpret_cast<void **>(&name##_ptr), required},
	TAV_GL_FUNCTIONS(TAV_GL_ENTRY)
#undef TAV_GL_ENTRY
};

} // namespace

// Resets and looks up every function, and returns the names that were not found.
std::vector<std::string> internal::load_gl_functions()
{
	std::vector<std::string> missing;
	for (const Entry &e : entries) {
		*e.pointer = nullptr;
		// glClearDepth is not looked up and stays null while glClearDepthf is set, so it is not
		// reported missing then.
		if (e.pointer == reinterpret_cast<void **>(&glClearDepth_ptr) && glClearDepthf_ptr != nullptr) {
			continue;
		}
		*e.pointer = SDL_GL_GetProcAddress(e.name);
		if (*e.pointer == nullptr) {
			missing.push_back(e.name);
		}
	}
	return missing;
}

std::vector<std::string> internal::required_among(const std::vector<std::string> &missing)
{
	std::vector<std::string> required;
	for (const std::string &name : missing) {
		for (const Entry &e : entries) {
			if (e.required && name == e.name) {
				required.push_back(name);
			}
		}
	}
	// One of the two depth clears is enough.
	bool have_depth_clear = glClearDepthf_ptr != nullptr || glClearDepth_ptr != nullptr;
	// With neither depth clear loaded, glClearDepth is reported as required, because
	// clear_depth_buffer needs one of them.
	if (!have_depth_clear) {
		required.push_back("glClearDepth");
	}
	return required;
}

// Nulls every pointer, so active() and the null checks see GL as gone.
void internal::clear_gl_functions()
{
	for (const Entry &e : entries) {
		*e.pointer = nullptr;
	}
}

} // namespace tav::gfx
