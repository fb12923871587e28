/*
 * Creates the toast object on demand and shows one message at a time on it. Awake finds the panel,
 * image and text and remembers the image's colour; Notify fills them in and starts a timed
 * sequence that shows the panel and hides it again.
 */
#include "publishing/notification.h"

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/reflect/registration.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

std::mutex Notification::SyncRoot;
platform::Ref<Notification> Notification::instance;

Notification& Notification::Instance(platform::Engine& engine) {
  if (Notification* live = instance.Get()) return *live;
  std::lock_guard lock(SyncRoot);
  // Another caller may have created the instance while this one waited for the lock.
  if (Notification* live = instance.Get()) return *live;
  platform::Object* copy = engine.Instantiate("Notification", nullptr);
  if (!copy) {
    // The template is project data; without it the toasts still have somewhere to go.
    platform::Log::Error("Notification: the \"Notification\" template could not be made");
    copy = &engine.CreateObject("Notification");
  }
  engine.DontDestroyOnLoad(*copy);
  Notification* found = copy->GetComponent<Notification>();
  if (!found) found = &copy->AddComponent<Notification>();
  instance = platform::Ref<Notification>(found);
  return *found;
}

void Notification::Awake() {
  const auto& children = GetObject().Children();
  // Without a child the handle stays null, and Show then just waits.
  if (!children.empty()) obj = platform::Ref<platform::Object>(children.front().get());
  image = GetObject().GetComponentInChildren<platform::Image>(true);
  text = GetObject().GetComponentInChildren<platform::TextWidget>(true);
  // Taken before a toast recolours the image, so the default background can be restored later.
  if (platform::Image* i = image.Get()) primaryColor = i->color;
}

void Notification::Notify(const std::string& s, float seconds) {
  Notify(s, primaryColor, seconds);
}

void Notification::Notify(const std::string& s, const platform::Color& bgColor, float seconds) {
  if (platform::TextWidget* t = text.Get()) t->text = s;
  if (platform::Image* i = image.Get()) i->color = bgColor;
  // An older sequence would otherwise hide the newer toast early: with two five-second toasts at 0
  // and 3 seconds, the second would vanish at 5 instead of 8.
  StopAllSequences();
  StartSequence(Show(seconds));
}

platform::Sequence Notification::Show(float seconds) {
  if (platform::Object* panel = obj.Get()) panel->SetActive(true);
  co_await platform::WaitSeconds{seconds};
  // The handle is resolved again because the panel may have been destroyed during the wait.
  if (platform::Object* panel = obj.Get()) panel->SetActive(false);
}

DH_COMPONENT(Notification, platform::Component, obj, image, text, primaryColor, instance)
