// Stand-ins for real phones and tablets: what the platform would report about the device.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The device-information items, in the order a diagnostic dump lists them.
enum class InfoItem {
    Model, Platform, PlatformVersion, Environment, ArchitectureInfo, Build, Name, AppName, AppVersionString,
    DeviceId, MaxTextureSize, MaxTextureUnits, TextureMemoryUsed, TargetAppStore, IosAdvertisingIdentifier,
    IosAdvertisingTrackingEnabled, IosIdentifierForVendor, AndroidDisplayApproximateDpi, AndroidDisplayDensityName,
    AndroidDisplayXDpi, AndroidDisplayYDpi,
};
constexpr std::size_t kInfoItemCount = 21;
const char* infoItemName(InfoItem item);

struct DeviceProfile {
    std::string name;         // How the command line names it.
    std::string description;  // A line for --list-devices.
    std::string model;
    std::string platform;  // "Android" or "iOS".
    int screenWidth { 0 };  // Physical pixels, held in portrait.
    int screenHeight { 0 };
    std::optional<std::string> localeCountry;
    std::optional<std::string> localeIdentifier;
    std::optional<std::string> localeLanguage;
    std::optional<std::string> uiLanguage;
    // Every item but model and platform, which come from the fields above; nothing where the device has none.
    // The app's name and version are the app's to give: the host sets them at launch.
    std::array<std::optional<std::string>, kInfoItemCount> info;
};

const std::vector<DeviceProfile>& deviceProfiles();
// Nothing when no profile has that name.
std::optional<DeviceProfile> findDeviceProfile(const std::string& name);
const std::string& defaultDeviceName();

} // namespace engine
