// The OpenGL function table: every OpenGL entry point the platform uses, as a pointer
// loaded through SDL once a context exists. Nothing links OpenGL directly.
#pragma once

#include <SDL.h>
#include <SDL_opengl.h>

#include <string>
#include <vector>

namespace tav::gfx {

// Entry points of OpenGL 1.0 and 1.1 have no pointer types in the extension header.
using PFN_glBlendFunc = void(APIENTRYP)(GLenum, GLenum);
using PFN_glEnable = void(APIENTRYP)(GLenum);
using PFN_glDisable = void(APIENTRYP)(GLenum);
using PFN_glFrontFace = void(APIENTRYP)(GLenum);
using PFN_glCullFace = void(APIENTRYP)(GLenum);
using PFN_glScissor = void(APIENTRYP)(GLint, GLint, GLsizei, GLsizei);
using PFN_glViewport = void(APIENTRYP)(GLint, GLint, GLsizei, GLsizei);
using PFN_glClearColor = void(APIENTRYP)(GLfloat, GLfloat, GLfloat, GLfloat);
using PFN_glClear = void(APIENTRYP)(GLbitfield);
using PFN_glClearDepth = void(APIENTRYP)(GLdouble);
using PFN_glClearStencil = void(APIENTRYP)(GLint);
using PFN_glDepthMask = void(APIENTRYP)(GLboolean);
using PFN_glDepthFunc = void(APIENTRYP)(GLenum);
using PFN_glStencilFunc = void(APIENTRYP)(GLenum, GLint, GLuint);
using PFN_glStencilOp = void(APIENTRYP)(GLenum, GLenum, GLenum);
using PFN_glColorMask = void(APIENTRYP)(GLboolean, GLboolean, GLboolean, GLboolean);
using PFN_glDeleteTextures = void(APIENTRYP)(GLsizei, const GLuint *);
using PFN_glGenTextures = void(APIENTRYP)(GLsizei, GLuint *);
using PFN_glBindTexture = void(APIENTRYP)(GLenum, GLuint);
using PFN_glTexImage2D = void(APIENTRYP)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
	const void *);
using PFN_glTexParameteri = void(APIENTRYP)(GLenum, GLenum, GLint);
using PFN_glGetError = GLenum(APIENTRYP)();
using PFN_glDrawArrays = void(APIENTRYP)(GLenum, GLint, GLsizei);

// X(name, pointer type, required): optional entry points are chosen between by whoever
// calls them (glClearDepthf or glClearDepth; the two-sided stencil calls).
#define TAV_GL_FUNCTIONS(X) \
	X(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC, true) \
	X(glDeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC, true) \
	X(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC, true) \
	X(glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC, true) \
	X(glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC, true) \
	X(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC, true) \
	X(glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC, true) \
	X(glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC, true) \
	X(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC, true) \
	X(glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC, true) \
	X(glUseProgram, PFNGLUSEPROGRAMPROC, true) \
	X(glUniform1f, PFNGLUNIFORM1FPROC, true) \
	X(glUniform2f, PFNGLUNIFORM2FPROC, true) \
	X(glUniform3f, PFNGLUNIFORM3FPROC, true) \
	X(glUniform4f, PFNGLUNIFORM4FPROC, true) \
	X(glUniform1i, PFNGLUNIFORM1IPROC, true) \
	X(glUniform2i, PFNGLUNIFORM2IPROC, true) \
	X(glUniform3i, PFNGLUNIFORM3IPROC, true) \
	X(glUniform4i, PFNGLUNIFORM4IPROC, true) \
	X(glUniform1fv, PFNGLUNIFORM1FVPROC, true) \
	X(glUniform2fv, PFNGLUNIFORM2FVPROC, true) \
	X(glUniform3fv, PFNGLUNIFORM3FVPROC, true) \
	X(glUniform4fv, PFNGLUNIFORM4FVPROC, true) \
	X(glUniform1iv, PFNGLUNIFORM1IVPROC, true) \
	X(glUniform2iv, PFNGLUNIFORM2IVPROC, true) \
	X(glUniform3iv, PFNGLUNIFORM3IVPROC, true) \
	X(glUniform4iv, PFNGLUNIFORM4IVPROC, true) \
	X(glUniformMatrix2fv, PFNGLUNIFORMMATRIX2FVPROC, true) \
	X(glUniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC, true) \
	X(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC, true) \
	X(glDeleteShader, PFNGLDELETESHADERPROC, true) \
	X(glCreateProgram, PFNGLCREATEPROGRAMPROC, true) \
	X(glDeleteProgram, PFNGLDELETEPROGRAMPROC, true) \
	X(glAttachShader, PFNGLATTACHSHADERPROC, true) \
	X(glLinkProgram, PFNGLLINKPROGRAMPROC, true) \
	X(glGetAttribLocation, PFNGLGETATTRIBLOCATIONPROC, true) \
	X(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC, true) \
	X(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC, true) \
	X(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC, true) \
	X(glShaderSource, PFNGLSHADERSOURCEPROC, true) \
	X(glCompileShader, PFNGLCOMPILESHADERPROC, true) \
	X(glGetShaderiv, PFNGLGETSHADERIVPROC, true) \
	X(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC, true) \
	X(glCreateShader, PFNGLCREATESHADERPROC, true) \
	X(glBlendFunc, PFN_glBlendFunc, true) \
	X(glEnable, PFN_glEnable, true) \
	X(glDisable, PFN_glDisable, true) \
	X(glFrontFace, PFN_glFrontFace, true) \
	X(glCullFace, PFN_glCullFace, true) \
	X(glScissor, PFN_glScissor, true) \
	X(glViewport, PFN_glViewport, true) \
	X(glClearColor, PFN_glClearColor, true) \
	X(glClear, PFN_glClear, true) \
	X(glClearDepthf, PFNGLCLEARDEPTHFPROC, false) \
	X(glClearDepth, PFN_glClearDepth, false) \
	X(glClearStencil, PFN_glClearStencil, true) \
	X(glDepthMask, PFN_glDepthMask, true) \
	X(glDepthFunc, PFN_glDepthFunc, true) \
	X(glStencilFunc, PFN_glStencilFunc, true) \
	X(glStencilOp, PFN_glStencilOp, true) \
	X(glStencilFuncSeparate, PFNGLSTENCILFUNCSEPARATEPROC, false) \
	X(glStencilOpSeparate, PFNGLSTENCILOPSEPARATEPROC, false) \
	X(glColorMask, PFN_glColorMask, true) \
	X(glActiveTexture, PFNGLACTIVETEXTUREPROC, true) \
	X(glDeleteTextures, PFN_glDeleteTextures, true) \
	X(glGenTextures, PFN_glGenTextures, true) \
	X(glBindTexture, PFN_glBindTexture, true) \
	X(glTexImage2D, PFN_glTexImage2D, true) \
	X(glTexParameteri, PFN_glTexParameteri, true) \
	X(glGetError, PFN_glGetError, true) \
	X(glDrawArrays, PFN_glDrawArrays, true) \
	X(glGetProgramiv, PFNGLGETPROGRAMIVPROC, true) \
	X(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC, true)

// Declares one pointer per X entry, named after the OpenGL function with "_ptr" appended. For
// example, X(glClear, PFN_glClear, true) becomes extern PFN_glClear glClear_ptr;. The required
// flag is ignored by this expansion: it matters only to required_among. Since these are extern
// declarations, each pointer needs exactly one definition in some translation unit before a use of
// it can link. Callers go through the pointer, never the plain name. For an entry marked false,
// such as glClearDepthf_ptr or glStencilOpSeparate_ptr, the caller must test for null and pick the
// other path.
#define TAV_GL_DECLARE_POINTER(name, type, required) extern type name##_ptr;
// Expanding the list here means an entry added to TAV_GL_FUNCTIONS gets its declaration without
// any other edit. The pointers hold usable addresses only between load_gl_functions, which needs a
// current context, and clear_gl_functions. Any call outside that span goes through a pointer that
// may be null. Even after loading, a required name that load_gl_functions reported as still
// missing stays null, and drawing cannot work. The helper macro is undefined right after, so every
// file that includes this header may define its own macro with that name.
TAV_GL_FUNCTIONS(TAV_GL_DECLARE_POINTER)
#undef TAV_GL_DECLARE_POINTER

namespace internal {

// Fills the table from the current context. glClearDepth is fetched only when
// glClearDepthf is missing. Returns the names of the entry points still null.
std::vector<std::string> load_gl_functions();

// The names of required entry points among those (drawing cannot work without them).
std::vector<std::string> required_among(const std::vector<std::string> &missing);

// Every pointer back to null (after the context is gone).
void clear_gl_functions();

} // namespace internal

} // namespace tav::gfx
