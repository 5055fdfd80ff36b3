package com.bellhop.game;

/**
 * The host's end of the JSON message bridge to the native game (libbellhop_jni). See
 * docs/jni.md.
 *
 * <p>Threads: the thread that calls {@link #nativeStart} becomes the game's main thread (on the
 * phone, the GL renderer thread; see docs/android.md). Every method but {@link
 * #nativePostMessage} and {@link #nativeContextAttributes} belongs to that thread and is refused
 * (with a log line) anywhere else. {@link #nativePostMessage} may be called from any thread: the
 * message is queued and reaches the game at the start of the next frame.
 * Messages from the game arrive on the main thread, during nativeStart, nativeStep or
 * nativeStop, through the {@link Listener}.
 */
public final class NativeBridge {
  static {
    System.loadLibrary("bellhop_jni");
  }

  /** Receives every message the game sends: one JSON object, non-ASCII text as \\u escapes. */
  @FunctionalInterface
  public interface Listener {
    void onGameMessage(String json);
  }

  private static volatile Listener listener;

  private NativeBridge() {}

  /** Sets (or, with null, removes) the receiver of the game's messages. */
  public static void setListener(Listener newListener) {
    listener = newListener;
  }

  /** Called by the native side on the game's main thread, once per message. */
  static void onGameMessage(String json) {
    Listener current = listener;
    if (current != null) current.onGameMessage(json);
  }

  /**
   * Creates the game on the calling thread, which becomes its main thread, and runs the launch
   * (which already sends "loadAdMobBanner"). Settings live in {@code settingsFile}; the files the
   * game writes go to the folder "files" beside it; assets are read from {@code assetRoot}. The
   * frame is the drawing surface's size in pixels. False (and a log line) if the game is
   * already running or the size is not positive.
   */
  public static native boolean nativeStart(
      String settingsFile, String assetRoot, int frameWidth, int frameHeight);

  /** Any thread: queues one JSON message for the game; applied at the next frame's start. */
  public static native void nativePostMessage(String json);

  /**
   * Main thread, from GLSurfaceView.Renderer.onDrawFrame: steps that many frames of 1/30 s (0
   * when none is due yet) and, once the surface has been handed over, draws the moment reached
   * into the current GL context at the surface's size.
   */
  public static native void nativeStep(int frames);

  /**
   * Any thread, before the game or the surface exist: the GL context the game asks for, as
   * {red, green, blue, alpha, depth, stencil} bits, in the order of
   * GLSurfaceView.setEGLConfigChooser(int, int, int, int, int, int).
   */
  public static native int[] nativeContextAttributes();

  /**
   * Main thread, from onSurfaceCreated (after nativeStart): a new GL context is current, the
   * first or the one made after the last was lost. The game draws into it from the next
   * nativeStep on; after a loss every GL object is made again and the pictures of the scene are
   * uploaded again. False (and a log line) when nothing can be drawn in it.
   */
  public static native boolean nativeSurfaceCreated();

  /** Main thread, from onSurfaceChanged: the surface's size in pixels (the first, a rotation). */
  public static native void nativeSurfaceChanged(int width, int height);

  /**
   * Main thread (through queueEvent), from onTouchEvent: the first finger, with
   * MotionEvent.getActionMasked() (ACTION_DOWN 0, ACTION_UP 1, ACTION_MOVE 2, ACTION_CANCEL 3)
   * and its position in the view's pixels (getX(), getY()).
   */
  public static native void nativeTouch(int action, float x, float y);

  /** Main thread (through queueEvent), from onBackPressed: the back key, released. */
  public static native void nativeBackKey();

  /**
   * Main thread, for tests: the centre of the first node named by {@code path} ("a/b") in the
   * running scene, {x, y} in surface pixels; null when there is none.
   */
  public static native float[] nativeLocate(String path);

  /**
   * Main thread, for tests: the moment on stage drawn by the headless rasteriser at the frame
   * size, RGBA bytes with the top row first.
   */
  public static native byte[] nativeHeadlessFrame();

  /**
   * Main thread, from the activity's onPause: the app went to the background. The game's clock
   * stands still (nativeStep steps nothing; posted messages wait for the foreground), its
   * settings reach the disk and its sound is paused. A second call changes nothing.
   */
  public static native void nativeEnterBackground();

  /**
   * Main thread, from the activity's onResume: the app is back; frames and sound go on. A call
   * while not in the background changes nothing.
   */
  public static native void nativeEnterForeground();

  /** Main thread, for tests: the game sends {@code name} with one string parameter, or none when {@code paramKey} is null. */
  public static native void nativeSendFromGame(String name, String paramKey, String paramValue);

  /** Main thread, for tests: a value of the game's settings store. */
  public static native boolean nativeGetBool(String key, boolean fallback);

  public static native int nativeGetInt(String key, int fallback);

  /** Main thread, for tests: how many frames the game's clock has run; -1 when refused. */
  public static native long nativeGetFrameCount();

  /** Main thread: destroys the game; its settings reach the disk. */
  public static native void nativeStop();
}
