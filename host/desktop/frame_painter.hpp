// Draws frames the way the phone shows them: the game's frame, and over its top edge the
// placeholder banner strip while the host shows a banner. The game's own captures are taken
// from its frame alone, as on the phone where the banner is a separate view.
#pragma once

#include <functional>
#include <string>

#include "engine/platform/engine.hpp"
#include "host/desktop/host_stand_in.hpp"

namespace desktop {

class FramePainter {
 public:
  // Lays the banner strip over every frame the engine draws.
  FramePainter(eng::Engine& engine, const HostStandIn& host);
  ~FramePainter();
  FramePainter(const FramePainter&) = delete;
  FramePainter& operator=(const FramePainter&) = delete;

  // Draws the frame when a window shows it or the game asked for a capture (taken from the
  // game's frame alone, before the strip goes on).
  void paint(bool window);
  // Draws the frame with the banner and writes it as PNG; "" when it worked.
  std::string savePng(const std::string& path);
  // A notice over the window's frames (a broken asset while watching); "" shows none. Never in
  // a shot or a capture.
  void setNotice(std::string text) { notice_ = std::move(text); }
  // Drawn over the window's frames after the notice (the desktop's inspector); may be empty.
  void setDeveloperOverlay(std::function<void(eng::Renderer&)> draw) {
    developerOverlay_ = std::move(draw);
  }

 private:
  void draw();
  void drawBanner(eng::Renderer& r) const;
  void drawNotice(eng::Renderer& r) const;

  eng::Engine& engine_;
  const HostStandIn& host_;
  std::string notice_;
  std::function<void(eng::Renderer&)> developerOverlay_;
};

}  // namespace desktop
