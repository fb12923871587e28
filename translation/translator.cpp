/*
 * Translates the scene object that holds the component, once, from Awake, and has the engine
 * destroy the component whether or not it translated.
 */
#include "translation/translator.h"

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/reflect/registration.h"
#include "translation/translator_utils.h"

DH_COMPONENT(Translator, platform::Component, Tran)

void Translator::Awake() {
  // Earlier Translators count even once they have removed themselves: they have translated
  // the object already.
  for (const auto& component : GetObject().Components()) {
    // Reaching itself first means no Translator stands before it, so the loop ends and Tran()
    // runs.
    if (component.get() == this) break;
    if (!dynamic_cast<Translator*>(component.get())) continue;
    platform::Log::Warning("Translator: the object already has a Translator; this one is removed",
                           &GetObject());
    GetEngine().Destroy(*this);
    return;
  }
  Tran();
}

void Translator::Tran() {
  TranslatorUtils::Translate(&GetObject());
  GetEngine().Destroy(*this);
}
