// Plays the named animations of a scene file on a node: the file's own tree, or any node whose
// named children match the tracks' paths. It runs as an action on that node (runAction), so it
// advances with the clock and waits while the node is off the stage. Until it is told to play or
// to jump to a frame it leaves the nodes as they are.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/action/action.hpp"
#include "engine/timeline/scene_data.hpp"

namespace eng {

class Timeline : public Action {
 public:
  static Ref<Timeline> create(std::shared_ptr<const SceneData> data);

  // Plays an animation from its first frame, once or looping. A name the file lacks plays
  // nothing and changes nothing.
  void play(std::string_view animation, bool loop);
  // Shows one frame and stops there.
  void gotoFrameAndPause(int frame);
  void pause() { playing_ = false; }
  void resume();
  bool isPlaying() const { return playing_; }
  bool isLooping() const { return loop_; }
  double currentFrame() const { return frame_; }
  const std::string& currentAnimation() const { return animation_; }
  bool hasAnimation(std::string_view name) const { return data_->animation(name) != nullptr; }
  const SceneData& data() const { return *data_; }

  void start(Node* target) override;
  void step(double dt) override;
  void update(double) override {}
  bool isDone() const override { return false; }
  void stop() override;

 private:
  explicit Timeline(std::shared_ptr<const SceneData> data);
  void resolveTracks();
  void show(double frame);

  std::shared_ptr<const SceneData> data_;
  std::vector<Ref<Node>> trackNodes_;  // one per track; null where the path finds nothing
  std::string animation_;
  double frame_ = 0.0;
  double start_ = 0.0, end_ = 0.0;
  bool playing_ = false;
  bool loop_ = false;
  bool shown_ = false;  // a frame was asked for before the timeline had a node
};

}  // namespace eng
