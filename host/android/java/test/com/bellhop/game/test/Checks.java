package com.bellhop.game.test;

/**
 * The JVM tests' report: one "PASS:" or "FAIL:" line per check, the closing "N passed, N failed"
 * line, and the markers around what the native side must (or must not) write to standard error,
 * which {@link CheckJniLauncher} verifies.
 */
final class Checks {
  private int passed;
  private int failed;

  void check(String what, boolean ok) {
    if (ok) {
      ++passed;
      System.out.println("PASS: " + what);
    } else {
      ++failed;
      System.out.println("FAIL: " + what);
    }
    System.out.flush();
  }

  void expect(String text) {
    marker("@@expect " + text);
  }

  void forbid(String text) {
    marker("@@forbid " + text);
  }

  void end() {
    marker("@@end");
  }

  boolean allPassed() {
    return failed == 0;
  }

  /** Prints the closing line; the process's exit code. */
  int finish() {
    System.out.println(passed + " passed, " + failed + " failed");
    return failed == 0 ? 0 : 1;
  }

  private static void marker(String line) {
    System.err.println(line);
    System.err.flush();
  }
}
