// A picture from a resource file, shown at a size in content units; the renderer picks the file's variant.
#pragma once

#include "engine/display/display_object.h"

#include <memory>
#include <string>

namespace engine {

class Image : public DisplayObject {
public:
    // `file` is the name the app asks for, relative to the resource directory, without a variant suffix.
    static std::shared_ptr<Image> create(std::string file, double width, double height)
    {
        return std::shared_ptr<Image>(new Image(std::move(file), width, height));
    }
    Kind kind() const override { return Kind::Image; }

    const std::string& file() const { return m_file; }
    Size size() const { return m_size; }
    void setSize(double width, double height);
    Bounds localBounds() const override;

private:
    Image(std::string file, double width, double height) : m_file(std::move(file)), m_size { width, height } {}

    std::string m_file;
    Size m_size;
};

using ImagePtr = std::shared_ptr<Image>;

} // namespace engine
