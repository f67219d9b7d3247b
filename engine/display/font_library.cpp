// The stand-ins: Open Sans for the Android fonts, Roboto for the iOS ones, Droid Sans Fallback for every other glyph.
#include "engine/display/font_library.h"

namespace engine {

namespace {
// Resolves a font name to an ordered pair of files through a map filled once in the constructor.
// The platform only decides the two system font entries; the other names map to the same files
// everywhere. The fallback stands outside the map and is added to each result.
const char* const kFallback = "fonts/DroidSansFallbackFull.ttf";
}

FontLibrary::FontLibrary(const std::string& platform)
{
    m_files = {
        { "Droid Sans", "fonts/OpenSans-Regular.ttf" },
        { "Droid Sans Bold", "fonts/OpenSans-Bold.ttf" },
        { "HelveticaNeue-Light", "fonts/Roboto-Light.ttf" },
        { "HelveticaNeue", "fonts/Roboto-Regular.ttf" },
        { "HelveticaNeue-Bold", "fonts/Roboto-Bold.ttf" },
    };
    const bool android = platform == "Android";
    m_files[kSystemFont] = android ? "fonts/OpenSans-Regular.ttf" : "fonts/Roboto-Regular.ttf";
    m_files[kSystemFontBold] = android ? "fonts/OpenSans-Bold.ttf" : "fonts/Roboto-Bold.ttf";
    // Must follow the system font entries above, since it copies one of them.
    m_defaultFile = m_files[kSystemFont];
}

std::vector<std::string> FontLibrary::filesFor(const std::string& fontName) const
{
    auto it = m_files.find(fontName);
    return { it != m_files.end() ? it->second : m_defaultFile, kFallback };
}

std::vector<std::string> FontLibrary::allFiles() const
{
    // Names that share a file repeat it here, as the system fonts do with the platform's named
    // ones.
    std::vector<std::string> files;
    for (const auto& entry : m_files)
        files.push_back(entry.second);
    files.push_back(kFallback);
    return files;
}

} // namespace engine
