// Measures a question file's texts as the quiz screens lay them out.
#include "tools/check/text_fit_check.h"

#include "app/screens/question_fit.h"
#include "engine/backends/backend_factory.h"
#include "engine/backends/sdl/sdl_fonts.h"
#include "engine/display/font_library.h"

#include <filesystem>
#include <map>
#include <sstream>

namespace tools {

namespace {

// The phones most pupils hold draw two pixels a content unit; sizes round to whole pixels there.
constexpr double kPixelsPerUnit = 2;

// Default stream formatting drops trailing zeros, so 18.0 reads "18" and 13.5 reads "13.5";
// std::to_string would give "18.000000".
std::string sizeText(double size)
{
    std::ostringstream out;
    out << size;
    return out.str();
}

} // namespace

// The three vectors run in parallel: index i in each belongs to the same entry of
// app::kPlatformFonts. Members are destroyed in reverse order, so the shapers go before the
// libraries and the engine they were built from.
struct TextFitCheck::Fonts {
    explicit Fonts(std::string resources) : resourceDir(std::move(resources)) {}
    std::string resourceDir;
    engine::SdlFonts engine;
    // Held by pointer so that a library keeps its address when the vector grows; each shaper is
    // given a reference to one.
    std::vector<std::unique_ptr<engine::FontLibrary>> libraries;
    std::vector<std::unique_ptr<engine::TextShaper>> shapers;
    std::vector<std::string> fonts;
};

TextFitCheck::TextFitCheck(std::string resourceDir) : m_fonts(std::make_unique<Fonts>(std::move(resourceDir)))
{
    for (const app::PlatformFont& pf : app::kPlatformFonts) {
        m_fonts->libraries.push_back(std::make_unique<engine::FontLibrary>(pf.platform));
        m_fonts->shapers.push_back(std::make_unique<engine::TextShaper>(m_fonts->engine, *m_fonts->libraries.back(),
                                                                        m_fonts->resourceDir, kPixelsPerUnit));
        m_fonts->fonts.push_back(pf.font);
    }
}

// Defined here, where Fonts is complete, because unique_ptr cannot delete the type the header only
// declares.
TextFitCheck::~TextFitCheck() = default;

bool TextFitCheck::ready() const
{
    // One platform whose font has no file, or whose first file does not open, makes the whole
    // check unready.
    for (std::size_t i = 0; i < m_fonts->libraries.size(); ++i) {
        const auto files = m_fonts->libraries[i]->filesFor(m_fonts->fonts[i]);
        if (files.empty() || m_fonts->engine.face(m_fonts->resourceDir + "/" + files.front(), 18) == engine::kNoFace)
            return false;
    }
    return true;
}

std::vector<std::string> TextFitCheck::warnings(const app::QuestionList& list)
{
    std::vector<std::string> lines;
    for (std::size_t r = 0; r < list.size(); ++r) {
        // The worst over the platforms and both quiz modes, by field.
        std::map<std::string, app::Overflow> worst;
        // The undiminished size that goes with each entry in `worst`. Both maps are written
        // together, so a warning's two sizes come from the same measurement.
        std::map<std::string, double> wanted;
        for (std::size_t p = 0; p < m_fonts->shapers.size(); ++p) {
            for (const double choiceSize : { app::kExerciseChoiceSize, app::kTestChoiceSize }) {
                for (const app::Overflow& o : app::overflowsOf(*m_fonts->shapers[p], list[r], m_fonts->fonts[p], choiceSize)) {
                    // The question has one size in both modes; only the choices change with
                    // choiceSize.
                    const double size = o.field == "question_en" ? app::kQuestionTextSize : choiceSize;
                    auto it = worst.find(o.field);
                    if (it == worst.end()) {
                        worst.emplace(o.field, o);
                        wanted[o.field] = size;
                    } else if (o.drawnSize < it->second.drawnSize || (!o.fitsAtSmallest && it->second.fitsAtSmallest)) {
                        it->second = o;
                        wanted[o.field] = size;
                    }
                }
            }
        }
        const std::string where = "record " + std::to_string(r + 1) + ", field ";
        // Walking a fixed list puts the question first; the map's own order would put it after the
        // choices.
        for (const char* field : { "question_en", "choicea", "choiceb", "choicec", "choiced" }) {
            const auto it = worst.find(field);
            if (it == worst.end())
                continue;
            const app::Overflow& o = it->second;
            if (o.fitsAtSmallest)
                lines.push_back(where + field + ": warning: too long for its box, drawn at " + sizeText(o.drawnSize)
                                + " instead of " + sizeText(wanted[field]));
            else
                lines.push_back(where + field + ": warning: too long for its box even at " + sizeText(o.drawnSize)
                                + ", the pupil sees it cut off");
        }
    }
    return lines;
}

std::string findResources()
{
    const std::filesystem::path bin = engine::programDir();
    // An empty path would turn the candidates into relative ones, looked up in the current
    // directory.
    if (bin.empty())
        return "";
    std::error_code ec;
    // The first folder that holds "fonts" wins. With `ec`, a failed lookup counts as not found
    // instead of throwing.
    for (const auto& candidate : { bin / "resources", bin / NUMBROOK_RESOURCES_FROM_BIN })
        if (std::filesystem::exists(candidate / "fonts", ec))
            return candidate.lexically_normal().string();
    return "";
}

} // namespace tools
