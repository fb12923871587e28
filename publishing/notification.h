#pragma once

#include <mutex>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace platform {
class Image;
class TextWidget;
}  // namespace platform

// The toast panel: shows a message on a coloured background for some seconds. One instance,
// made from the "Notification" template on first use, lives to the end of the run. The
// template's root holds the component (added when missing); its first child is the panel
// that is shown and hidden, with the first image and the first text below as background and
// message.
class Notification : public platform::Component {
 public:
  static std::mutex SyncRoot;
  static platform::Ref<Notification> instance;

  static Notification& Instance(platform::Engine& engine);

  platform::Ref<platform::Object> obj;
  platform::Ref<platform::Image> image;
  platform::Ref<platform::TextWidget> text;
  platform::Color primaryColor;

  // Sets the text and the background (the panel's own colour, or `bgColor`), then shows the
  // panel for `seconds`. A newer toast replaces the one showing.
  void Notify(const std::string& s, float seconds);
  void Notify(const std::string& s, const platform::Color& bgColor, float seconds);

  void Awake() override;

 private:
  platform::Sequence Show(float seconds);
};
