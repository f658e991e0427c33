/*
 * Checks how components own, name and notify one another. A watcher component writes what it is
 * told into a log shared with the test, and the tests compare that log with the exact order
 * expected. They cover destruction through an owner, removal of a single component, links between
 * components without a common owner, and the state flags and name rules.
 */
#include "platform/classes/classes.h"

#include <gtest/gtest.h>

using namespace tavrin;

namespace {

// Records the notifications it receives and forgets a watched component when told of its end.
class TWatcher : public TComponent {
    T_CLASS(TWatcher, TComponent)
public:
    using TComponent::TComponent;
    // The derived destructor runs before the base one, so the name can still be read here.
    ~TWatcher() override {
        if (Log) Log->push_back("destroy " + Name());
    }

    // A plain pointer that owns nothing; Notification is what keeps it from dangling.
    TComponent* Watched = nullptr;
    // Null means silent. The vector belongs to the test and must outlive the watcher, whose
    // destructor still writes to it.
    std::vector<std::string>* Log = nullptr;

protected:
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (Log)
            Log->push_back(Name() + (operation == opInsert ? " insert " : " remove ") +
                           (component == Watched ? std::string("watched") : component->Name()));
        if (operation == opRemove && component == Watched) Watched = nullptr;
    }
};

TEST(Components, OwnerFreesOwnedComponentsLastFirst) {
    std::vector<std::string> log;
    auto* owner = new TWatcher(nullptr);
    owner->SetName("Owner");
    for (const char* name : {"A", "B", "C"}) {
        auto* c = new TWatcher(owner);
        c->SetName(name);
        // Set only after construction, so no component logs anything that happens while it is
        // being made.
        c->Log = &log;
    }
    ASSERT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(owner->Components(1)->Name(), "B");
    EXPECT_EQ(owner->Components(2)->ComponentIndex(), 2);
    EXPECT_EQ(owner->FindComponent("b"), owner->Components(1));
    EXPECT_THROW(owner->Components(3), EListError);
    // Each insertion was announced to the components already there.
    EXPECT_EQ(log, (std::vector<std::string>{"A insert ", "B insert ", "A insert "}));
    log.clear();
    delete owner;
    // There are no "remove" entries: components freed along with their owner are not told of each
    // other's end.
    EXPECT_EQ(log, (std::vector<std::string>{"destroy C", "destroy B", "destroy A"}));
}

TEST(Components, RemovingFromOwnerTellsTheOtherOwnedComponents) {
    std::vector<std::string> log;
    TWatcher owner(nullptr);
    auto* a = new TWatcher(&owner);
    a->SetName("A");
    a->Log = &log;
    auto* b = new TWatcher(&owner);
    b->SetName("B");
    log.clear();
    delete b;
    // B has no log, so the single line comes from A, and B's name is still readable when A is
    // told.
    EXPECT_EQ(log, (std::vector<std::string>{"A remove B"}));
    EXPECT_EQ(owner.ComponentCount(), 1);
}

// Free notification between components without a common owner, in both orders of destruction.
TEST(Components, FreeNotificationWorksBothWays) {
    for (bool watchedDiesFirst : {true, false}) {
        SCOPED_TRACE(watchedDiesFirst ? "watched first" : "watcher first");
        auto* watcher = new TWatcher(nullptr);
        auto* watched = new TWatcher(nullptr);
        watched->SetName("W");
        watcher->Watched = watched;
        watched->Watched = watcher;
        // One call links both sides, which is why both carry the flag below and either may die
        // first.
        watched->FreeNotification(watcher);
        EXPECT_TRUE(watched->ComponentState().Contains(csFreeNotification));
        EXPECT_TRUE(watcher->ComponentState().Contains(csFreeNotification));
        if (watchedDiesFirst) {
            delete watched;
            EXPECT_EQ(watcher->Watched, nullptr);
            delete watcher; // must not touch the freed component again
        } else {
            delete watcher;
            EXPECT_EQ(watched->Watched, nullptr);
            delete watched;
        }
    }
}

TEST(Components, RemovedFreeNotificationIsNotSent) {
    std::vector<std::string> log;
    TWatcher watcher(nullptr);
    watcher.Log = &log;
    auto* watched = new TWatcher(nullptr);
    watched->FreeNotification(&watcher);
    watched->FreeNotification(&watcher); // asked twice, told once
    // Requests are not counted, so a single removal cancels both of them.
    watched->RemoveFreeNotification(&watcher);
    delete watched;
    EXPECT_TRUE(log.empty());

    auto* again = new TWatcher(nullptr);
    again->SetName("Again");
    again->FreeNotification(&watcher);
    again->FreeNotification(&watcher);
    delete again;
    // The watcher has no name, hence the leading blank. Two requests still give one notice.
    EXPECT_EQ(log, (std::vector<std::string>{" remove Again"}));
}

TEST(Components, StateAndNames) {
    TWatcher owner(nullptr);
    auto* a = new TWatcher(&owner);
    a->SetName("Button1");
    auto* b = new TWatcher(&owner);
    // Names are compared without regard to case, so "button1" clashes with "Button1".
    EXPECT_THROW(b->SetName("button1"), EComponentError); // names are unique within an owner
    EXPECT_THROW(b->SetName("1abc"), EComponentError);
    // A refused name leaves the old one in place, here still empty.
    EXPECT_EQ(b->Name(), "");
    b->SetTag(7);
    EXPECT_EQ(b->Tag(), 7);
    owner.SetDesigning(true);
    EXPECT_TRUE(a->ComponentState().Contains(csDesigning));
    // Destroying only marks the owner and what it owns; nothing is freed yet, so b can still be
    // read below.
    owner.Destroying();
    EXPECT_TRUE(owner.ComponentState().Contains(csDestroying));
    EXPECT_TRUE(b->ComponentState().Contains(csDestroying));
}

} // namespace
