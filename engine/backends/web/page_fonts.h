// The fonts of the browser build: the page holds only the font files it has needed so far. A face of a
// file that is not there yet starts its fetch from the site and opens once it arrives;
// texts laid out meanwhile are laid out again then (the generation grows).
#pragma once

#include "engine/backends/sdl/sdl_fonts.h"
#include "engine/display/font_engine.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace engine {

class PageFonts final : public FontEngine {
public:
    // Files under `resourceDir`/fonts/ come from the site; any other file must be there.
    PageFonts(SdlFonts& fonts, std::string resourceDir);

    // Runs when a fetched file has arrived (or failed), from the page's event, not the loop's.
    void setOnArrived(std::function<void()> onArrived) { m_onArrived = std::move(onArrived); }

    // Starts fetching a file that is not there yet, unless it is already on its way or settled.
    void prefetch(const std::string& path);

    FaceId face(const std::string& path, int pixelSize) override;
    bool hasGlyph(FaceId face, char32_t codePoint) override { return m_fonts.hasGlyph(face, codePoint); }
    int textWidth(FaceId face, const std::string& utf8) override { return m_fonts.textWidth(face, utf8); }
    int lineSkip(FaceId face) override { return m_fonts.lineSkip(face); }
    int ascent(FaceId face) override { return m_fonts.ascent(face); }
    bool pending(const std::string& path) const override { return m_fetching.count(path) > 0; }
    // Some font file is on its way.
    bool anyPending() const { return !m_fetching.empty(); }
    std::uint64_t generation() const override { return m_generation; }

    // Starts fetching a font file before any PageFonts exists; one made later that asks for the same file
    // waits for this fetch rather than making its own.
    static void fetchAhead(const std::string& resourceDir, const std::string& path);

    // The site's name of a font file of the resources ("Roboto-Bold.ttf", which the page turns into the
    // file's content name); empty for a file the site does not serve apart.
    static std::string siteAddress(const std::string& resourceDir, const std::string& path);

private:
    SdlFonts& m_fonts;
    std::string m_resourceDir;
    std::set<std::string> m_fetching;
    std::set<std::string> m_settled;  // Fetched, or found there: opened as any file is.
    std::uint64_t m_generation { 0 };
    std::function<void()> m_onArrived;
};

} // namespace engine
