#pragma once
// Screen text and images reach rendering only as TextPanel records. A holder
// registers its panel once with the render module and keeps owning it; the
// render device draws every registered panel every frame by its kind.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <string>

class TextureHandle;

constexpr std::uint32_t TEXT_ELEMENT_TEXT = 0;
constexpr std::uint32_t TEXT_ELEMENT_IMAGE = 1;

constexpr std::uint32_t TEXT_PANEL_DEBUG = 0;    // debug font and colour
constexpr std::uint32_t TEXT_PANEL_CONSOLE = 1;  // console colour
constexpr std::uint32_t TEXT_PANEL_SPRITE = 2;   // images

// Image positions live in this virtual screen, scaled to the back buffer by
// the render device; text positions are back-buffer pixels.
constexpr std::int32_t TEXT_PANEL_IMAGE_SPACE_WIDTH = 1600;
constexpr std::int32_t TEXT_PANEL_IMAGE_SPACE_HEIGHT = 1200;

// One line of text or one image on a panel; owned by its panel.
struct TextElement {
    std::uint32_t kind = TEXT_ELEMENT_TEXT;
    std::string text = "unnamed";
    std::int32_t x = 0;
    std::int32_t y = 0;
    TextureHandle* image = nullptr;  // not owned
    // Governs images only: an image is drawn when its element is visible,
    // whatever its panel says; text follows the panel.
    bool visible = true;
    std::uint8_t red = 255;
    std::uint8_t green = 255;
    std::uint8_t blue = 255;
    std::uint8_t alpha = 255;
};

class TextPanel {
public:
    TextPanel() = default;
    TextPanel(const TextPanel&) = delete;
    TextPanel& operator=(const TextPanel&) = delete;
    virtual ~TextPanel() {
        for (TextElement* element : elements) delete element;
        elements.clear();
    }

    // The element at a position in the list, or null past its end.
    TextElement* element_at(std::size_t index) const {
        if (index >= elements.size()) return nullptr;
        auto it = elements.begin();
        std::advance(it, static_cast<std::ptrdiff_t>(index));
        return *it;
    }

    bool visible = false;
    std::uint32_t kind = TEXT_PANEL_DEBUG;
    std::list<TextElement*> elements;  // owned
};
