// The utility module's operations on the engine's storage, stage and device.
#include "app/utility.h"

#include "engine/core/console.h"
#include "engine/device/device.h"
#include "engine/display/content_area.h"
#include "engine/display/group.h"

#include <cstdarg>
#include <cstdio>

namespace app {

namespace {
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// %d drops any fraction.
int whole(double v) { return static_cast<int>(v); }
} // namespace

void Utility::CleanGroup(engine::Group* group) const
{
    if (!group)
        return;
    // A removal may add children again (a handler that rebuilds), so passes repeat until the group stays empty.
    while (group->numChildren() > 0) {
        for (std::size_t i = group->numChildren(); i > 0; --i) {
            if (i <= group->numChildren())
                group->remove(*group->child(i - 1));
        }
    }
}

std::optional<std::string> Utility::jsonFile(const std::string& name, engine::Directory dir, std::size_t maxBytes) const
{
    return m_storage.readFile(dir, name, maxBytes);
}

void Utility::setup_FILE(const std::string& name) const
{
    const engine::Storage& storage = m_storage;
    if (storage.canOpen(engine::Directory::Documents, name))
        return;
    const auto shipped = storage.readFile(engine::Directory::Resource, name, kMaxSeedBytes);
    // Without a shipped file there is nothing to seed; an empty working copy would only hide that.
    if (!shipped)
        return;
    // As the download's rewrite: a kill or a full disk leaves no working copy rather than a cut one,
    // and the next launch seeds again.
    if (!storage.replaceFile(engine::Directory::Documents, name, *shipped))
        m_console.diagnostic("setup_FILE: " + name + " could not be written to the documents directory");
}

bool Utility::check_file_exist(const std::string& name) const
{
    return m_storage.canOpen(engine::Directory::Documents, name);
}

void Utility::systemInfo() const
{
    engine::Console& console = m_console;
    const engine::ContentArea& content = m_content;
    const engine::Device& device = m_device;
    auto value = [](const std::optional<std::string>& v) { return v ? *v : std::string("nil"); };

    const double pixelW = content.screenWidth();
    const double pixelH = content.screenHeight();
    console.print("========= display info =========");
    console.print(format("pixel: %dx%d, ratio: %.02f", whole(pixelW), whole(pixelH), pixelH / pixelW));
    console.print(format("content: %dx%d, ratio: %.02f", whole(content.width()), whole(content.height()),
                         content.height() / content.width()));
    const engine::Size visible = content.visibleSize();
    console.print(format("actual: %dx%d", whole(visible.width), whole(visible.height)));
    console.print(format("scale: (%.02f, %.02f)", content.unitsPerPixel(), content.unitsPerPixel()));
    console.print(format("origin: (%d, %d)", whole(content.origin().x), whole(content.origin().y)));
    console.print("-------- device info --------");
    for (std::size_t i = 0; i < engine::kInfoItemCount; ++i) {
        const auto item = static_cast<engine::InfoItem>(i);
        console.print(std::string(engine::infoItemName(item)) + ": " + value(device.info(item)));
    }
    const engine::DeviceProfile& profile = device.profile();
    console.print("--------- language ----------");
    console.print("locale.country: " + value(profile.localeCountry));
    console.print("locale.idettifier: " + value(profile.localeIdentifier));
    console.print("locale.language: " + value(profile.localeLanguage));
    console.print("ui.language: " + value(profile.uiLanguage));
    console.print("===============================");
}

} // namespace app
