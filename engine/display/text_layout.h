// Text laid out in lines and single-face runs, in device pixels, ready to measure or draw.
#pragma once

#include "engine/display/font_engine.h"
#include "engine/display/geometry.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    std::string font;
    double size { 16 };
    Color color { 0, 0, 0, 255 };
    std::optional<Size> box;  // Wrap width and box height, in content units; a height of 0 fits the lines.
    TextAlign align { TextAlign::Center };
    // Above 0, with a box: a text too big for its box is drawn smaller, a step at a time, down to this size;
    // what still does not fit is cut at the box.
    double minSize { 0 };
};

// Font sizes are tried this far apart when a text is shrunk to fit its box.
constexpr double kFitStep = 1;

struct TextRun {
    FaceId face { kNoFace };
    std::string utf8;
    int x { 0 };  // From the line's start, in pixels.
    int width { 0 };
};

struct TextLine {
    std::vector<TextRun> runs;
    int width { 0 };
};

struct TextLayout {
    std::vector<TextLine> lines;
    int lineSkip { 0 };  // Pixels from one line's top to the next.
    int ascent { 0 };    // Of the primary face: runs of other faces sit on its baseline.
    int width { 0 };     // Widest line, in pixels.
    int height { 0 };
    double pixelsPerUnit { 1 };
};

class FontLibrary;

// A layout and the font size it was made at, once a text has been fitted to its box.
struct FittedLayout {
    TextLayout layout;
    double size { 0 };
    bool fits { true };  // False when even the smallest size overflows the box.
};

// Lays out text with a font library's faces: "\n" breaks lines (blank lines stay), a box width wraps
// between words (and within a word too wide for the box at every size the style allows), and each glyph
// comes from the first face that has it.
class TextShaper {
public:
    TextShaper(FontEngine& fonts, const FontLibrary& library, std::string resourceDir, double pixelsPerUnit);
    // An empty layout when the font size or the laid-out text is larger than the device's textures.
    TextLayout layout(const std::string& text, const TextStyle& style) const;
    // The layout at the style's size, or at the largest size down to its minSize at which the text fits the box.
    FittedLayout fit(const std::string& text, const TextStyle& style) const;
    double pixelsPerUnit() const { return m_pixelsPerUnit; }
    // Changes when a font file arrives that earlier layouts had to do without.
    std::uint64_t fontGeneration() const { return m_fonts.generation(); }

    // The device's largest texture side in pixels; 0: no limit is known.
    void setMaxTextureSize(int pixels) { m_maxTextureSize = pixels; }
    // Where refused sizes and font files that cannot be opened are reported, each once.
    void setOnDiagnostic(std::function<void(const std::string& line)> onDiagnostic)
    {
        m_onDiagnostic = std::move(onDiagnostic);
    }

private:
    // The faces of a style: the first that opens at once, the rest (the fallback) only once a glyph
    // needs them, so that a font file no text needs is never read or fetched.
    struct Faces {
        std::vector<FaceId> open;
        std::vector<std::string> later;
        int pixelSize { 0 };
    };
    Faces facesFor(const TextStyle& style) const;
    FaceId openFace(const std::string& file, int pixelSize) const;
    TextLine shapeLine(const std::string& text, Faces& faces) const;
    // The faces at the smallest size the style lets the text shrink to; `faces` when it cannot shrink.
    Faces smallestFaces(const TextStyle& style, const Faces& faces) const;
    // A word cut into pieces that each fit `wrap` pixels, the last keeping the word's trailing blanks.
    std::vector<std::string> breakWord(const std::string& word, Faces& faces, int wrap) const;
    bool fits(int pixels) const { return m_maxTextureSize <= 0 || pixels <= m_maxTextureSize; }
    void reportOnce(const std::string& key, const std::string& line) const;

    FontEngine& m_fonts;
    const FontLibrary& m_library;
    std::string m_resourceDir;
    double m_pixelsPerUnit;
    int m_maxTextureSize { 0 };
    std::function<void(const std::string&)> m_onDiagnostic;
    mutable std::set<std::string> m_reported;
};

} // namespace engine
