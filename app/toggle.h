// An on/off switch control: an on face and an off face, each an image or a line of text, flipped by a touch
// or set by its owner, with a callback after each change.
#pragma once

#include "engine/display/group.h"

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace engine {
class Display;
}

namespace app {

class Toggle;

// Red, green and blue from 0 to 255; larger values count as 255, smaller as 0.
using ToggleColor = std::array<int, 3>;

// Every parameter may be left out, so long as each side still gets a face.
struct ToggleParams {
    // Any value: off only for the boolean false or the text "false"; null (missing) counts as on.
    nlohmann::json state;
    std::optional<std::string> on;
    std::optional<double> onWidth;
    std::optional<double> onHeight;
    std::optional<std::string> onText;
    std::optional<ToggleColor> textColorOn;
    std::optional<std::string> off;
    std::optional<double> offWidth;
    std::optional<double> offHeight;
    std::optional<std::string> offText;
    std::optional<ToggleColor> textColorOff;
    std::optional<std::string> font;
    std::optional<double> textSize;
    std::function<void(Toggle& toggle)> callback;
};

enum class FireCallback { No, Yes };

class Toggle : public engine::Group {
public:
    // Makes a toggle at its origin; without parameters it throws std::invalid_argument and makes nothing.
    static std::shared_ptr<Toggle> New(const engine::Display& display, std::optional<ToggleParams> params);

    // True while the toggle is on.
    bool state() const { return m_state; }
    // Sets the state by the same rule as the `state` parameter, shows the matching face, then calls
    // the callback when asked to, even when the state did not change.
    void setState(const nlohmann::json& value = nullptr, FireCallback fire = FireCallback::No);
    // The touch handler: flips on the first phase of a touch and never claims it.
    engine::TouchResult touch(const engine::TouchEvent& event);

    // The parameters the toggle was made with; the callback is read from here each time it is due.
    ToggleParams& params() { return m_params; }
    const engine::DisplayPtr& onFace() const { return m_onFace; }
    const engine::DisplayPtr& offFace() const { return m_offFace; }
    // The transparent rectangles that take the touches when the on face is a text; null otherwise.
    const engine::GroupPtr& touchArea() const { return m_touchArea; }

    // The rule of the `state` parameter.
    static bool isOn(const nlohmann::json& value);

private:
    explicit Toggle(ToggleParams params) : m_params(std::move(params)) {}
    void showFaces();
    void fire();

    ToggleParams m_params;
    bool m_state { true };
    engine::DisplayPtr m_onFace;
    engine::DisplayPtr m_offFace;
    engine::GroupPtr m_touchArea;
    // Gives a text off face something to touch when the whole toggle takes the touches; null otherwise.
    engine::DisplayPtr m_offHitBox;
};

} // namespace app
