// Device information: model and platform from the profile's fields, the rest from its table.
#include "engine/device/device.h"

namespace engine {

std::optional<std::string> Device::info(InfoItem item) const
{
    if (item == InfoItem::Model)
        return m_profile.model;
    if (item == InfoItem::Platform)
        return m_profile.platform;
    return m_profile.info[static_cast<std::size_t>(item)];
}

void Device::setInfo(InfoItem item, std::optional<std::string> value)
{
    m_profile.info[static_cast<std::size_t>(item)] = std::move(value);
}

} // namespace engine
