/*
 * Registers the label components and their shared fields with reflection; only Text adds a field
 * of its own, and the drawing is not done here.
 */
#include "platform/ui/text.h"

#include "platform/reflect/registration.h"

DH_ENUM(platform::TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter,
        MiddleRight, LowerLeft, LowerCenter, LowerRight)
DH_COMPONENT(platform::TextWidget, platform::Graphic, text, fontSize, alignment)
DH_COMPONENT(platform::Text, platform::TextWidget, supportRichText)
DH_COMPONENT(platform::RichText, platform::TextWidget)
DH_COMPONENT(platform::RichText3D, platform::TextWidget)
