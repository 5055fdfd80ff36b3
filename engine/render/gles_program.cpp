/*
 * Builds the one shader pair that places vertices given in frame pixels and multiplies a picture's
 * texels by the vertex colour. Building compiles both shaders, fixes the attribute slots, links,
 * and looks up the uniforms; only a complete success is stored. After that, use() selects the
 * program and sets its uniforms for a frame size.
 */
#include "engine/render/gles_program.hpp"

#include <vector>

namespace eng {
namespace {

// uFrameScale is (2 / width, -2 / height), so in a 960 × 640 frame pixel (0, 0) lands at (-1, 1),
// the top left, and (960, 640) at (1, -1), the bottom right.
constexpr const char* kVertexShader = R"(
attribute vec2 aPosition;
attribute vec4 aColour;
attribute vec2 aTexCoord;
uniform vec2 uFrameScale;
varying vec4 vColour;
varying vec2 vTexCoord;
void main() {
  gl_Position = vec4(aPosition * uFrameScale + vec2(-1.0, 1.0), 0.0, 1.0);
  vColour = aColour;
  vTexCoord = aTexCoord;
}
)";

// Texture coordinates need high precision where the GPU has it: medium precision resolves
// only about a 1024th, less than a texel of a large picture.
constexpr const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D uPicture;
varying vec4 vColour;
varying vec2 vTexCoord;
void main() {
  gl_FragColor = texture2D(uPicture, vTexCoord) * vColour;
}
)";

std::string infoLog(const GlesApi& gl, GLuint object, bool program) {
  GLint length = 0;
  (program ? gl.GetProgramiv : gl.GetShaderiv)(object, GL_INFO_LOG_LENGTH, &length);
  // GL's length counts the closing zero and is 0 when there is no log; one zeroed char then still
  // makes a valid empty string.
  std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  if (program)
    gl.GetProgramInfoLog(object, static_cast<GLsizei>(text.size()), nullptr, text.data());
  else
    gl.GetShaderInfoLog(object, static_cast<GLsizei>(text.size()), nullptr, text.data());
  return text.data();
}

// Returns 0 with `problem` filled in on failure; otherwise the caller must delete the shader.
GLuint compile(const GlesApi& gl, GLenum kind, const char* source, std::string& problem) {
  const GLuint shader = gl.CreateShader(kind);
  if (!shader) {
    problem = "cannot create a shader";
    return 0;
  }
  gl.ShaderSource(shader, 1, &source, nullptr);
  gl.CompileShader(shader);
  GLint ok = GL_FALSE;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    problem = std::string(kind == GL_VERTEX_SHADER ? "the vertex" : "the fragment") +
              " shader does not compile: " + infoLog(gl, shader, false);
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

bool GlesProgram::build(const GlesApi& gl, std::string& problem) {
  const GLuint vertex = compile(gl, GL_VERTEX_SHADER, kVertexShader, problem);
  if (!vertex) return false;
  const GLuint fragment = compile(gl, GL_FRAGMENT_SHADER, kFragmentShader, problem);
  if (!fragment) {
    gl.DeleteShader(vertex);
    return false;
  }
  const GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vertex);
  gl.AttachShader(program, fragment);
  // Slots take effect only at linking, so they are bound before it; the backend's attribute
  // pointers use the same constants.
  gl.BindAttribLocation(program, kPosition, "aPosition");
  gl.BindAttribLocation(program, kColour, "aColour");
  gl.BindAttribLocation(program, kTexCoord, "aTexCoord");
  gl.LinkProgram(program);
  // The shaders go with the program.
  gl.DeleteShader(vertex);
  gl.DeleteShader(fragment);
  GLint ok = GL_FALSE;
  gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    problem = "the shaders do not link: " + infoLog(gl, program, true);
    gl.DeleteProgram(program);
    return false;
  }
  program_ = program;
  frameScale_ = gl.GetUniformLocation(program, "uFrameScale");
  picture_ = gl.GetUniformLocation(program, "uPicture");
  return true;
}

void GlesProgram::release(const GlesApi& gl) {
  if (program_) gl.DeleteProgram(program_);
  program_ = 0;
}

void GlesProgram::use(const GlesApi& gl, int frameWidth, int frameHeight) const {
  // Uniform calls act on the program in use, so this comes first.
  gl.UseProgram(program_);
  gl.Uniform2f(frameScale_, 2.f / static_cast<float>(frameWidth), -2.f / static_cast<float>(frameHeight));
  // Texture unit 0, the one the backend makes active before binding pictures.
  gl.Uniform1i(picture_, 0);
}

}  // namespace eng
