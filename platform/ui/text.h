#pragma once

#include <string>

#include "platform/ui/graphic.h"

namespace platform {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// What every text label has: the text shown, its size and placement. Code that writes a
// label takes a TextWidget; the concrete kinds below differ in how they are drawn.
class TextWidget : public Graphic {
 public:
  std::string text;
  float fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
};

// The basic label. With `supportRichText` its text may hold markup tags (<b>, <color=...>).
class Text final : public TextWidget {
 public:
  bool supportRichText = true;
};

// The rich-text label drawn on a canvas: markup tags always apply.
class RichText final : public TextWidget {};

// The rich-text label placed in the world as a 3D object rather than on a canvas. Its
// rectangle (when it has a RectLayout) is in its own transform's space; it is not hit by UI
// ray casts unless it sits under a canvas.
class RichText3D final : public TextWidget {};

}  // namespace platform
