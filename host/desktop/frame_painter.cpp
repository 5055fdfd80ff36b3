/*
 * Registers one overlay callback with the engine, which draws the banner, the notice and the
 * developer overlay in that order, so a later one covers an earlier one. Shots take another route:
 * savePng draws a frame of its own through the renderer and adds the banner alone.
 */
#include "host/desktop/frame_painter.hpp"

#include <algorithm>

#include "engine/render/renderer.hpp"
#include "host/desktop/overlay_text.hpp"

namespace desktop {
namespace {
constexpr eng::Color4B kBannerFill{40, 44, 52, 255};
constexpr eng::Color4B kBannerEdge{150, 156, 170, 255};
constexpr float kEdge = 2.f;
constexpr eng::Color4B kNoticeInk{255, 236, 160, 255};
constexpr eng::Color4B kNoticePaper{90, 20, 20, 230};
constexpr int kNoticeScale = 2;
}  // namespace

FramePainter::FramePainter(eng::Engine& engine, const HostStandIn& host)
    : engine_(engine), host_(host) {
  // The callback holds `this`, so the painter must stay at one address while it is registered; the
  // destructor takes it out again.
  engine_.setOverlay([this](eng::Renderer& r) {
    drawBanner(r);
    drawNotice(r);
    if (developerOverlay_) developerOverlay_(r);
  });
}

FramePainter::~FramePainter() {
  engine_.setOverlay(nullptr);
}

void FramePainter::draw() {
  eng::Renderer& r = *engine_.renderer();
  r.drawFrame(engine_.director(), engine_.view());
  drawBanner(r);
}

void FramePainter::drawBanner(eng::Renderer& r) const {
  if (!host_.bannerShown() || host_.bannerHeight() <= 0) return;
  const eng::Size frame = r.frameSize();
  const float h = std::min(static_cast<float>(host_.bannerHeight()), frame.height);
  r.fillRect({0, 0, frame.width, h}, kBannerEdge);
  // The fill needs room inside the edge on both sides: a strip 50 pixels high gets a fill of 46,
  // one of 4 or less stays all edge colour.
  if (h > 2 * kEdge && frame.width > 2 * kEdge)
    r.fillRect({kEdge, kEdge, frame.width - 2 * kEdge, h - 2 * kEdge}, kBannerFill);
}

void FramePainter::drawNotice(eng::Renderer& r) const {
  if (notice_.empty()) return;
  const float margin = 8.f;
  drawOverlayPanel(r, notice_, {margin, r.frameSize().height - margin}, kNoticeScale, kNoticeInk,
                   kNoticePaper);
}

void FramePainter::paint(bool window) {
  if (engine_.renderer() && (window || engine_.needsRender())) engine_.renderFrame();
}

std::string FramePainter::savePng(const std::string& path) {
  if (!engine_.renderer()) return "nothing is drawn in this run";
  draw();
  if (!engine_.renderer()->savePng(path)) return "the picture could not be written";
  return {};
}

}  // namespace desktop
