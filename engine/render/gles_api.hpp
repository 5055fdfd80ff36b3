// The OpenGL ES 2.0 functions the GLES backend calls, looked up at run time in the system's
// libGLESv2 (Android's, or libglvnd's on the desktop), so that nothing else of the engine, and
// no program that never draws with GLES, depends on that library. Only ES 2.0 core functions.
#pragma once

#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 0  // every call goes through the table below
#endif
#include <GLES2/gl2.h>

namespace eng {

#define ENG_GLES_FUNCTIONS(X)                                        \
  X(ActiveTexture, PFNGLACTIVETEXTUREPROC)                           \
  X(AttachShader, PFNGLATTACHSHADERPROC)                             \
  X(BindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC)                 \
  X(BindBuffer, PFNGLBINDBUFFERPROC)                                 \
  X(BindTexture, PFNGLBINDTEXTUREPROC)                               \
  X(BlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC)                   \
  X(BlendEquation, PFNGLBLENDEQUATIONPROC)                           \
  X(BufferData, PFNGLBUFFERDATAPROC)                                 \
  X(Clear, PFNGLCLEARPROC)                                           \
  X(ClearColor, PFNGLCLEARCOLORPROC)                                 \
  X(ColorMask, PFNGLCOLORMASKPROC)                                   \
  X(CompileShader, PFNGLCOMPILESHADERPROC)                           \
  X(CreateProgram, PFNGLCREATEPROGRAMPROC)                           \
  X(CreateShader, PFNGLCREATESHADERPROC)                             \
  X(DeleteBuffers, PFNGLDELETEBUFFERSPROC)                           \
  X(DeleteProgram, PFNGLDELETEPROGRAMPROC)                           \
  X(DeleteShader, PFNGLDELETESHADERPROC)                             \
  X(DeleteTextures, PFNGLDELETETEXTURESPROC)                         \
  X(Disable, PFNGLDISABLEPROC)                                       \
  X(DrawElements, PFNGLDRAWELEMENTSPROC)                             \
  X(Enable, PFNGLENABLEPROC)                                         \
  X(EnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC)       \
  X(Finish, PFNGLFINISHPROC)                                         \
  X(GenBuffers, PFNGLGENBUFFERSPROC)                                 \
  X(GenTextures, PFNGLGENTEXTURESPROC)                               \
  X(GetError, PFNGLGETERRORPROC)                                     \
  X(GetIntegerv, PFNGLGETINTEGERVPROC)                               \
  X(GetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)                   \
  X(GetProgramiv, PFNGLGETPROGRAMIVPROC)                             \
  X(GetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)                     \
  X(GetShaderiv, PFNGLGETSHADERIVPROC)                               \
  X(GetString, PFNGLGETSTRINGPROC)                                   \
  X(GetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)                 \
  X(IsProgram, PFNGLISPROGRAMPROC)                                   \
  X(LinkProgram, PFNGLLINKPROGRAMPROC)                               \
  X(PixelStorei, PFNGLPIXELSTOREIPROC)                               \
  X(ReadPixels, PFNGLREADPIXELSPROC)                                 \
  X(ShaderSource, PFNGLSHADERSOURCEPROC)                             \
  X(TexImage2D, PFNGLTEXIMAGE2DPROC)                                 \
  X(TexParameteri, PFNGLTEXPARAMETERIPROC)                           \
  X(Uniform1i, PFNGLUNIFORM1IPROC)                                   \
  X(Uniform2f, PFNGLUNIFORM2FPROC)                                   \
  X(UseProgram, PFNGLUSEPROGRAMPROC)                                 \
  X(VertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)               \
  X(Viewport, PFNGLVIEWPORTPROC)

struct GlesApi {
#define ENG_GLES_MEMBER(name, type) type name = nullptr;
  ENG_GLES_FUNCTIONS(ENG_GLES_MEMBER)
#undef ENG_GLES_MEMBER
};

// The table, loaded on first use and kept for the process; null (with one log line) when the
// library or one of its functions is not there.
const GlesApi* loadGles();

}  // namespace eng
