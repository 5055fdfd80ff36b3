package com.bellhop.game.test;

import com.bellhop.game.NativeBridge;
import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;
import javax.imageio.ImageIO;

/**
 * The phone's drawing through NativeBridge, called as docs/android.md tells the Java side to call
 * it from a GLSurfaceView: the EGL context is made with the attributes nativeContextAttributes
 * gives (here on a pbuffer of Mesa's surfaceless EGL, see {@link EglPbuffer}) on the game's
 * thread; nativeStart and nativeSurfaceCreated from onSurfaceCreated, nativeSurfaceChanged from
 * onSurfaceChanged, nativeStep(1) from every onDrawFrame, nativeTouch for the finger. Each frame
 * read back from the surface is compared with the headless rasteriser's frame of the same moment
 * (nativeHeadlessFrame): the main menu, a job step, a lost context mid-job, a rotation, the
 * dress-up's photo and a loss while it is taken.
 *
 * <p>Usage: {@code java -Xcheck:jni -Djava.library.path=DIR -cp CLASSES
 * com.bellhop.game.test.GlesFramesTest ASSET_ROOT WORK_DIR}
 */
public final class GlesFramesTest {
  private static final int WIDTH = 800;
  private static final int HEIGHT = 480;
  // Root mean square of the colour channels' differences, in percent of full scale. The same
  // moment drawn by the GPU and by the headless rasteriser differs by their rounding and their
  // rules for pixels on an edge (0.12-0.25 % measured on llvmpipe); frames six apart differ by
  // more than 1 % wherever something moves.
  private static final double SAME_MOMENT = 0.6;

  private static final Checks checks = new Checks();
  private static final List<String> received = new ArrayList<>();
  private static EglPbuffer surface;
  private static int[] attributes;

  public static void main(String[] args) throws Exception {
    if (args.length != 2) {
      System.err.println("usage: GlesFramesTest ASSET_ROOT WORK_DIR");
      System.exit(2);
    }
    final String assets = args[0];
    Files.createDirectories(Paths.get(args[1]));
    final Path work = Files.createTempDirectory(Paths.get(args[1]), "gles-");
    final Path settings = work.resolve("settings.json");
    final Path photo = work.resolve("files").resolve("GalleryImageName.png");
    NativeBridge.setListener(received::add);

    // ---- the context the game asks for, made before the game exists ----
    attributes = NativeBridge.nativeContextAttributes();
    checks.check("nativeContextAttributes is {8, 8, 8, 8, 24, 8} before the start (got "
        + Arrays.toString(attributes) + ")", Arrays.equals(attributes, new int[] {8, 8, 8, 8, 24, 8}));
    checks.check("nativeContextAttributes answers on any thread",
        Arrays.equals(onAnotherThread(NativeBridge::nativeContextAttributes), attributes));

    // ---- onSurfaceCreated: the start, then the surface ----
    checks.check("nativeStart", NativeBridge.nativeStart(settings.toString(), assets, WIDTH, HEIGHT));
    checks.expect("nativeSurfaceCreated: called from a thread that is not the game's main thread; refused");
    checks.check("nativeSurfaceCreated from another thread is refused",
        !onAnotherThread(NativeBridge::nativeSurfaceCreated));
    checks.end();
    checks.expect("no OpenGL ES context is current");
    checks.check("nativeSurfaceCreated with no context current draws nothing (false)",
        !NativeBridge.nativeSurfaceCreated());
    checks.end();
    NativeBridge.nativeStep(1);  // still without a surface: nothing drawn, nothing breaks
    surface = EglPbuffer.create(attributes, WIDTH, HEIGHT);
    checks.check("the configuration has the sizes asked for (got " + Arrays.toString(surface.sizes()) + ")",
        Arrays.equals(surface.sizes(), attributes));
    checks.check("nativeSurfaceCreated in the new context", NativeBridge.nativeSurfaceCreated());
    NativeBridge.nativeSurfaceChanged(WIDTH, HEIGHT);

    // ---- onDrawFrame: every step is drawn ----
    steps(1);
    compare("the first frame");
    seconds(8);
    checks.check("the main menu is drawn: not black", !isBlack(surface.readPixels()));
    compare("the main menu");

    tap("play");
    seconds(3.5);
    tap("btn1");
    seconds(5.5);
    tap("grid/btn1");
    seconds(2.5);
    drag("b1", "dummy");
    steps(2);
    final byte[] step = surface.readPixels();
    compare("a job step (the first thing flying into the bin)");
    steps(6);
    final double sixApart = rmse(step, NativeBridge.nativeHeadlessFrame());
    checks.check(String.format("the job step against the headless frame six frames later: %.3f %% > %.1f %%",
        sixApart, SAME_MOMENT), sixApart > SAME_MOMENT);

    // ---- the context is lost mid-job (twice in a row): onSurfaceCreated again ----
    for (int loss = 0; loss < 2; ++loss) {
      surface.destroy();
      surface = EglPbuffer.create(attributes, WIDTH, HEIGHT);
      checks.check("nativeSurfaceCreated after loss " + (loss + 1), NativeBridge.nativeSurfaceCreated());
      NativeBridge.nativeSurfaceChanged(WIDTH, HEIGHT);
    }
    final long frames = NativeBridge.nativeGetFrameCount();
    steps(1);
    checks.check("after the losses one step is one frame: the clock goes on where it was",
        NativeBridge.nativeGetFrameCount() == frames + 1);
    compare("the first frame in the new context");

    // ---- a rotation: onSurfaceChanged with the new size ----
    surface.resize(HEIGHT, WIDTH);
    NativeBridge.nativeSurfaceChanged(HEIGHT, WIDTH);
    steps(1);
    compare("the job, on a portrait surface");
    surface.resize(WIDTH, HEIGHT);
    NativeBridge.nativeSurfaceChanged(WIDTH, HEIGHT);
    steps(1);
    compare("the job, back on the landscape surface");

    // ---- the dress-up's photo ----
    seconds(2.5);  // the step's animation (no touches meanwhile)
    tap("home");
    seconds(3.5);
    tap("play");
    seconds(3.5);
    tap("btn5");
    seconds(3.6);
    tap("btn1");
    seconds(0.55);
    tap("dress2");
    seconds(0.8);
    received.clear();
    tap("capture");
    steps(1);  // the frame the capture waits for
    comparePhoto(photo, "the photo");
    steps(1);
    checks.check("the host is asked to save the photo (got " + received + ")",
        received.contains("{\"calling_method_name\":\"savePhoto\"}"));
    Files.delete(photo);
    seconds(1);
    tap("capture");
    surface.destroy();  // lost before the frame the capture waits for
    surface = EglPbuffer.create(attributes, WIDTH, HEIGHT);
    checks.check("nativeSurfaceCreated during the photo", NativeBridge.nativeSurfaceCreated());
    NativeBridge.nativeSurfaceChanged(WIDTH, HEIGHT);
    steps(1);
    comparePhoto(photo, "the photo taken in the new context");

    NativeBridge.nativeStop();
    surface.destroy();
    final int code = checks.finish();
    if (checks.allPassed()) deleteTree(work);
    System.exit(code);
  }

  // ---- the Java side's calls ----

  private static void steps(int frames) {
    for (int i = 0; i < frames; ++i) NativeBridge.nativeStep(1);
  }

  private static void seconds(double s) {
    steps((int) Math.round(s * 30));
  }

  private static float[] locate(String path) {
    float[] at = NativeBridge.nativeLocate(path);
    if (at == null) throw new IllegalStateException("no node " + path + " on stage");
    return at;
  }

  private static void tap(String path) {
    float[] at = locate(path);
    NativeBridge.nativeTouch(0, at[0], at[1]);  // MotionEvent.ACTION_DOWN
    NativeBridge.nativeTouch(1, at[0], at[1]);  // ACTION_UP
  }

  private static void drag(String from, String to) {
    float[] a = locate(from);
    float[] b = locate(to);
    NativeBridge.nativeTouch(0, a[0], a[1]);
    for (int i = 1; i <= 10; ++i) {
      steps(1);
      float f = i / 10f;
      NativeBridge.nativeTouch(2, a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f);  // ACTION_MOVE
    }
    NativeBridge.nativeTouch(1, b[0], b[1]);
  }

  // ---- the frames ----

  private static void compare(String moment) {
    final byte[] shown = surface.readPixels();
    final byte[] expected = NativeBridge.nativeHeadlessFrame();
    final double d = rmse(shown, expected);
    checks.check(String.format("%s (%dx%d): %.3f %% from the headless frame, under %.1f %%", moment, surface.width(),
        surface.height(), d, SAME_MOMENT), d < SAME_MOMENT);
  }

  private static void comparePhoto(Path file, String what) throws IOException {
    final byte[] expected = NativeBridge.nativeHeadlessFrame();  // still the photo's moment
    if (!Files.exists(file)) {
      checks.check(what + ": " + file + " was written", false);
      return;
    }
    final BufferedImage image = ImageIO.read(file.toFile());
    final boolean sized = image.getWidth() == WIDTH && image.getHeight() == HEIGHT;
    final byte[] pixels = new byte[WIDTH * HEIGHT * 4];
    for (int y = 0; sized && y < HEIGHT; ++y) {
      for (int x = 0; x < WIDTH; ++x) {
        int argb = image.getRGB(x, y);
        int at = (y * WIDTH + x) * 4;
        pixels[at] = (byte) (argb >> 16);
        pixels[at + 1] = (byte) (argb >> 8);
        pixels[at + 2] = (byte) argb;
        pixels[at + 3] = (byte) 255;
      }
    }
    final double d = sized ? rmse(pixels, expected) : 100;
    checks.check(String.format("%s (%dx%d): %.3f %% from the headless frame, under %.1f %%", what, image.getWidth(),
        image.getHeight(), d, SAME_MOMENT), d < SAME_MOMENT);
  }

  /** RGBA frames of one size; alpha left out. 100 when the sizes differ. */
  static double rmse(byte[] a, byte[] b) {
    if (a == null || b == null || a.length != b.length || a.length == 0) return 100;
    double sum = 0;
    for (int i = 0; i < a.length; ++i) {
      if (i % 4 == 3) continue;
      int d = (a[i] & 0xFF) - (b[i] & 0xFF);
      sum += (double) d * d;
    }
    return 100 * Math.sqrt(sum / (a.length / 4 * 3.0)) / 255;
  }

  private static boolean isBlack(byte[] rgba) {
    for (int i = 0; i < rgba.length; ++i)
      if (i % 4 != 3 && rgba[i] != 0) return false;
    return true;
  }

  private interface Call<T> {
    T run();
  }

  private static <T> T onAnotherThread(Call<T> call) throws InterruptedException {
    final List<T> result = new ArrayList<>();
    Thread t = new Thread(() -> result.add(call.run()), "another-thread");
    t.start();
    t.join();
    return result.get(0);
  }

  private static void deleteTree(Path root) throws IOException {
    try (Stream<Path> paths = Files.walk(root)) {
      for (Path p : (Iterable<Path>) paths.sorted(Comparator.reverseOrder())::iterator) Files.delete(p);
    }
  }
}
