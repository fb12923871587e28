#pragma once

namespace platform {

class Engine;

// The size of the screen (the window, or the headless runner's virtual screen) in pixels.
// Screen positions are pixels from the lower-left corner, x to the right, y up.
// An engine service (`engine.Service<Screen>()`); the headless runner sets its size.
class Screen {
 public:
  static constexpr int kDefaultWidth = 1920;
  static constexpr int kDefaultHeight = 1080;

  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  // Sizes below 1 are taken as 1.
  void SetSize(int width, int height) {
    width_ = width < 1 ? 1 : width;
    height_ = height < 1 ? 1 : height;
  }

  // The engine's screen, or a default-sized one when the engine has none.
  [[nodiscard]] static const Screen& Of(const Engine& engine);

 private:
  int width_ = kDefaultWidth;
  int height_ = kDefaultHeight;
};

}  // namespace platform
