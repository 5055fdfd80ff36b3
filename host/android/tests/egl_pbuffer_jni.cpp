// The native side of com.bellhop.game.test.EglPbuffer: the JVM test's stand-in for what
// GLSurfaceView's EGL setup gives the phone's renderer thread (a current GLES 2 context with the
// game's attributes), here a pbuffer on Mesa's surfaceless EGL. Test code only: never in the app.
#include <jni.h>

#include <memory>
#include <string>

#include "egl_pbuffer.hpp"

using bellhop::testing_egl::ConfigSizes;
using bellhop::testing_egl::EglPbuffer;

namespace {

// ThrowNew only leaves the exception pending and native execution carries on, so callers return
// straight afterwards. If the class isn't found, FindClass has already left its own error pending.
void throwProblem(JNIEnv* env, const std::string& problem) {
  if (jclass error = env->FindClass("java/lang/IllegalStateException")) env->ThrowNew(error, problem.c_str());
}

// The handle is the bare pointer that nativeCreate gave out. Nothing is checked here, so sizes,
// resize and readPixels need a handle that is non-zero and not yet destroyed.
EglPbuffer* from(jlong handle) { return reinterpret_cast<EglPbuffer*>(handle); }

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_bellhop_game_test_EglPbuffer_nativeCreate(JNIEnv* env, jclass, jintArray attributes,
                                                                            jint width, jint height) {
  // The length is settled before the copy because the six values fill ConfigSizes by position;
  // their order must stay that of its fields.
  if (!attributes || env->GetArrayLength(attributes) != 6) {
    throwProblem(env, "the attributes are {red, green, blue, alpha, depth, stencil}");
    return 0;
  }
  jint a[6];
  env->GetIntArrayRegion(attributes, 0, 6, a);
  std::string problem;
  auto pbuffer = EglPbuffer::create(ConfigSizes{a[0], a[1], a[2], a[3], a[4], a[5]}, width, height, problem);
  if (!pbuffer) {
    throwProblem(env, problem);
    return 0;
  }
  // Ownership passes to the Java side here: from now on only nativeDestroy frees the object.
  return reinterpret_cast<jlong>(pbuffer.release());
}

JNIEXPORT jintArray JNICALL Java_com_bellhop_game_test_EglPbuffer_nativeSizes(JNIEnv* env, jclass, jlong handle) {
  // These are the chosen configuration's sizes, so depth and stencil may be larger than what
  // nativeCreate was asked for.
  const ConfigSizes& s = from(handle)->sizes();
  const jint values[] = {s.red, s.green, s.blue, s.alpha, s.depth, s.stencil};
  jintArray out = env->NewIntArray(6);
  // A null array means the JVM could not allocate it and has an OutOfMemoryError pending; null is
  // then returned as it is.
  if (out) env->SetIntArrayRegion(out, 0, 6, values);
  return out;
}

JNIEXPORT void JNICALL Java_com_bellhop_game_test_EglPbuffer_nativeResize(JNIEnv* env, jclass, jlong handle,
                                                                          jint width, jint height) {
  std::string problem;
  if (!from(handle)->resize(width, height, problem)) throwProblem(env, problem);
}

JNIEXPORT jbyteArray JNICALL Java_com_bellhop_game_test_EglPbuffer_nativeReadPixels(JNIEnv* env, jclass,
                                                                                    jlong handle) {
  const auto pixels = from(handle)->readPixels();
  // Four bytes a pixel: a 480 x 320 surface gives 614400 bytes.
  jbyteArray out = env->NewByteArray(static_cast<jsize>(pixels.size()));
  if (out)
    env->SetByteArrayRegion(out, 0, static_cast<jsize>(pixels.size()), reinterpret_cast<const jbyte*>(pixels.data()));
  return out;
}

// Handle 0 is harmless, as deleting null does nothing. Any other handle is dead after this call
// and must not be used again.
JNIEXPORT void JNICALL Java_com_bellhop_game_test_EglPbuffer_nativeDestroy(JNIEnv*, jclass, jlong handle) {
  delete from(handle);
}

}  // extern "C"
