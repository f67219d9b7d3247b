// Maps the font names an app asks for to the font files bundled in the resources, plus one fallback for missing glyphs.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {

// The platform's own text fonts, by the names apps use for them.
inline const std::string kSystemFont = "native.systemFont";
inline const std::string kSystemFontBold = "native.systemFontBold";

class FontLibrary {
public:
    // `platform` decides what the system fonts look like ("Android" or any other).
    explicit FontLibrary(const std::string& platform);
    // Resource-relative files to try for a font name: its own file first, then the fallback.
    // An unknown name gets the system font.
    std::vector<std::string> filesFor(const std::string& fontName) const;
    // Every bundled font file, for checks that they are all there.
    std::vector<std::string> allFiles() const;

private:
    std::map<std::string, std::string> m_files;
    std::string m_defaultFile;
};

} // namespace engine
