// Makes display objects for an app: texts know the device's fonts and scale, images their files.
#pragma once

#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/display/image_files.h"
#include "engine/display/rect.h"
#include "engine/display/text.h"

#include <memory>
#include <string>

namespace engine {

class Display {
public:
    Display(std::shared_ptr<const TextShaper> shaper, const ImageFiles& images)
        : m_shaper(std::move(shaper)), m_images(images) {}

    GroupPtr newGroup() const { return Group::create(); }
    TextPtr newText(std::string text, TextStyle style) const;
    // A text with no box around it: as wide as its longest line, centred on its position.
    TextPtr newText(std::string text, std::string font, double size, Color color = { 0, 0, 0, 255 }) const;
    ImagePtr newImage(std::string file, double width, double height) const;
    // At the picture's own size; 0 × 0 when the file is missing.
    ImagePtr newImage(std::string file) const;
    RectPtr newRect(double width, double height, Color fill, double cornerRadius = 0) const;

    const TextShaper& shaper() const { return *m_shaper; }

private:
    std::shared_ptr<const TextShaper> m_shaper;
    const ImageFiles& m_images;
};

} // namespace engine
