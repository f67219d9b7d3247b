// One screen of an app: the screen manager makes it once and calls these moments of each visit.
#pragma once

#include "engine/display/group.h"

namespace engine {

class Screen {
public:
    virtual ~Screen() = default;
    // Builds the view, whenever the screen arrives without one: on its first visit, and on every visit
    // while the manager discards the views of screens that are left.
    virtual void create(Group& view) = 0;
    // The view is there and about to fade in.
    virtual void willShow() {}
    // The fade-in has finished: the screen is fully shown and takes input.
    virtual void didShow() {}
    // Another screen is arriving: called before the fade-out starts.
    virtual void willHide() {}
    // The fade-out has finished, just before the view is discarded or put away.
    virtual void didHide() {}
    // The view has been discarded; the screen object lives on.
    virtual void viewDestroyed() {}
};

} // namespace engine
