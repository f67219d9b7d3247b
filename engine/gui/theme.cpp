// Reading and checking a theme's description; every field is required, so a broken theme fails at load,
// not in the middle of drawing a window.
#include "engine/gui/theme.h"

#include "engine/display/image_files.h"
#include "engine/storage/storage.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <stdexcept>

namespace engine {

namespace {

using nlohmann::json;

struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const json& member(const json& object, const char* section, const char* key)
{
    const json& s = object.at(section);
    if (!s.is_object() || !s.contains(key))
        throw LoadError(std::string(section) + "." + key + " is missing");
    return s.at(key);
}

// "#RRGGBB" or "#RRGGBBAA".
Color color(const json& object, const char* key)
{
    const json& v = member(object, "colors", key);
    const std::string s = v.is_string() ? v.get<std::string>() : std::string();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
        throw LoadError(std::string("colors.") + key + " is not #RRGGBB or #RRGGBBAA");
    for (std::size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i])))
            throw LoadError(std::string("colors.") + key + " is not #RRGGBB or #RRGGBBAA");
    auto byte = [&s](std::size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16); };
    return Color::rgb(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 255);
}

std::string font(const json& object, const char* key)
{
    const json& v = member(object, "fonts", key);
    if (!v.is_string() || v.get<std::string>().empty())
        throw LoadError(std::string("fonts.") + key + " is not a font name");
    return v.get<std::string>();
}

double metric(const json& object, const char* key)
{
    const json& v = member(object, "metrics", key);
    if (!v.is_number() || v.get<double>() < 0)
        throw LoadError(std::string("metrics.") + key + " is not a size");
    return v.get<double>();
}

} // namespace

std::optional<Theme> Theme::load(const Storage& storage, const ImageFiles& images,
                                 const std::string& folder, std::string& error)
{
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    const std::string file = dir + "theme.json";
    const auto text = storage.readFile(Directory::Resource, file);
    if (!text) {
        error = file + " cannot be read";
        return std::nullopt;
    }
    try {
        const json j = json::parse(*text);
        if (!j.is_object() || !j.contains("colors") || !j.contains("fonts") || !j.contains("metrics") ||
            !j.contains("icons"))
            throw LoadError("colors, fonts, metrics or icons is missing");

        Theme t;
        ThemeColors& c = t.m_colors;
        c.shadow = color(j, "shadow");
        c.frame = color(j, "frame");
        c.frameStroke = color(j, "frameStroke");
        c.titleBar = color(j, "titleBar");
        c.titleText = color(j, "titleText");
        c.message = color(j, "message");
        c.button = color(j, "button");
        c.buttonPressed = color(j, "buttonPressed");
        c.buttonText = color(j, "buttonText");
        c.buttonTextPressed = color(j, "buttonTextPressed");

        ThemeFonts& f = t.m_fonts;
        f.title = font(j, "title");
        f.message = font(j, "message");
        f.button = font(j, "button");

        ThemeMetrics& m = t.m_metrics;
        m.margin = metric(j, "margin");
        m.cornerRadius = metric(j, "cornerRadius");
        m.strokeWidth = metric(j, "strokeWidth");
        m.shadowOffset = metric(j, "shadowOffset");
        m.titleBarHeight = metric(j, "titleBarHeight");
        m.titleBarRadius = metric(j, "titleBarRadius");
        m.titleSize = metric(j, "titleSize");
        m.messageSize = metric(j, "messageSize");
        m.buttonGap = metric(j, "buttonGap");
        m.buttonHeight = metric(j, "buttonHeight");
        m.buttonRadius = metric(j, "buttonRadius");
        m.buttonTextSize = metric(j, "buttonTextSize");
        m.iconSize = metric(j, "iconSize");
        m.iconGap = metric(j, "iconGap");

        const json& icons = j.at("icons");
        if (!icons.is_array())
            throw LoadError("icons is not a list");
        for (const json& icon : icons) {
            if (!icon.is_string() || icon.get<std::string>().empty())
                throw LoadError("an icon is not a file name");
            const std::string path = dir + icon.get<std::string>();
            if (!images.resolve(path))
                throw LoadError(path + " is missing");
            t.m_icons.push_back(path);
        }
        return t;
    } catch (const LoadError& e) {
        error = file + ": " + e.what();
    } catch (const json::exception& e) {
        error = file + " is not a theme description: " + e.what();
    }
    return std::nullopt;
}

std::string Theme::iconFile(int number) const
{
    if (number < 1 || static_cast<std::size_t>(number) > m_icons.size())
        return {};
    return m_icons[static_cast<std::size_t>(number) - 1];
}

} // namespace engine
