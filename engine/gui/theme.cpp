// Reading and checking a theme's description; every field is required, so a broken theme fails at load,
// not in the middle of drawing a window.
#include "engine/gui/theme.h"

#include "engine/display/image_files.h"
#include "engine/storage/storage.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace engine {

namespace {

using nlohmann::json;

// More icons than any dialog could number, and longer names than any file in a theme's folder.
constexpr std::size_t kMostIcons = 256;
// Counted in bytes, for font names as well as icon names.
constexpr std::size_t kLongestName = 255;

// Thrown by the checks below with a reason fit to show, and caught in Theme::parse, which puts the
// file's name in front. It never reaches the callers of load or parse.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Finds section.key or throws a LoadError naming both. The reference points into the parsed
// document, so it is good only as long as that document lives.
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
    // A value that is not a string becomes an empty one, which fails the length test below and
    // gets the same message.
    const std::string s = v.is_string() ? v.get<std::string>() : std::string();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
        throw LoadError(std::string("colors.") + key + " is not #RRGGBB or #RRGGBBAA");
    // Checking each digit first keeps std::stoi from throwing, and from accepting a sign or a
    // blank as part of a byte.
    for (std::size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i])))
            throw LoadError(std::string("colors.") + key + " is not #RRGGBB or #RRGGBBAA");
    auto byte = [&s](std::size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16); };
    // "#FF800040" gives 255, 128, 0 and alpha 64; the short form "#FF8000" is opaque, with alpha
    // 255.
    return Color::rgb(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 255);
}

std::string font(const json& object, const char* key)
{
    const json& v = member(object, "fonts", key);
    if (!v.is_string() || v.get<std::string>().empty() || v.get<std::string>().size() > kLongestName)
        throw LoadError(std::string("fonts.") + key + " is not a font name");
    return v.get<std::string>();
}

// Every size the window is built from, with the range a dialog on a phone can use. Beyond them a theme
// asks for glyphs, bars or frames larger than any screen, which only costs memory.
struct MetricRule {
    // The name under "metrics" in the file, also used in the error message.
    const char* key;
    // Which member of ThemeMetrics receives the value.
    double ThemeMetrics::*field;
    // Both limits are themselves allowed.
    double least;
    double most;
};
// Theme::parse reads exactly the metrics listed here. A field added to ThemeMetrics without a row
// would silently stay 0, and a new row makes its key required in every theme file.
const MetricRule kMetricRules[] = {
    { "margin", &ThemeMetrics::margin, 0, 48 },
    { "cornerRadius", &ThemeMetrics::cornerRadius, 0, 64 },
    { "strokeWidth", &ThemeMetrics::strokeWidth, 0, 16 },
    { "shadowOffset", &ThemeMetrics::shadowOffset, 0, 32 },
    { "titleBarHeight", &ThemeMetrics::titleBarHeight, 8, 128 },
    { "titleBarRadius", &ThemeMetrics::titleBarRadius, 0, 64 },
    { "titleSize", &ThemeMetrics::titleSize, 4, 96 },
    { "messageSize", &ThemeMetrics::messageSize, 4, 96 },
    { "buttonGap", &ThemeMetrics::buttonGap, 0, 64 },
    { "buttonHeight", &ThemeMetrics::buttonHeight, 8, 128 },
    { "buttonRadius", &ThemeMetrics::buttonRadius, 0, 64 },
    { "buttonTextSize", &ThemeMetrics::buttonTextSize, 4, 96 },
    { "iconSize", &ThemeMetrics::iconSize, 0, 128 },
    { "iconGap", &ThemeMetrics::iconGap, 0, 64 },
};

// As a stream writes it (six significant digits), without the streams' weight in the browser build.
std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

double metric(const json& object, const MetricRule& rule)
{
    const json& v = member(object, "metrics", rule.key);
    if (!v.is_number())
        throw LoadError(std::string("metrics.") + rule.key + " is not a size");
    const double size = v.get<double>();
    // A titleSize of 96 passes; 96.5 is refused with "metrics.titleSize is 96.5, not within 4 to
    // 96".
    if (!(size >= rule.least && size <= rule.most))
        throw LoadError(std::string("metrics.") + rule.key + " is " + number(size) + ", not within " +
                        number(rule.least) + " to " + number(rule.most));
    return size;
}

} // namespace

std::optional<Theme> Theme::load(const Storage& storage, const ImageFiles& images,
                                 const std::string& folder, std::string& error)
{
    // "themes/blue" and "themes/blue/" lead to the same file. An empty folder stays empty, so the
    // path is "theme.json" and not "/theme.json".
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    const std::string file = dir + "theme.json";
    const auto text = storage.readFile(Directory::Resource, file);
    if (!text) {
        error = file + " cannot be read";
        return std::nullopt;
    }
    return parse(*text, images, dir, file, error);
}

std::optional<Theme> Theme::parse(const std::string& text, const ImageFiles& images, const std::string& folder,
                                  const std::string& file, std::string& error)
{
    // Repeated here because parse can be called without load; a folder that already ends in a
    // slash is left alone.
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    try {
        // Malformed text makes the library throw its own exception, which the second handler below
        // turns into the error.
        const json j = json::parse(text);
        // Checked up front so that a missing section is reported in plain words and not as the
        // library's out-of-range error.
        if (!j.is_object() || !j.contains("colors") || !j.contains("fonts") || !j.contains("metrics") ||
            !j.contains("icons"))
            throw LoadError("colors, fonts, metrics or icons is missing");

        // Filled step by step and returned only after the last check. The first failure abandons
        // it, so no caller sees a half-read theme.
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

        // The member access in rule.field binds before .*, so each rule picks the field of
        // m_metrics that it fills.
        for (const MetricRule& rule : kMetricRules)
            t.m_metrics.*rule.field = metric(j, rule);

        const json& icons = j.at("icons");
        if (!icons.is_array())
            throw LoadError("icons is not a list");
        // Tested before the loop, which looks up a picture for each entry.
        if (icons.size() > kMostIcons)
            throw LoadError("icons holds " + std::to_string(icons.size()) + " icons, more than " +
                            std::to_string(kMostIcons));
        // The order in the file sets the numbering: the first entry is icon 1. A name listed twice
        // keeps both numbers.
        for (const json& icon : icons) {
            if (!icon.is_string() || icon.get<std::string>().empty() || icon.get<std::string>().size() > kLongestName)
                throw LoadError("an icon is not a file name");
            const std::string path = dir + icon.get<std::string>();
            if (!images.resolve(path))
                throw LoadError(path + " is missing");
            // What is kept is the path within the resources, not the result of the lookup.
            t.m_icons.push_back(path);
        }
        return t;
    } catch (const LoadError& e) {
        error = file + ": " + e.what();
    } catch (const json::exception& e) {
        error = file + " is not a theme description: " + e.what();
    }
    // Reached only from the handlers above, so error has been set by now.
    return std::nullopt;
}

// With three icons, 3 gives the last one, while 0, 4 and negative numbers give an empty string,
// which the window builder takes as no icon. Testing against 1 first keeps the subtraction below
// from wrapping around.
std::string Theme::iconFile(int number) const
{
    if (number < 1 || static_cast<std::size_t>(number) > m_icons.size())
        return {};
    return m_icons[static_cast<std::size_t>(number) - 1];
}

} // namespace engine
