// Screens by name: each is made on its first use and kept for the launch; a switch cross-fades the
// leaving view out and the arriving view in, with the screens layer closed to input meanwhile.
#pragma once

#include "engine/core/clock.h"
#include "engine/display/group.h"
#include "engine/display/tweens.h"
#include "engine/screens/screen.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

class Console;
class Stage;

using ScreenFactory = std::function<std::unique_ptr<Screen>()>;

// What becomes of the view of a screen that another screen replaces.
enum class LeftViews { Keep, Discard };

class ScreenManager {
public:
    static constexpr Milliseconds kDefaultFade = 400;

    ScreenManager(Stage& stage, Tweens& tweens, Console& console);
    ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Makes `name` known; its factory runs on the first switch to it. A second registration of a name
    // replaces the factory only while no screen of that name has been made.
    void registerScreen(const std::string& name, ScreenFactory factory);

    // Starts a switch and returns at once; false (with a diagnostic) for an unknown name, the screen
    // already shown, or while another switch is running.
    bool gotoScreen(const std::string& name, Milliseconds fade = kDefaultFade);

    // Keep (the default): a left view is hidden and shown again on the next visit.
    // Discard: a left view is destroyed, so every visit builds it anew.
    void setLeftViews(LeftViews policy) { m_leftViews = policy; }

    bool isSwitching() const { return m_switching; }
    // The screen shown, or arriving during a switch; empty before the first switch.
    const std::string& currentName() const { return m_current; }
    // The screen object of that name, or null while it has not been made.
    Screen* find(const std::string& name) const;
    // Its view, or null when it has none.
    Group* viewOf(const std::string& name) const;

    // Drops every view and screen object, without calling their moments (for an app that ends).
    void clear();

private:
    struct Entry {
        ScreenFactory factory;
        std::unique_ptr<Screen> screen;
        GroupPtr view;
    };
    void finishSwitch();

    Stage& m_stage;
    Tweens& m_tweens;
    Console& m_console;
    std::map<std::string, Entry> m_entries;
    LeftViews m_leftViews { LeftViews::Keep };
    std::string m_current;
    std::string m_leaving;
    bool m_switching { false };
    TweenId m_fadeIn { 0 };
    TweenId m_fadeOut { 0 };
};

} // namespace engine
