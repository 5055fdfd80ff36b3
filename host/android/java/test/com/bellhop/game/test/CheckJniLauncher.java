package com.bellhop.game.test;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;

/**
 * Runs a command (a JVM with -Xcheck:jni running {@link NativeBridgeTest}) without a shell,
 * shows what it printed, and fails when:
 *
 * <ul>
 *   <li>it exits non-zero, or does not finish within the time limit;
 *   <li>either stream has a line with "WARNING" (what -Xcheck:jni prints for a JNI misuse, such
 *       as a leaked local reference past the frame's capacity or an unchecked exception) or a
 *       "FATAL ERROR in native method";
 *   <li>between a "@@expect TEXT" line and the next "@@end" line of its standard error no line
 *       contains TEXT, or between "@@forbid TEXT" and "@@end" one does.
 * </ul>
 *
 * <p>Usage: {@code java -cp CLASSES com.bellhop.game.test.CheckJniLauncher TIMEOUT_SECONDS COMMAND...}
 */
public final class CheckJniLauncher {
  public static void main(String[] args) throws IOException, InterruptedException {
    if (args.length < 2) {
      System.err.println("usage: CheckJniLauncher TIMEOUT_SECONDS COMMAND...");
      System.exit(2);
    }
    final long timeout = Long.parseLong(args[0]);
    final List<String> command = Arrays.asList(args).subList(1, args.length);
    final File out = File.createTempFile("jni-test-", ".out");
    final File err = File.createTempFile("jni-test-", ".err");
    out.deleteOnExit();
    err.deleteOnExit();

    System.out.println("running: " + String.join(" ", command));
    final Process child = new ProcessBuilder(command).redirectOutput(out).redirectError(err).start();
    final boolean finished = child.waitFor(timeout, TimeUnit.SECONDS);
    if (!finished) {
      child.destroyForcibly();
      child.waitFor();
    }
    final List<String> outLines = Files.readAllLines(out.toPath(), StandardCharsets.UTF_8);
    final List<String> errLines = Files.readAllLines(err.toPath(), StandardCharsets.UTF_8);
    System.out.println("---- its standard output ----");
    show(outLines);
    System.out.println("---- its standard error ----");
    show(errLines);
    System.out.println("---- the launcher's checks ----");

    final List<String> problems = new ArrayList<>();
    int checks = 0;
    checks++;
    if (!finished) problems.add("the test did not finish within " + timeout + " s");
    else if (child.exitValue() != 0) problems.add("the test exited with " + child.exitValue());
    else System.out.println("PASS: the test exited with 0");

    List<String> warnings = new ArrayList<>();
    for (List<String> lines : List.of(outLines, errLines))
      for (String line : lines)
        if (line.contains("WARNING") || line.contains("FATAL ERROR in native method")) warnings.add(line);
    checks++;
    if (!warnings.isEmpty())
      problems.add("-Xcheck:jni complained " + warnings.size() + " times, first: "
          + String.join(" | ", warnings.subList(0, Math.min(5, warnings.size()))));
    else System.out.println("PASS: no WARNING line from -Xcheck:jni");

    String mode = null;
    String text = null;
    boolean seen = false;
    for (String line : errLines) {
      if (line.startsWith("@@expect ") || line.startsWith("@@forbid ")) {
        mode = line.substring(2, 8);
        text = line.substring(9);
        seen = false;
      } else if (line.equals("@@end") && mode != null) {
        checks++;
        boolean ok = mode.equals("expect") ? seen : !seen;
        String what = "standard error " + (mode.equals("expect") ? "has a line" : "has no line") + " with \"" + text + "\"";
        if (ok) System.out.println("PASS: " + what);
        else problems.add(what + ": not so");
        mode = null;
      } else if (mode != null && line.contains(text)) {
        seen = true;
      }
    }
    if (mode != null) checks++;
    if (mode != null) problems.add("the test stopped inside its check for \"" + text + "\"");

    for (String problem : problems) System.out.println("FAIL: " + problem);
    System.out.println("launcher: " + (checks - problems.size()) + " passed, " + problems.size() + " failed");
    System.exit(problems.isEmpty() ? 0 : 1);
  }

  /** Prints the lines, a run of one line repeated shown once with its count. */
  private static void show(List<String> lines) {
    for (int i = 0; i < lines.size(); ) {
      int j = i + 1;
      while (j < lines.size() && lines.get(j).equals(lines.get(i))) ++j;
      System.out.println(lines.get(i));
      if (j - i > 1) System.out.println("    [the line above " + (j - i - 1) + " more times]");
      i = j;
    }
  }
}
