// The device the app runs on: its profile, facts learnt at run time, and its status bar.
#pragma once

#include "engine/device/device_profile.h"

#include <optional>
#include <string>

namespace engine {

enum class StatusBar { Shown, Hidden };

class Device {
public:
    explicit Device(DeviceProfile profile) : m_profile(std::move(profile)) {}

    const DeviceProfile& profile() const { return m_profile; }
    const std::string& model() const { return m_profile.model; }
    const std::string& platform() const { return m_profile.platform; }
    int screenWidth() const { return m_profile.screenWidth; }
    int screenHeight() const { return m_profile.screenHeight; }
    // A device-information item as text, or nothing where the device has none.
    std::optional<std::string> info(InfoItem item) const;
    void setInfo(InfoItem item, std::optional<std::string> value);

    StatusBar statusBar() const { return m_statusBar; }
    void setStatusBar(StatusBar state) { m_statusBar = state; }

private:
    DeviceProfile m_profile;
    StatusBar m_statusBar { StatusBar::Shown };
};

} // namespace engine
