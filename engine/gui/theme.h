// A look for the GUI toolkit's windows, read from a folder of the app's resources: a description file
// "theme.json" (colours, font names, metrics, an icon set numbered from 1) and the pictures it names.
#pragma once

#include "engine/display/geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

class ImageFiles;
class Storage;

struct ThemeColors {
    Color shadow;
    Color frame;
    Color frameStroke;
    Color titleBar;
    Color titleText;
    Color message;
    Color button;
    Color buttonPressed;
    Color buttonText;
    Color buttonTextPressed;
};

struct ThemeFonts {
    std::string title;
    std::string message;
    std::string button;
};

// Sizes in content units at scale 1.
struct ThemeMetrics {
    double margin { 0 };           // Inner margin from the window's edges.
    double cornerRadius { 0 };     // Of the window.
    double strokeWidth { 0 };      // Of the window's frame.
    double shadowOffset { 0 };
    double titleBarHeight { 0 };
    double titleBarRadius { 0 };
    double titleSize { 0 };
    double messageSize { 0 };
    double buttonGap { 0 };        // From the message to the buttons.
    double buttonHeight { 0 };
    double buttonRadius { 0 };
    double buttonTextSize { 0 };
    double iconSize { 0 };
    double iconGap { 0 };          // Between an icon and its text.
};

class Theme {
public:
    // Reads `folder`/theme.json from the resource directory and checks that every picture it names is there.
    // Nothing, and the reason in `error`, when it cannot.
    static std::optional<Theme> load(const Storage& storage, const ImageFiles& images, const std::string& folder,
                                     std::string& error);
    // The same from the description's text; `file` names it in the error.
    static std::optional<Theme> parse(const std::string& text, const ImageFiles& images, const std::string& folder,
                                      const std::string& file, std::string& error);

    const ThemeColors& colors() const { return m_colors; }
    const ThemeFonts& fonts() const { return m_fonts; }
    const ThemeMetrics& metrics() const { return m_metrics; }
    std::size_t iconCount() const { return m_icons.size(); }
    // The resource file of icon `number` (from 1); empty when the set has no such icon.
    std::string iconFile(int number) const;

private:
    ThemeColors m_colors;
    ThemeFonts m_fonts;
    ThemeMetrics m_metrics;
    std::vector<std::string> m_icons;
};

} // namespace engine
