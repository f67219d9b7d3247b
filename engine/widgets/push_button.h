// A push button: two pictures, or a rounded rectangle with a label and an optional icon. It shows pressed while
// the finger that pressed it is over it and reports a release by its release rule. It is centred on its position.
#pragma once

#include "engine/display/display.h"
#include "engine/display/font_library.h"
#include "engine/display/group.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

enum class ButtonLook { Flat, Embossed };

// When a press counts as a release.
enum class ReleaseRule {
    Inside,  // The touch ends on the button; a touch lifted away or cancelled does nothing.
    AnyEnd,  // The touch ends wherever the finger is, or is cancelled: for buttons that must always let go.
};

struct ImageButtonStyle {
    std::string image;         // Resource file of the normal look.
    std::string pressedImage;  // Resource file of the pressed look.
    double width { 0 };
    double height { 0 };
};

struct ShapeButtonStyle {
    std::string label;
    double width { 100 };
    double height { 40 };
    double cornerRadius { 12 };
    Color fill { 255, 255, 255, 255 };
    Color pressedFill { 235, 235, 235, 255 };
    Color stroke { 0, 0, 0, 0 };
    double strokeWidth { 0 };
    Color labelColor { 0, 0, 0, 255 };
    Color pressedLabelColor { 0, 0, 0, 255 };
    std::string font { kSystemFont };
    double fontSize { 18 };
    // A picture left of the label, the two centred together; none when empty.
    std::string icon;
    double iconSize { 0 };
    double iconGap { 0 };
    // Embossed: a raised face over a darker edge and a letterpress label.
    ButtonLook look { ButtonLook::Flat };
};

class PushButton : public Group {
public:
    static std::shared_ptr<PushButton> create(const Display& display, std::string id, const ImageButtonStyle& style);
    static std::shared_ptr<PushButton> create(const Display& display, std::string id, const ShapeButtonStyle& style);

    // Runs when the touch that began on the button is released by the button's rule.
    void setOnRelease(std::function<void(PushButton& button)> onRelease) { m_onRelease = std::move(onRelease); }
    void setReleaseRule(ReleaseRule rule) { m_releaseRule = rule; }
    bool isPressed() const { return m_pressed; }
    Size size() const { return m_size; }
    // The button's box in content coordinates.
    Bounds hitBounds() const;

protected:
    // Named by its label; a picture button has none, and the app names it.
    std::string derivedAccessName() const override;

private:
    PushButton() = default;
    void listen();
    TouchResult onTouch(const TouchEvent& event);
    void setPressed(bool pressed);
    void letGo();
    void release();

    Size m_size;
    bool m_pressed { false };
    std::optional<int> m_touch;
    ReleaseRule m_releaseRule { ReleaseRule::Inside };
    std::function<void(PushButton&)> m_onRelease;

    // Picture button.
    ImagePtr m_normalImage;
    ImagePtr m_pressedImage;
    // Shape button.
    GroupPtr m_face;
    RectPtr m_faceRect;
    TextPtr m_labelText;
    Color m_fill;
    Color m_pressedFill;
    Color m_labelColor;
    Color m_pressedLabelColor;
    double m_faceY { 0 };
    double m_pressedFaceY { 0 };
};

using PushButtonPtr = std::shared_ptr<PushButton>;

} // namespace engine
