// User-agent reading for the browser's device profile. Only the parts of the user agent that name the
// device are read; versions are kept for the diagnostics.
#include "engine/device/browser_device.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine {

namespace {

bool contains(const std::string& s, const std::string& part)
{
    return s.find(part) != std::string::npos;
}

std::string trim(std::string s)
{
    const auto notSpace = [](unsigned char c) { return c != ' '; };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// The text after `key` up to the first of `ends`, trimmed; empty when `key` is missing.
std::string after(const std::string& s, const std::string& key, const std::string& ends)
{
    const auto at = s.find(key);
    if (at == std::string::npos)
        return "";
    const auto from = at + key.size();
    const auto to = s.find_first_of(ends, from);
    return trim(s.substr(from, to == std::string::npos ? std::string::npos : to - from));
}

// "Linux; Android 13; Pixel 7 Build/TQ3A" names the model in the field after the version. Chrome's
// reduced user agent puts "K" there and a web view "wv", which name nothing; Firefox puts its form
// factor ("Android 14; Mobile; rv:140.0"), which names no model either.
std::string androidModel(const std::string& ua)
{
    const auto at = ua.find("Android");
    if (at == std::string::npos)
        return "";
    const auto fieldEnd = ua.find_first_of(";)", at);
    if (fieldEnd == std::string::npos || ua[fieldEnd] != ';')
        return "";
    std::string model = after(ua.substr(fieldEnd), ";", ";)");
    const auto build = model.find(" Build/");
    if (build != std::string::npos)
        model = trim(model.substr(0, build));
    if (model.empty() || model == "K" || model == "wv" || model == "Mobile" || model == "Tablet" ||
        model == "TV" || model.rfind("rv:", 0) == 0)
        return "";
    return model;
}

void set(DeviceProfile& p, InfoItem item, std::string value)
{
    p.info[static_cast<std::size_t>(item)] = std::move(value);
}

} // namespace

DeviceProfile browserDeviceProfile(const BrowserFacts& facts)
{
    const std::string& ua = facts.userAgent;
    DeviceProfile p;
    p.name = "browser";
    p.description = "the browser's own device";
    const double ratio = facts.pixelRatio > 0 ? facts.pixelRatio : 1;
    p.screenWidth = std::max(1, static_cast<int>(std::lround(facts.viewportWidth * ratio)));
    p.screenHeight = std::max(1, static_cast<int>(std::lround(facts.viewportHeight * ratio)));

    // iPadOS Safari presents itself as a Mac; only the touch screen gives it away.
    const bool iPad = contains(ua, "iPad") || (contains(ua, "Macintosh") && facts.maxTouchPoints > 1);
    const bool iPhone = !iPad && (contains(ua, "iPhone") || contains(ua, "iPod"));
    const bool android = !iPad && !iPhone && contains(ua, "Android");
    std::string version;
    if (iPad || iPhone) {
        p.model = iPad ? "iPad" : "iPhone";
        p.platform = "iOS";
        // "CPU iPhone OS 17_4 like Mac OS X"; an iPad that says Mac gives no iOS version.
        version = after(ua, " OS ", " ;)");
        if (version.empty() || !std::isdigit(static_cast<unsigned char>(version[0])))
            version.clear();
        std::replace(version.begin(), version.end(), '_', '.');
        set(p, InfoItem::TargetAppStore, "apple");
        // What iOS reports when ad tracking is off, as it must be for a children's app.
        set(p, InfoItem::IosAdvertisingIdentifier, "00000000-0000-0000-0000-000000000000");
        set(p, InfoItem::IosAdvertisingTrackingEnabled, "false");
    } else if (android) {
        const std::string model = androidModel(ua);
        p.model = model.empty() ? "Android" : model;
        p.platform = "Android";
        version = after(ua, "Android", ";)");
        set(p, InfoItem::TargetAppStore, "google");
    } else {
        // Not a phone's browser: a desktop model (no "iP", so the screen's shape decides the content
        // area) on a platform that takes the same fonts as iOS.
        p.model = "Desktop";
        p.platform = "Web";
    }
    if (!version.empty())
        set(p, InfoItem::PlatformVersion, version);
    set(p, InfoItem::Environment, "browser");
    set(p, InfoItem::Name, p.model);

    // "en-GB": language "en", country "GB".
    const std::string& tag = facts.language;
    if (!tag.empty()) {
        const auto dash = tag.find_first_of("-_");
        p.localeLanguage = tag.substr(0, dash);
        p.uiLanguage = p.localeLanguage;
        if (dash != std::string::npos) {
            std::string country = tag.substr(dash + 1);
            p.localeCountry = country;
            p.localeIdentifier = *p.localeLanguage + "_" + country;
        } else {
            p.localeIdentifier = *p.localeLanguage;
        }
    }
    return p;
}

} // namespace engine
