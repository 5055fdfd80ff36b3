package com.bellhop.game.test;

/**
 * The JVM test's stand-in for GLSurfaceView's EGL setup on the phone: a GLES 2 context with the
 * asked attributes on a pbuffer of Mesa's surfaceless EGL, current on the calling thread (native
 * side: host/android/tests/egl_pbuffer_jni.cpp). Destroying it loses the context, as a phone
 * does when the app is paused.
 */
final class EglPbuffer {
  static {
    System.loadLibrary("bellhop_egl_test");
  }

  private long handle;
  private int width;
  private int height;

  private EglPbuffer(long handle, int width, int height) {
    this.handle = handle;
    this.width = width;
    this.height = height;
  }

  /** {@code attributes}: {red, green, blue, alpha, depth, stencil}; throws when EGL cannot. */
  static EglPbuffer create(int[] attributes, int width, int height) {
    return new EglPbuffer(nativeCreate(attributes, width, height), width, height);
  }

  /** What the chosen configuration has, in the order of the attributes. */
  int[] sizes() {
    return nativeSizes(handle);
  }

  /** The same context on a surface of another size (a rotation), current. */
  void resize(int newWidth, int newHeight) {
    nativeResize(handle, newWidth, newHeight);
    width = newWidth;
    height = newHeight;
  }

  int width() {
    return width;
  }

  int height() {
    return height;
  }

  /** The surface as RGBA bytes, top row first. */
  byte[] readPixels() {
    return nativeReadPixels(handle);
  }

  /** The context and its surface go; nothing is current afterwards. */
  void destroy() {
    nativeDestroy(handle);
    handle = 0;
  }

  private static native long nativeCreate(int[] attributes, int width, int height);

  private static native int[] nativeSizes(long handle);

  private static native void nativeResize(long handle, int width, int height);

  private static native byte[] nativeReadPixels(long handle);

  private static native void nativeDestroy(long handle);
}
