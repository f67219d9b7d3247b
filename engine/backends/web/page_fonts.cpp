// Fetches a missing font file once; the face is opened by SDL_ttf from the file the page has written.
#include "engine/backends/web/page_fonts.h"

#include "engine/backends/web/page.h"

#include <cstdio>

namespace engine {

namespace {
bool exists(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f)
        std::fclose(f);
    return f != nullptr;
}
} // namespace

PageFonts::PageFonts(SdlFonts& fonts, std::string resourceDir) : m_fonts(fonts), m_resourceDir(std::move(resourceDir)) {}

std::string PageFonts::siteAddress(const std::string& resourceDir, const std::string& path)
{
    const std::string folder = resourceDir + "/fonts/";
    if (path.compare(0, folder.size(), folder) != 0 || path.find("..") != std::string::npos)
        return "";
    return path.substr(folder.size());
}

void PageFonts::fetchAhead(const std::string& resourceDir, const std::string& path)
{
    const std::string address = siteAddress(resourceDir, path);
    if (!address.empty() && !exists(path))
        page::fetchFile(address, path, [](bool) {});
}

FaceId PageFonts::face(const std::string& path, int pixelSize)
{
    prefetch(path);
    return m_settled.count(path) ? m_fonts.face(path, pixelSize) : kNoFace;
}

void PageFonts::prefetch(const std::string& path)
{
    if (m_settled.count(path) || m_fetching.count(path))
        return;
    const std::string address = siteAddress(m_resourceDir, path);
    if (address.empty() || exists(path)) {
        m_settled.insert(path);
        return;
    }
    m_fetching.insert(path);
    page::fetchFile(address, path, [this, path](bool) {
        // A file that failed is settled too: its face then fails to open and the text says so, once.
        m_fetching.erase(path);
        m_settled.insert(path);
        ++m_generation;
        if (m_onArrived)
            m_onArrived();
    });
}

} // namespace engine
