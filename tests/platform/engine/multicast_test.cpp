/*
 * Pins down how a callback list treats duplicates, removal and changes made while it is being
 * raised. Listener supplies handlers that can alter the list from inside a raise, and the hit
 * counts or recorded text show which entries ran.
 */
#include <gtest/gtest.h>

#include "platform/engine/multicast.h"

namespace {

struct Listener {
  // Must be set before either flag, since OnEvent uses it unchecked.
  platform::Multicast<>* callback = nullptr;
  int hits = 0;
  bool addDuringRaise = false;
  bool removeOtherDuringRaise = false;
  Listener* other = nullptr;

  void OnEvent() {
    ++hits;
    if (addDuringRaise) callback->Add(this, &Listener::OnOther);
    if (removeOtherDuringRaise) callback->Remove(other, &Listener::OnEvent);
  }
  // Adds 100 so that an unwanted run stands out from OnEvent's steps of one.
  void OnOther() { hits += 100; }
};

TEST(Multicast, DelegateRules) {
  platform::Multicast<> cb;
  Listener a;
  a.callback = &cb;
  cb.Invoke();  // empty: nothing happens
  cb.Add(&a, &Listener::OnEvent);
  cb.Add(&a, &Listener::OnEvent);
  cb.Invoke();
  EXPECT_EQ(a.hits, 2);  // added twice, runs twice
  cb.Remove(&a, &Listener::OnEvent);
  cb.Invoke();
  EXPECT_EQ(a.hits, 3);               // one removal removes one
  cb.Remove(&a, &Listener::OnOther);  // not present: no change
  EXPECT_EQ(cb.Count(), 1);
  cb.Remove(&a, &Listener::OnEvent);
  EXPECT_TRUE(cb.Empty());
}

TEST(Multicast, ChangesDuringARaiseWaitForTheNextRaise) {
  platform::Multicast<> cb;
  Listener a, b;
  a.callback = b.callback = &cb;
  a.addDuringRaise = true;
  cb.Add(&a, &Listener::OnEvent);
  cb.Invoke();
  EXPECT_EQ(a.hits, 1);  // the handler added by the raise did not run in it
  a.addDuringRaise = false;

  platform::Multicast<> cb2;
  Listener c, d;
  c.callback = d.callback = &cb2;
  c.removeOtherDuringRaise = true;
  c.other = &d;
  cb2.Add(&c, &Listener::OnEvent);
  // The order matters: c has to run first so that d is removed before its turn comes.
  cb2.Add(&d, &Listener::OnEvent);
  cb2.Invoke();
  EXPECT_EQ(d.hits, 1);  // removed during the raise, still ran in it
  cb2.Invoke();
  EXPECT_EQ(d.hits, 1);
}

TEST(Multicast, RemovesTheLastOccurrenceAndPassesArguments) {
  platform::Multicast<int> cb;
  std::vector<std::string> order;
  int key1 = 0, key2 = 0;
  cb.Add(&key1, [&](int v) { order.push_back("1:" + std::to_string(v)); });
  cb.Add(&key2, [&](int v) { order.push_back("2:" + std::to_string(v)); });
  cb.Add(&key1, [&](int v) { order.push_back("1b:" + std::to_string(v)); });
  // For lambdas the key alone picks the entry. key1 has two, and the later one, "1b", goes,
  // leaving the others in the order they were added.
  cb.Remove(&key1);
  cb.Invoke(5);
  EXPECT_EQ(order, (std::vector<std::string>{"1:5", "2:5"}));
}

}  // namespace
