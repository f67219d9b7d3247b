// The switch between screens: make, build, hide the old, cross-fade, then put the old view away.
#include "engine/screens/screen_manager.h"

#include "engine/core/console.h"
#include "engine/display/stage.h"

namespace engine {

ScreenManager::ScreenManager(Stage& stage, Tweens& tweens, Console& console)
    : m_stage(stage), m_tweens(tweens), m_console(console)
{
}

// The fade-in's completion handler holds a plain this, so it must not outlive the manager. The
// Tweens object must still be there at this point.
ScreenManager::~ScreenManager()
{
    m_tweens.cancel(m_fadeIn);
    m_tweens.cancel(m_fadeOut);
}

void ScreenManager::registerScreen(const std::string& name, ScreenFactory factory)
{
    // Creates the entry when the name is new; a known name without a screen gets its factory
    // replaced below.
    Entry& entry = m_entries[name];
    if (entry.screen) {
        m_console.diagnostic("screens: " + name + " is already made; its registration stays");
        return;
    }
    entry.factory = std::move(factory);
}

Screen* ScreenManager::find(const std::string& name) const
{
    auto it = m_entries.find(name);
    return it != m_entries.end() ? it->second.screen.get() : nullptr;
}

Group* ScreenManager::viewOf(const std::string& name) const
{
    auto it = m_entries.find(name);
    return it != m_entries.end() ? it->second.view.get() : nullptr;
}

// All refusals, including a factory that returns null, come before the switching state is touched,
// so a refused call leaves the shown screen as it was.
bool ScreenManager::gotoScreen(const std::string& name, Milliseconds fade)
{
    if (m_switching) {
        m_console.diagnostic("screens: switch to " + name + " ignored, a switch to " + m_current + " is running");
        return false;
    }
    auto it = m_entries.find(name);
    if (it == m_entries.end() || !it->second.factory) {
        m_console.diagnostic("screens: no screen named " + name);
        return false;
    }
    if (name == m_current) {
        m_console.diagnostic("screens: " + name + " is already shown");
        return false;
    }
    Entry& arriving = it->second;
    if (!arriving.screen) {
        arriving.screen = arriving.factory();
        if (!arriving.screen) {
            m_console.diagnostic("screens: the factory of " + name + " made no screen");
            return false;
        }
    }

    // From here until the fade ends, nothing on the screens layer sees a touch or a tap.
    m_switching = true;
    Group& layer = m_stage.layer(Layer::Screens);
    layer.setInputEnabled(false);
    m_leaving = m_current;
    m_current = name;

    if (!arriving.view) {
        arriving.view = Group::create();
        // Transparent before it joins the layer, so the new view cannot flash up at full strength
        // ahead of its fade.
        arriving.view->setAlpha(0);
        layer.insert(arriving.view);
        arriving.screen->create(*arriving.view);
    } else {
        arriving.view->setAlpha(0);
        arriving.view->setVisible(true);
        layer.insert(arriving.view);  // On top of the leaving view.
    }
    arriving.screen->willShow();

    // Empty on the first switch and after clear(): there is then nothing to hide, and the arriving
    // view fades in alone.
    if (!m_leaving.empty()) {
        Entry& leaving = m_entries.at(m_leaving);
        leaving.screen->willHide();
        if (leaving.view)
            m_fadeOut = m_tweens.fadeAlpha(leaving.view, 1, 0, fade);
    }
    // This fade alone carries the completion handler, so its end is what finishes the switch for
    // both views.
    m_fadeIn = m_tweens.fadeAlpha(arriving.view, 0, 1, fade, [this] { finishSwitch(); });
    return true;
}

void ScreenManager::finishSwitch()
{
    // Both fades have the same length, but the fade-out may not have ended yet; it must not go on
    // working on a view that is about to be hidden or discarded.
    m_tweens.cancel(m_fadeOut);
    m_fadeIn = m_fadeOut = 0;
    if (!m_leaving.empty()) {
        Entry& leaving = m_entries.at(m_leaving);
        m_leaving.clear();
        leaving.screen->didHide();
        if (leaving.view) {
            if (m_leftViews == LeftViews::Discard) {
                // Taken out of the entry first, so that viewOf() already gives null when
                // viewDestroyed() is called, and the next visit builds a new view.
                GroupPtr view = std::move(leaving.view);
                view->removeSelf();
                view.reset();
                leaving.screen->viewDestroyed();
            } else {
                leaving.view->setVisible(false);
            }
        }
    }
    // Cleared after didHide() and viewDestroyed(), but before didShow(): the arriving screen may
    // start the next switch from there, while the leaving one would be refused.
    m_switching = false;
    m_stage.layer(Layer::Screens).setInputEnabled(true);
    if (Screen* shown = find(m_current))
        shown->didShow();
}

// Stopping the fades first keeps finishSwitch() from running on emptied entries. The entries and
// their factories stay, so a later gotoScreen() makes its screen anew.
void ScreenManager::clear()
{
    m_tweens.cancel(m_fadeIn);
    m_tweens.cancel(m_fadeOut);
    m_fadeIn = m_fadeOut = 0;
    for (auto& entry : m_entries) {
        if (entry.second.view)
            entry.second.view->removeSelf();
        entry.second.view.reset();
        entry.second.screen.reset();
    }
    m_current.clear();
    m_leaving.clear();
    m_switching = false;
    // Clearing in the middle of a switch would otherwise leave the layer closed to input.
    m_stage.layer(Layer::Screens).setInputEnabled(true);
}

} // namespace engine
