package com.bellhop.game.test;

import com.bellhop.game.NativeBridge;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CountDownLatch;
import java.util.stream.Stream;

/**
 * Drives the real native game through NativeBridge in this JVM: the test of docs/jni.md.
 *
 * <p>Usage: {@code java -Xcheck:jni -Djava.library.path=DIR -cp CLASSES
 * com.bellhop.game.test.NativeBridgeTest ASSET_ROOT WORK_DIR}
 *
 * <p>Prints one line per check and exits non-zero when one failed. What the native side writes to
 * standard error cannot be read from inside this process, so checks of those lines are announced
 * on standard error between "@@expect TEXT" (or "@@forbid TEXT") and "@@end" markers, and
 * {@link CheckJniLauncher} verifies them (it also fails the run on any -Xcheck:jni WARNING).
 */
public final class NativeBridgeTest {
  private static final String BANNER = "{\"calling_method_name\":\"loadAdMobBanner\"}";
  private static final String HIDE_AD = "{\"calling_method_name\":\"hideAd\"}";
  private static final int MANY = 10_000;

  private static final Checks checks = new Checks();

  /** What the host received, with the thread each message came on. */
  private static final List<String> received = new ArrayList<>();
  private static final List<Thread> receivedOn = new ArrayList<>();
  private static Thread mainThread;

  public static void main(String[] args) throws Exception {
    if (args.length != 2) {
      System.err.println("usage: NativeBridgeTest ASSET_ROOT WORK_DIR");
      System.exit(2);
    }
    final String assets = args[0];
    Files.createDirectories(Paths.get(args[1]));
    final Path work = Files.createTempDirectory(Paths.get(args[1]), "run-");
    final Path settingsFile = work.resolve("settings.json");
    mainThread = Thread.currentThread();
    NativeBridge.setListener(NativeBridgeTest::record);

    // ---- before the start ----
    expect("nativeStep: the game is not running; refused");
    NativeBridge.nativeStep(1);
    end();
    check("before the start, reading a setting gives the fallback",
        NativeBridge.nativeGetInt("adData", -7) == -7);
    expect("nativeEnterBackground: the game is not running; refused");
    NativeBridge.nativeEnterBackground();
    end();
    check("before the start, the frame count is refused (-1)", NativeBridge.nativeGetFrameCount() == -1);
    check("before the start, nothing reached the host", received.isEmpty());

    // ---- the start ----
    boolean started = NativeBridge.nativeStart(settingsFile.toString(), assets, 1280, 720);
    check("nativeStart returns true", started);
    check("the launch sent exactly " + BANNER + " (got " + received + ")",
        received.size() == 1 && received.get(0).equals(BANNER));
    check("the launch's message came on the main thread", allOnMainThread());
    check("the launch wrote bool justOnce = true", NativeBridge.nativeGetBool("justOnce", false));

    expect("nativeStart: the game is already running; refused");
    check("a second nativeStart returns false",
        !NativeBridge.nativeStart(settingsFile.toString(), assets, 1280, 720));
    end();
    NativeBridge.nativeStep(2);
    received.clear();

    // ---- a banner height from the host ----
    int adDataBefore = NativeBridge.nativeGetInt("adData", -1);
    NativeBridge.nativePostMessage(banner("90"));
    check("a posted message is not applied before the next frame",
        received.isEmpty() && NativeBridge.nativeGetInt("adData", -1) == adDataBefore
            && !NativeBridge.nativeGetBool("scaleY", false));
    NativeBridge.nativeStep(1);
    check("returnFromBanner 90 then one frame: the host received exactly " + HIDE_AD
        + " (got " + received + ")", received.size() == 1 && received.get(0).equals(HIDE_AD));
    check("int adData is 90", NativeBridge.nativeGetInt("adData", -1) == 90);
    check("bool scaleY is true", NativeBridge.nativeGetBool("scaleY", false));
    check("hideAd came on the main thread", allOnMainThread());
    received.clear();

    // ---- text that is not JSON ----
    expect("error: on line 1: ");
    NativeBridge.nativePostMessage("this is not JSON {");
    NativeBridge.nativeStep(1);
    end();
    check("text that is not JSON changes nothing: adData still 90, scaleY still true",
        NativeBridge.nativeGetInt("adData", -1) == 90 && NativeBridge.nativeGetBool("scaleY", false));
    check("text that is not JSON sends nothing", received.isEmpty());

    // ---- non-ASCII text from the game ----
    final String text = "h\u00e9llo \u2603 \uD83C\uDF88";  // "héllo ☃ 🎈"
    NativeBridge.nativeSendFromGame("showText", "text", text);
    check("the game's message with non-ASCII text arrived (got " + received + ")", received.size() == 1);
    if (received.size() == 1) {
      String raw = received.get(0);
      check("the raw JSON text is pure ASCII: " + raw, raw.chars().allMatch(c -> c < 0x80));
      String lower = raw.toLowerCase(java.util.Locale.ROOT);
      check("é, ☃ and 🎈 arrive as \\u00e9, \\u2603 and the pair \\ud83c\\udf88",
          lower.contains("h\\u00e9llo \\u2603 \\ud83c\\udf88"));
      Map<String, Object> message = MiniJson.parseObject(raw);
      check("the message's name decodes to showText", "showText".equals(message.get("calling_method_name")));
      Object params = message.get("calling_method_params");
      check("the parameter decodes intact to \"" + text + "\"",
          params instanceof Map && text.equals(((Map<?, ?>) params).get("text")));
    }
    received.clear();

    // ---- non-ASCII text from the host ----
    forbid("error: on line");
    NativeBridge.nativePostMessage("{\"calling_method_name\":\"returnFromBanner\",\"calling_method_params\":"
        + "{\"note\":\"" + text + " \uD800 lone\",\"bundleid\":\"80\"}}");
    NativeBridge.nativeStep(1);
    end();
    check("a posted message holding é, ☃, 🎈 and a lone surrogate is valid JSON to the game (adData 80)",
        NativeBridge.nativeGetInt("adData", -1) == 80);
    received.clear();

    // ---- a message from another thread ----
    final Thread poster = new Thread(() -> {
      NativeBridge.nativePostMessage(banner("70"));
      NativeBridge.nativeStep(1);  // refused: not the main thread
      NativeBridge.nativeGetInt("adData", -1);  // refused too
    }, "poster");
    expect("nativeStep: called from a thread that is not the game's main thread; refused");
    poster.start();
    poster.join();
    end();
    check("a message posted from another thread is not applied before the step (adData still 80)",
        NativeBridge.nativeGetInt("adData", -1) == 80 && received.isEmpty());
    NativeBridge.nativeStep(1);
    check("after the step it is applied: adData 70 and the host received hideAd",
        NativeBridge.nativeGetInt("adData", -1) == 70 && received.equals(List.of(HIDE_AD)));
    check("the reply came on the main thread, not the poster's", allOnMainThread());
    received.clear();

    // ---- null strings ----
    expect("nativePostMessage: the message is null; taken as \"\"");
    NativeBridge.nativePostMessage(null);
    NativeBridge.nativeStep(1);
    end();
    check("nativeGetInt(null key) gives the fallback", NativeBridge.nativeGetInt(null, 5) == 5);
    check("nativeGetBool(null key) gives the fallback", NativeBridge.nativeGetBool(null, true));
    NativeBridge.nativeSendFromGame(null, null, null);
    check("null strings change nothing and send nothing",
        received.isEmpty() && NativeBridge.nativeGetInt("adData", -1) == 70);

    // ---- a listener that throws, and one that steps from inside the callback ----
    NativeBridge.setListener(json -> {
      record(json);
      throw new IllegalStateException("a listener that throws");
    });
    expect("the host's onGameMessage threw; the game goes on");
    NativeBridge.nativePostMessage(banner("60"));
    NativeBridge.nativePostMessage(banner("61"));
    NativeBridge.nativeStep(1);
    end();
    check("an exception in the listener stops neither the frame nor the next message (adData 61, 2 hideAd)",
        NativeBridge.nativeGetInt("adData", -1) == 61 && received.size() == 2);
    received.clear();
    NativeBridge.setListener(json -> {
      record(json);
      NativeBridge.nativeStep(1);
      NativeBridge.nativeStop();
    });
    expect("nativeStep: called while the game is busy");
    NativeBridge.nativePostMessage(banner("62"));
    NativeBridge.nativeStep(1);
    end();
    check("nativeStep and nativeStop from inside the listener are refused (the game still runs)",
        NativeBridge.nativeGetInt("adData", -1) == 62 && received.size() == 1);
    NativeBridge.setListener(NativeBridgeTest::record);
    received.clear();

    // ---- 10,000 messages each way ----
    // First the game is left to reach its menu, where it sends nothing by itself: the counts
    // below are then exact.
    int quietFrames = 0;
    for (int frame = 0; frame < 3000 && quietFrames < 150; ++frame) {
      int before = received.size();
      NativeBridge.nativeStep(1);
      quietFrames = received.size() == before ? quietFrames + 1 : 0;
    }
    check("the game settles (150 frames in a row without a message)", quietFrames >= 150);
    received.clear();
    receivedOn.clear();
    final Runtime runtime = Runtime.getRuntime();
    for (int i = 0; i < MANY; ++i) NativeBridge.nativePostMessage(banner(Integer.toString(100 + i % 250)));
    NativeBridge.nativeStep(1);  // all 10,000 replies are sent within this one native call
    check(MANY + " messages posted, one frame: " + MANY + " hideAd replies (got " + received.size() + ")",
        received.size() == MANY && received.stream().allMatch(HIDE_AD::equals));
    check("the last of them wins: adData " + (100 + (MANY - 1) % 250),
        NativeBridge.nativeGetInt("adData", -1) == 100 + (MANY - 1) % 250);
    received.clear();

    for (int i = 0; i < MANY; ++i) NativeBridge.nativeSendFromGame("count", "n", Integer.toString(i));
    boolean inOrder = received.size() == MANY;
    for (int i = 0; inOrder && i < MANY; ++i)
      inOrder = received.get(i).equals("{\"calling_method_name\":\"count\",\"calling_method_params\":{\"n\":\"" + i + "\"}}");
    check(MANY + " messages sent by the game arrived, in order", inOrder);
    received.clear();

    // The photo: the game asks the host to save it with a message of no parameters.
    NativeBridge.nativeSendFromGame("savePhoto", null, null);
    check("savePhoto arrived as the game sends it (got " + received + ")",
        received.equals(List.of("{\"calling_method_name\":\"savePhoto\"}")));
    received.clear();

    final int threads = 4;
    final CountDownLatch go = new CountDownLatch(1);
    List<Thread> posters = new ArrayList<>();
    for (int t = 0; t < threads; ++t) {
      final int base = t;
      Thread p = new Thread(() -> {
        try {
          go.await();
        } catch (InterruptedException e) {
          Thread.currentThread().interrupt();
        }
        for (int i = 0; i < MANY / threads; ++i) NativeBridge.nativePostMessage(banner(Integer.toString(200 + base)));
      }, "poster-" + t);
      p.start();
      posters.add(p);
    }
    go.countDown();
    for (int frame = 0; frame < 50; ++frame) NativeBridge.nativeStep(1);  // steps while they post
    for (Thread p : posters) p.join();
    NativeBridge.nativeStep(1);
    check(MANY + " messages posted by " + threads + " threads at once, while the game steps: all answered"
        + " (got " + summary(received) + ")", received.size() == MANY && allOnMainThread());
    received.clear();

    // The heap in use once everything unreachable is collected (twice, so that what the first
    // collection only queued for clean-up is gone too).
    final java.util.function.LongSupplier liveHeap = () -> {
      System.gc();
      System.gc();
      return runtime.totalMemory() - runtime.freeMemory();
    };
    final long heapBeforeRounds = liveHeap.getAsLong();
    int appliedInItsFrame = 0;
    for (int i = 0; i < MANY; ++i) {
      final int height = 200 + i % 100;
      NativeBridge.nativePostMessage(banner(Integer.toString(height)));
      NativeBridge.nativeStep(1);
      if (NativeBridge.nativeGetInt("adData", -1) == height && received.size() == i + 1) ++appliedInItsFrame;
    }
    check(MANY + " rounds of post and step: each applied and answered in its own frame ("
        + appliedInItsFrame + "; got " + summary(received) + ")", appliedInItsFrame == MANY);
    received.clear();
    // Nothing a round makes may outlive it: one object of the smallest size (16 bytes) kept a
    // round would add more than MANY * 16 bytes. Both sides are measured after full collections,
    // so the bound is the same on a fast machine or a slow one, whatever the heap's size.
    final long heapGrown = liveHeap.getAsLong() - heapBeforeRounds;
    NativeBridge.nativePostMessage(banner("90"));
    NativeBridge.nativeStep(1);
    check("nothing of the " + MANY + " rounds stays on the heap (" + heapGrown + " bytes more than before"
        + " them) and the bridge still answers",
        heapGrown < MANY * 16L && received.equals(List.of(HIDE_AD)) && NativeBridge.nativeGetInt("adData", -1) == 90);
    received.clear();

    // ---- background and foreground (onPause, onResume) ----
    long frames = NativeBridge.nativeGetFrameCount();
    NativeBridge.setListener(json -> {
      record(json);
      NativeBridge.nativeEnterBackground();
    });
    expect("nativeEnterBackground: called while the game is busy");
    NativeBridge.nativeSendFromGame("ping", "k", "v");
    end();
    NativeBridge.setListener(NativeBridgeTest::record);
    expect("nativeEnterBackground: called from a thread that is not the game's main thread; refused");
    Thread away = new Thread(NativeBridge::nativeEnterBackground, "background-elsewhere");
    away.start();
    away.join();
    end();
    NativeBridge.nativeStep(3);
    check("nativeEnterBackground from the listener or another thread is refused: 3 steps run 3 frames",
        NativeBridge.nativeGetFrameCount() == frames + 3);
    received.clear();

    expect("audio: pause all");
    NativeBridge.nativeEnterBackground();
    end();
    forbid("audio: pause all");
    NativeBridge.nativeEnterBackground();  // twice is once
    end();
    frames = NativeBridge.nativeGetFrameCount();
    NativeBridge.nativePostMessage(banner("55"));
    NativeBridge.nativeStep(30);
    check("in the background 30 steps leave the clock standing, and a posted message waits",
        NativeBridge.nativeGetFrameCount() == frames && NativeBridge.nativeGetInt("adData", -1) == 90
            && received.isEmpty());

    NativeBridge.setListener(json -> {
      record(json);
      NativeBridge.nativeEnterForeground();
    });
    expect("nativeEnterForeground: called while the game is busy");
    NativeBridge.nativeSendFromGame("ping", "k", "v");
    end();
    NativeBridge.setListener(NativeBridgeTest::record);
    expect("nativeEnterForeground: called from a thread that is not the game's main thread; refused");
    Thread back = new Thread(NativeBridge::nativeEnterForeground, "foreground-elsewhere");
    back.start();
    back.join();
    end();
    NativeBridge.nativeStep(1);
    check("nativeEnterForeground from the listener or another thread is refused: the clock still stands",
        NativeBridge.nativeGetFrameCount() == frames);
    received.clear();

    expect("audio: resume all");
    NativeBridge.nativeEnterForeground();
    end();
    forbid("audio: resume all");
    NativeBridge.nativeEnterForeground();  // twice is once
    end();
    NativeBridge.nativeStep(1);
    check("back in the foreground frames go on: one step, one frame, and the waiting message is applied",
        NativeBridge.nativeGetFrameCount() == frames + 1 && NativeBridge.nativeGetInt("adData", -1) == 55
            && received.equals(List.of(HIDE_AD)));
    received.clear();
    NativeBridge.nativePostMessage(banner("90"));
    NativeBridge.nativeStep(1);
    received.clear();

    // ---- the stop, and a second start ----
    NativeBridge.nativePostMessage(
        "{\"calling_method_name\":\"returnFromUnity\",\"calling_method_params\":{\"bundleid\":\"10\"}}");
    NativeBridge.nativeStep(1);
    check("returnFromUnity 10 sets bool video10Viewed", NativeBridge.nativeGetBool("video10Viewed", false));
    NativeBridge.nativeEnterBackground();  // the phone's order: onPause, then onDestroy
    NativeBridge.nativeStop();
    String saved = Files.exists(settingsFile) ? Files.readString(settingsFile, StandardCharsets.UTF_8) : "";
    check("after nativeStop the settings file holds adData 90", saved.replace(" ", "").contains("\"adData\":90"));
    expect("nativeStep: the game is not running; refused");
    NativeBridge.nativeStep(1);
    end();
    expect("nativePostMessage: the game is not running; dropped");
    NativeBridge.nativePostMessage(banner("91"));
    end();
    check("nativeStart after nativeStop starts the game again",
        NativeBridge.nativeStart(settingsFile.toString(), assets, 1280, 720));
    check("the second launch sent loadAdMobBanner", received.equals(List.of(BANNER)));
    long restarted = NativeBridge.nativeGetFrameCount();
    NativeBridge.nativeStep(1);
    check("a game stopped in the background starts again in the foreground: one step, one frame",
        NativeBridge.nativeGetFrameCount() == restarted + 1);
    check("the settings survived the stop: video10Viewed is still true (the launch itself resets adData)",
        NativeBridge.nativeGetBool("video10Viewed", false));
    NativeBridge.nativeStop();

    // ---- two threads start at once: one game, on the winner's thread ----
    final java.util.concurrent.CyclicBarrier together = new java.util.concurrent.CyclicBarrier(2);
    final CountDownLatch bothReturned = new CountDownLatch(2);
    final java.util.concurrent.atomic.AtomicInteger wins = new java.util.concurrent.atomic.AtomicInteger();
    final java.util.concurrent.atomic.AtomicBoolean winnerStepped = new java.util.concurrent.atomic.AtomicBoolean();
    List<Thread> starters = new ArrayList<>();
    for (int t = 0; t < 2; ++t) {
      Thread starter = new Thread(() -> {
        try {
          together.await();
          boolean won = NativeBridge.nativeStart(settingsFile.toString(), assets, 1280, 720);
          bothReturned.countDown();
          if (won) {
            wins.incrementAndGet();
            bothReturned.await();  // the other call has returned (refused); the launcher's limit stops a hang
            NativeBridge.nativeStep(1);  // the winner's thread is the main thread
            winnerStepped.set(NativeBridge.nativeGetBool("justOnce", false));
            NativeBridge.nativeStop();
          }
        } catch (Exception e) {
          throw new RuntimeException(e);
        }
      }, "starter-" + t);
      starter.start();
      starters.add(starter);
    }
    for (Thread starter : starters) starter.join();
    check("two threads call nativeStart at once: exactly one wins, and its thread runs the game",
        wins.get() == 1 && winnerStepped.get());

    final int code = checks.finish();
    if (checks.allPassed()) deleteTree(work);
    System.exit(code);
  }

  private static String banner(String bundleid) {
    return "{\"calling_method_name\":\"returnFromBanner\",\"calling_method_params\":{\"bundleid\":\""
        + bundleid + "\"}}";
  }

  /** Each distinct text with its count, in order of first arrival. */
  private static String summary(List<String> texts) {
    Map<String, Integer> counts = new LinkedHashMap<>();
    for (String t : texts) counts.merge(t, 1, Integer::sum);
    return counts.toString();
  }

  private static void record(String json) {
    received.add(json);
    receivedOn.add(Thread.currentThread());
  }

  private static boolean allOnMainThread() {
    boolean all = receivedOn.stream().allMatch(t -> t == mainThread);
    receivedOn.clear();
    return all;
  }

  private static void check(String what, boolean ok) {
    checks.check(what, ok);
  }

  // The launcher checks the native side's standard error lines between these markers.
  private static void expect(String text) {
    checks.expect(text);
  }

  private static void forbid(String text) {
    checks.forbid(text);
  }

  private static void end() {
    checks.end();
  }

  private static void deleteTree(Path root) throws IOException {
    try (Stream<Path> paths = Files.walk(root)) {
      for (Path p : (Iterable<Path>) paths.sorted(Comparator.reverseOrder())::iterator) Files.delete(p);
    }
  }

  /** Just enough JSON for the game's envelopes: objects and strings, with every escape. */
  static final class MiniJson {
    private final String s;
    private int i;

    private MiniJson(String s) {
      this.s = s;
    }

    static Map<String, Object> parseObject(String text) {
      MiniJson p = new MiniJson(text);
      Map<String, Object> out = p.object();
      p.space();
      if (p.i != text.length()) throw new IllegalArgumentException("text after the object at " + p.i);
      return out;
    }

    private Map<String, Object> object() {
      Map<String, Object> out = new LinkedHashMap<>();
      take('{');
      space();
      if (peek() == '}') {
        ++i;
        return out;
      }
      while (true) {
        space();
        String key = string();
        space();
        take(':');
        space();
        out.put(key, peek() == '{' ? object() : string());
        space();
        if (peek() == ',') {
          ++i;
          continue;
        }
        take('}');
        return out;
      }
    }

    private String string() {
      take('"');
      StringBuilder b = new StringBuilder();
      while (true) {
        char c = s.charAt(i++);
        if (c == '"') return b.toString();
        if (c != '\\') {
          b.append(c);
          continue;
        }
        char e = s.charAt(i++);
        switch (e) {
          case '"': case '\\': case '/': b.append(e); break;
          case 'b': b.append('\b'); break;
          case 'f': b.append('\f'); break;
          case 'n': b.append('\n'); break;
          case 'r': b.append('\r'); break;
          case 't': b.append('\t'); break;
          case 'u':
            b.append((char) Integer.parseInt(s.substring(i, i + 4), 16));  // pairs stay pairs
            i += 4;
            break;
          default: throw new IllegalArgumentException("bad escape \\" + e + " at " + i);
        }
      }
    }

    private char peek() {
      return s.charAt(i);
    }

    private void take(char c) {
      if (s.charAt(i) != c) throw new IllegalArgumentException("expected " + c + " at " + i + " in " + s);
      ++i;
    }

    private void space() {
      while (i < s.length() && " \t\r\n".indexOf(s.charAt(i)) >= 0) ++i;
    }
  }
}
