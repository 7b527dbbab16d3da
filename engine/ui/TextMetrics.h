#pragma once

namespace engine
{

/// How wide characters are and how far apart lines stand, for a font at a size (in interface units). Labels lay
/// their text out through the one their UI system holds: headless runs use HeadlessTextMetrics, a window the font
/// the renderer rasterises. Implementations are pure: the same question gives the same answer.
class ITextMetrics
{
public:
    virtual ~ITextMetrics() = default;

    // The pen's advance after the character.
    [[nodiscard]] virtual float Advance(char32_t codePoint, float size, bool bold) const = 0;
    // From one line's top to the next line's top.
    [[nodiscard]] virtual float LineHeight(float size) const = 0;
};

/// Metrics that need no font, so that headless layout is the same on every machine: every character (a space
/// included) advances half the size, and lines stand 1.2 sizes apart.
class HeadlessTextMetrics final : public ITextMetrics
{
public:
    static constexpr float AdvancePerSize = 0.5f;
    static constexpr float LineHeightPerSize = 1.2f;

    [[nodiscard]] float Advance(char32_t codePoint, float size, bool bold) const override
    {
        (void)codePoint;
        (void)bold;
        return AdvancePerSize * size;
    }
    [[nodiscard]] float LineHeight(float size) const override { return LineHeightPerSize * size; }
};

} // namespace engine
