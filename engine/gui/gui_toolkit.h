// The GUI controls toolkit: themes loaded by name, and dialog windows drawn in them: a title bar with an
// icon, a wrapped centred message and a row of buttons, over a dimming modal layer. showWindow returns at once.
#pragma once

#include "engine/core/clock.h"
#include "engine/display/group.h"
#include "engine/display/rect.h"
#include "engine/display/tweens.h"
#include "engine/gui/theme.h"
#include "engine/gui/window_spec.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Console;
class ContentArea;
class Display;
class EventLoop;
class ImageFiles;
class Stage;
class Storage;

// What a launch lends its toolkit: themes are read from storage with the launch's pictures, windows are
// built by the display, placed in the content area on the stage's dialog layer, faded by the tweens, and
// closed on the loop; refusals go to the console.
class GuiServices {
public:
    GuiServices(EventLoop& loop, Console& console, const Storage& storage, const ImageFiles& images,
                const ContentArea& content, const Display& display, Stage& stage, Tweens& tweens)
        : m_loop(loop), m_console(console), m_storage(storage), m_images(images), m_content(content)
        , m_display(display), m_stage(stage), m_tweens(tweens) {}
    EventLoop& loop() const { return m_loop; }
    Console& console() const { return m_console; }
    const Storage& storage() const { return m_storage; }
    const ImageFiles& images() const { return m_images; }
    const ContentArea& content() const { return m_content; }
    const Display& display() const { return m_display; }
    Stage& stage() const { return m_stage; }
    Tweens& tweens() const { return m_tweens; }

private:
    EventLoop& m_loop;
    Console& m_console;
    const Storage& m_storage;
    const ImageFiles& m_images;
    const ContentArea& m_content;
    const Display& m_display;
    Stage& m_stage;
    Tweens& m_tweens;
};

class GuiToolkit {
public:
    // The modal layer: black at this opacity, reached over kModalFade ms.
    static constexpr double kModalOpacity = 0.5;
    static constexpr Milliseconds kModalFade = 750;

    explicit GuiToolkit(const GuiServices& services);
    ~GuiToolkit();
    GuiToolkit(const GuiToolkit&) = delete;
    GuiToolkit& operator=(const GuiToolkit&) = delete;

    // Loads `folder`/theme.json as the theme `name`; false, with one console line, when it cannot.
    bool loadTheme(const std::string& name, const std::string& folder);
    // Null when no theme of that name is loaded.
    const Theme* theme(const std::string& name) const;
    // The font names the loaded themes draw their windows in, each once.
    std::vector<std::string> fontNames() const;

    // Shows the window at once, centred on the screen. Refused, with one console line and nothing else
    // changed, when a window of that name is open, the theme is not loaded or the width is unusable.
    // A window closes itself when a touch that began on one of its buttons ends or is cancelled.
    bool showWindow(const WindowSpec& options);
    bool isOpen(const std::string& name) const;
    void closeWindow(const std::string& name);
    // The open window's group (its parts carry ids: "frame", "titleBar", "title", "message", "button1"…),
    // or null.
    Group* window(const std::string& name) const;
    // The open window's modal layer, or null.
    Rect* modalLayer(const std::string& name) const;

private:
    struct OpenWindow {
        GroupPtr window;
        RectPtr modal;
        TweenId fade { 0 };
    };
    RectPtr buildModalLayer();

    GuiServices m_services;
    std::map<std::string, Theme> m_themes;
    std::map<std::string, OpenWindow> m_open;
};

} // namespace engine
