// The application object: created once when the host loads the game, and called at launch, when
// the app goes to the background and when it comes back.
#pragma once

struct ContextAttributes {
  int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class Application {
 public:
  // What the drawing surface is asked to have, before it exists.
  static ContextAttributes contextAttributes() { return {}; }

  // The launch steps, in order; always succeeds.
  bool applicationDidFinishLaunching();
  // Only the frame loop stops and starts; audio is the platform's business.
  void applicationDidEnterBackground();
  void applicationWillEnterForeground();
};
