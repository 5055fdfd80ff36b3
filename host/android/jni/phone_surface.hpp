// The game's end of the phone's GL surface (GLSurfaceView), on the game's thread: a GLES
// renderer into the context the Java side made current, kept at the surface's size, rebuilt
// when a new context replaces a lost one, and a frame drawn for every step. The JNI entries
// nativeSurfaceCreated, nativeSurfaceChanged and nativeStep call it; so does the native test.
#pragma once

#include "engine/platform/engine.hpp"

namespace bellhop::jni {

class PhoneSurface {
 public:
  explicit PhoneSurface(eng::Engine& engine) : engine_(engine) {}

  // A new context is current (GLSurfaceView's onSurfaceCreated: the first one, or the one made
  // after the last was lost): the renderer is made in it, or every GL object it had is made
  // again. False (with a log line) when nothing can be drawn in it.
  bool created();
  // The surface's size in pixels (onSurfaceChanged: the first size, a rotation, a split screen):
  // the view and the renderer follow it. False (with a log line) for a size that is not one.
  bool changed(int width, int height);
  // Steps `frames` frames (none is fine: a display faster than the game's 30 frames a second)
  // and draws the moment reached, and every frame a capture waits for; without a surface only
  // those (whose captures then fail, as there is nothing to read).
  void step(int frames);

  bool drawing() const;

 private:
  eng::Engine& engine_;
};

}  // namespace bellhop::jni
