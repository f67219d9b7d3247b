// The built-in device profiles. Identifiers are made up: these are simulated devices.
#include "engine/device/device_profile.h"

#include <cstdio>

namespace engine {

namespace {

using Info = std::array<std::optional<std::string>, kInfoItemCount>;

// An item that is never set stays empty, and Device::info() then returns nothing for it.
void set(Info& info, InfoItem item, std::optional<std::string> value)
{
    info[static_cast<std::size_t>(item)] = std::move(value);
}

// Builds an iOS profile held in portrait. The Android display items, the app's name and version
// and the texture memory stay unset, as do the Model and Platform slots, which Device::info()
// reads from the fields instead.
DeviceProfile apple(std::string name, std::string description, std::string model, int w, int h, std::string arch,
                    std::string version, std::string textureSize)
{
    DeviceProfile p;
    // The string arguments are moved from here on, so later lines must read p.name and p.model,
    // not the parameters.
    p.name = std::move(name);
    p.description = std::move(description);
    p.model = std::move(model);
    p.platform = "iOS";
    p.screenWidth = w;
    p.screenHeight = h;
    p.localeCountry = "US";
    p.localeIdentifier = "en_US";
    p.localeLanguage = "en";
    p.uiLanguage = "en";
    set(p.info, InfoItem::PlatformVersion, version);
    set(p.info, InfoItem::Environment, "simulator");
    set(p.info, InfoItem::ArchitectureInfo, arch);
    set(p.info, InfoItem::Build, "2026.12");
    set(p.info, InfoItem::Name, p.model);
    set(p.info, InfoItem::DeviceId, "sim-" + p.name);
    set(p.info, InfoItem::MaxTextureSize, textureSize);
    set(p.info, InfoItem::MaxTextureUnits, "8");
    set(p.info, InfoItem::TargetAppStore, "apple");
    // What iOS reports when ad tracking is off, as it must be for a children's app.
    set(p.info, InfoItem::IosAdvertisingIdentifier, "00000000-0000-0000-0000-000000000000");
    set(p.info, InfoItem::IosAdvertisingTrackingEnabled, "false");
    // The text is 24 fixed characters and 12 digits, 37 bytes with the terminator.
    char vendor[40];
    // The screen size makes the identifier steady between runs and different for each size while h
    // is below 10000: 640 by 1136 gives 6401136, padded to 000006401136. Two profiles of the same
    // size would share it.
    std::snprintf(vendor, sizeof vendor, "5EED0000-0000-4000-8000-%012d", w * 10000 + h);
    set(p.info, InfoItem::IosIdentifierForVendor, std::string(vendor));
    return p;
}

// The Android counterpart of apple(), leaving the iOS items unset. Platform version, architecture
// and texture limits are fixed here, so a profile that differs in them needs further parameters.
DeviceProfile android(std::string name, std::string description, std::string model, int w, int h, std::string dpi,
                      std::string densityName, std::string xdpi, std::string ydpi)
{
    DeviceProfile p;
    p.name = std::move(name);
    p.description = std::move(description);
    p.model = std::move(model);
    p.platform = "Android";
    p.screenWidth = w;
    p.screenHeight = h;
    p.localeCountry = "GB";
    p.localeIdentifier = "en_GB";
    p.localeLanguage = "en";
    // A word here, where apple() gives the code "en"; whatever reads uiLanguage meets both forms.
    p.uiLanguage = "English";
    set(p.info, InfoItem::PlatformVersion, "6.0.1");
    set(p.info, InfoItem::Environment, "simulator");
    set(p.info, InfoItem::ArchitectureInfo, "armeabi-v7a");
    set(p.info, InfoItem::Build, "2026.12");
    set(p.info, InfoItem::Name, p.model);
    set(p.info, InfoItem::DeviceId, "sim-" + p.name);
    set(p.info, InfoItem::MaxTextureSize, "4096");
    set(p.info, InfoItem::MaxTextureUnits, "16");
    set(p.info, InfoItem::TargetAppStore, "google");
    set(p.info, InfoItem::AndroidDisplayApproximateDpi, dpi);
    set(p.info, InfoItem::AndroidDisplayDensityName, densityName);
    set(p.info, InfoItem::AndroidDisplayXDpi, xdpi);
    set(p.info, InfoItem::AndroidDisplayYDpi, ydpi);
    return p;
}

} // namespace

const char* infoItemName(InfoItem item)
{
    // Indexed by the enum's value, so the order must follow InfoItem: TargetAppStore is 13 and
    // picks the fourteenth name. A new item needs its enum entry, its name here and a larger
    // kInfoItemCount; a count raised without a name leaves a null pointer at the end.
    static const char* const names[kInfoItemCount] = {
        "model", "platform", "platformVersion", "environment", "architectureInfo", "build", "name", "appName",
        "appVersionString", "deviceID", "maxTextureSize", "maxTextureUnits", "textureMemoryUsed", "targetAppStore",
        "iosAdvertisingIdentifier", "iosAdvertisingTrackingEnabled", "iosIdentifierForVendor",
        "androidDisplayApproximateDpi", "androidDisplayDensityName", "androidDisplayXDpi", "androidDisplayYDpi",
    };
    return names[static_cast<std::size_t>(item)];
}

const std::vector<DeviceProfile>& deviceProfiles()
{
    // Built on the first call and kept until the program exits, so references into the list stay
    // valid.
    static const std::vector<DeviceProfile> profiles = {
        apple("iphone-640x960", "iPhone with a 3.5-inch Retina screen", "iPhone", 640, 960, "iPhone4,1", "9.3.5", "4096"),
        apple("iphone-640x1136", "iPhone with a 4-inch Retina screen", "iPhone", 640, 1136, "iPhone6,1", "12.5.7", "8192"),
        apple("ipad-768x1024", "iPad (non-Retina)", "iPad", 768, 1024, "iPad2,5", "9.3.6", "4096"),
        apple("ipad-1536x2048", "iPad with a Retina screen", "iPad", 1536, 2048, "iPad4,1", "12.5.7", "8192"),
        android("android-1080x1920", "Android phone, 5-inch full HD", "Nexus 5", 1080, 1920, "480", "xxhdpi", "445.0",
                "443.3"),
        android("android-800x1280", "Android tablet, 7-inch", "Nexus 7", 800, 1280, "213", "tvdpi", "216.0", "216.3"),
    };
    return profiles;
}

// Compares the whole name, case included, and returns a copy, so a caller may change its profile
// without touching the shared list.
std::optional<DeviceProfile> findDeviceProfile(const std::string& name)
{
    for (const auto& p : deviceProfiles())
        if (p.name == name)
            return p;
    return std::nullopt;
}

const std::string& defaultDeviceName()
{
    // Must equal a name in deviceProfiles(), or looking up the default finds nothing.
    static const std::string name = "iphone-640x1136";
    return name;
}

} // namespace engine
