// Line breaking and glyph fallback. SDL_ttf's own wrapping takes one font only, so lines are built here.
#include "engine/display/text_layout.h"

#include "engine/display/font_library.h"
#include "engine/display/utf8.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace engine {

namespace {

bool isSpace(char32_t c) { return c == ' ' || c == '\t'; }

// Ideographs and kana break anywhere; full-width punctuation clings to what precedes it.
bool breaksAlone(char32_t c)
{
    return (c >= 0x3040 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF);
}

// Splits a paragraph into pieces that may start a line: a word with its trailing blanks, or one ideograph.
std::vector<std::string> breakPieces(const std::string& text)
{
    std::vector<std::string> pieces;
    std::string current;
    bool inTrailingSpace = false;
    for (const CodePoint& cp : decodeUtf8(text)) {
        const std::string bytes = text.substr(cp.offset, cp.length);
        if (isSpace(cp.value)) {
            current += bytes;
            inTrailingSpace = true;
            continue;
        }
        if ((inTrailingSpace || breaksAlone(cp.value)) && !current.empty()) {
            pieces.push_back(current);
            current.clear();
        }
        current += bytes;
        inTrailingSpace = false;
        if (breaksAlone(cp.value)) {
            pieces.push_back(current);
            current.clear();
        }
    }
    if (!current.empty())
        pieces.push_back(current);
    return pieces;
}

// Marks that belong to the character before them, and the joiner that binds two characters: a word is
// never broken before one of these, nor after a joiner.
bool clings(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0100 && c <= 0xE01EF) || c == 0x200D;
}

std::string trimRight(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    return s;
}

// "\n", "\r\n" and a lone "\r" each end a line.
std::vector<std::string> splitLines(const std::string& raw)
{
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r') {
            text += '\n';
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else {
            text += raw[i];
        }
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
}

std::string roundedPixels(double pixels)
{
    return pixels < 1e15 ? std::to_string(static_cast<long long>(std::lround(pixels))) : std::string("countless");
}

// The first few characters of a text, whole, for a diagnostic.
std::string beginning(const std::string& text)
{
    constexpr std::size_t kShown = 24;
    std::string out;
    for (const CodePoint& cp : decodeUtf8(text)) {
        if (out.size() + cp.length > kShown || cp.value == '\n' || cp.value == '\r')
            return out + "...";
        out += text.substr(cp.offset, cp.length);
    }
    return out;
}

} // namespace

TextShaper::TextShaper(FontEngine& fonts, const FontLibrary& library, std::string resourceDir, double pixelsPerUnit)
    : m_fonts(fonts), m_library(library), m_resourceDir(std::move(resourceDir)), m_pixelsPerUnit(pixelsPerUnit)
{
}

void TextShaper::reportOnce(const std::string& key, const std::string& line) const
{
    // Bounded, so that a stream of distinct refused texts cannot grow it without end.
    constexpr std::size_t kMostRemembered = 256;
    if (!m_onDiagnostic || m_reported.size() >= kMostRemembered || !m_reported.insert(key).second)
        return;
    m_onDiagnostic(line);
}

FaceId TextShaper::openFace(const std::string& file, int pixelSize) const
{
    const std::string path = m_resourceDir + "/" + file;
    const FaceId f = m_fonts.face(path, pixelSize);
    if (f == kNoFace && !m_fonts.pending(path))
        reportOnce("font " + file, "Text: cannot open the font file " + file);
    return f;
}

TextShaper::Faces TextShaper::facesFor(const TextStyle& style) const
{
    Faces faces;
    // At least a pixel; NaN falls to that too.
    const double wanted = std::max(1.0, style.size * m_pixelsPerUnit);
    // A glyph taller than a texture could never be drawn; a face that size costs memory for nothing.
    if (!(wanted <= std::numeric_limits<int>::max()) || !fits(static_cast<int>(std::lround(wanted)))) {
        reportOnce("size " + style.font + " " + std::to_string(wanted),
                   "Text: a font size of " + roundedPixels(wanted) + " pixels is more than the device's " +
                       std::to_string(m_maxTextureSize) + ": not drawn");
        return faces;
    }
    faces.pixelSize = static_cast<int>(std::lround(wanted));
    for (const std::string& file : m_library.filesFor(style.font)) {
        if (!faces.open.empty()) {
            faces.later.push_back(file);
            continue;
        }
        const FaceId f = openFace(file, faces.pixelSize);
        if (f != kNoFace)
            faces.open.push_back(f);
        else if (m_fonts.pending(m_resourceDir + "/" + file))
            return {};  // Its own font is on its way: the text waits for it rather than take another.
    }
    return faces;
}

std::vector<std::string> TextShaper::breakWord(const std::string& word, Faces& faces, int wrap) const
{
    // The byte offsets a piece may end at: after each character with its marks.
    std::vector<std::size_t> ends;
    const std::vector<CodePoint> cps = decodeUtf8(word);
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const bool last = i + 1 == cps.size();
        if (last || (!clings(cps[i + 1].value) && cps[i].value != 0x200D))
            ends.push_back(cps[i].offset + cps[i].length);
    }
    std::vector<std::string> pieces;
    std::size_t from = 0;
    std::size_t first = 0;  // Into `ends`: the first end past `from`.
    auto fitsTo = [&](std::size_t end) {
        return shapeLine(trimRight(word.substr(from, ends[end] - from)), faces).width <= wrap;
    };
    while (first < ends.size()) {
        // The longest run of characters that fits, at least one even when it alone is wider: found by steps
        // that double and then by halves, so that no more than about twice a line is ever measured.
        std::size_t lo = first;
        std::size_t hi = ends.size() - 1;
        for (std::size_t step = 1; lo + step <= hi; step *= 2) {
            if (!fitsTo(lo + step)) {
                hi = lo + step - 1;
                break;
            }
            lo += step;
        }
        while (lo < hi) {
            const std::size_t mid = (lo + hi + 1) / 2;
            if (fitsTo(mid))
                lo = mid;
            else
                hi = mid - 1;
        }
        pieces.push_back(word.substr(from, ends[lo] - from));
        from = ends[lo];
        first = lo + 1;
    }
    return pieces;
}

TextLine TextShaper::shapeLine(const std::string& text, Faces& faces) const
{
    TextLine line;
    if (faces.open.empty() || text.empty())
        return line;
    TextRun run;
    auto flush = [&] {
        if (run.utf8.empty())
            return;
        run.x = line.width;
        run.width = m_fonts.textWidth(run.face, run.utf8);
        line.width += run.width;
        line.runs.push_back(run);
        run.utf8.clear();
    };
    for (const CodePoint& cp : decodeUtf8(text)) {
        FaceId chosen = faces.open.front();
        if (!isSpace(cp.value)) {
            std::size_t i = 0;
            for (;;) {
                if (i == faces.open.size()) {
                    if (faces.later.empty())
                        break;
                    const std::string next = faces.later.front();
                    faces.later.erase(faces.later.begin());
                    const FaceId f = openFace(next, faces.pixelSize);
                    if (f == kNoFace)
                        continue;
                    faces.open.push_back(f);
                }
                if (m_fonts.hasGlyph(faces.open[i], cp.value)) {
                    chosen = faces.open[i];
                    break;
                }
                ++i;
            }
        } else if (!run.utf8.empty()) {
            chosen = run.face;  // Blanks stay in the run they follow.
        }
        if (chosen != run.face)
            flush();
        run.face = chosen;
        run.utf8 += text.substr(cp.offset, cp.length);
    }
    flush();
    return line;
}

TextShaper::Faces TextShaper::smallestFaces(const TextStyle& style, const Faces& faces) const
{
    if (style.minSize <= 0 || !(style.minSize < style.size))
        return faces;
    TextStyle smallest = style;
    smallest.size = style.minSize;
    Faces found = facesFor(smallest);
    return found.open.empty() ? faces : found;
}

TextLayout TextShaper::layout(const std::string& text, const TextStyle& style) const
{
    TextLayout out;
    out.pixelsPerUnit = m_pixelsPerUnit;
    Faces faces = facesFor(style);
    if (faces.open.empty())
        return out;
    out.lineSkip = m_fonts.lineSkip(faces.open.front());
    out.ascent = m_fonts.ascent(faces.open.front());
    const int wrap = style.box ? static_cast<int>(std::floor(style.box->width * m_pixelsPerUnit)) : 0;
    std::optional<Faces> smallest;  // Looked up with the first word too wide for the box.

    for (const std::string& paragraph : splitLines(text)) {
        if (wrap <= 0) {
            out.lines.push_back(shapeLine(paragraph, faces));
            continue;
        }
        std::string current;
        for (const std::string& piece : breakPieces(paragraph)) {
            if (!current.empty() && shapeLine(trimRight(current + piece), faces).width <= wrap) {
                current += piece;
                continue;
            }
            if (!current.empty())
                out.lines.push_back(shapeLine(trimRight(current), faces));
            current = piece;
            // A word too wide for the box even at the smallest size the text may take is broken between
            // characters, so that all of it is drawn; one that fits smaller stays whole, to be shrunk.
            if (shapeLine(trimRight(piece), faces).width > wrap) {
                if (!smallest)
                    smallest = smallestFaces(style, faces);
                if (shapeLine(trimRight(piece), *smallest).width > wrap) {
                    std::vector<std::string> parts = breakWord(piece, faces, wrap);
                    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
                        out.lines.push_back(shapeLine(parts[i], faces));
                    current = parts.back();
                }
            }
        }
        out.lines.push_back(shapeLine(paragraph.empty() ? std::string() : trimRight(current), faces));
    }
    for (const TextLine& l : out.lines)
        out.width = std::max(out.width, l.width);
    const long long height = static_cast<long long>(out.lineSkip) * static_cast<long long>(out.lines.size());
    if (height > std::numeric_limits<int>::max() || !fits(out.width) || !fits(static_cast<int>(height))) {
        reportOnce("text " + std::to_string(std::hash<std::string> {}(text)) + " " + std::to_string(style.size),
                   "Text: a text of " + std::to_string(out.width) + "x" + std::to_string(height) +
                       " pixels is more than the device's " + std::to_string(m_maxTextureSize) +
                       ": not drawn, beginning \"" + beginning(text) + "\"");
        TextLayout refused;
        refused.pixelsPerUnit = m_pixelsPerUnit;
        return refused;
    }
    out.height = static_cast<int>(height);
    return out;
}

namespace {

bool fitsBox(const TextLayout& l, const Size& box, double pixelsPerUnit)
{
    const double epsilon = 1e-6;
    if (l.width > box.width * pixelsPerUnit + epsilon)
        return false;
    return box.height <= 0 || l.height <= box.height * pixelsPerUnit + epsilon;
}

} // namespace

FittedLayout TextShaper::fit(const std::string& text, const TextStyle& style) const
{
    FittedLayout out;
    out.size = style.size;
    out.layout = layout(text, style);
    if (!style.box || style.minSize <= 0 || style.minSize >= style.size)
        return out;
    TextStyle smaller = style;
    while (!fitsBox(out.layout, *style.box, m_pixelsPerUnit)) {
        if (smaller.size <= style.minSize) {
            out.fits = false;
            return out;
        }
        smaller.size = std::max(style.minSize, smaller.size - kFitStep);
        out.layout = layout(text, smaller);
        out.size = smaller.size;
    }
    return out;
}

} // namespace engine
