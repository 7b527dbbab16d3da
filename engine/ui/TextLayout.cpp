#include "engine/ui/TextLayout.h"

#include "engine/ui/TextMetrics.h"

#include <algorithm>
#include <optional>

namespace engine
{

namespace
{

// Widths summed from advances differ from the width they are measured against by rounding only; a line that fits
// to within this is taken as fitting.
constexpr float FitTolerance = 0.001f;

} // namespace

void TextLayout::Build(std::span<const StyledCharacter> text, const ITextMetrics& metrics, float defaultSize,
                       bool wrap, float maxWidth)
{
    characters.clear();
    lines.clear();
    width = 0.0f;
    height = 0.0f;
    const bool wraps = wrap && maxWidth > 0.0f;

    // Characters go in as they come; a wrap moves the tail after the line's last space onto a new line.
    TextLine line;
    float top = 0.0f;
    const auto finishLine = [&](std::size_t end) {
        line.count = end - line.first;
        line.width = 0.0f;
        float tallest = 0.0f;
        for (std::size_t i = line.first; i < end; ++i)
        {
            line.width += characters[i].advance;
            tallest = std::max(tallest, metrics.LineHeight(characters[i].character.size));
        }
        line.height = line.count > 0 ? tallest : metrics.LineHeight(defaultSize);
        line.top = top;
        top += line.height;
        lines.push_back(line);
        line = TextLine{};
        line.first = characters.size();
    };
    // Re-places the characters of the line under way from the start of the line.
    const auto replace = [&](std::size_t from) {
        float pen = 0.0f;
        for (std::size_t i = from; i < characters.size(); ++i)
        {
            characters[i].x = pen;
            pen += characters[i].advance;
        }
        return pen;
    };

    float pen = 0.0f;
    std::size_t lastSpace = static_cast<std::size_t>(-1); // index in characters, within the line under way
    for (const StyledCharacter& character : text)
    {
        if (character.codePoint == U'\n')
        {
            finishLine(characters.size());
            pen = 0.0f;
            lastSpace = static_cast<std::size_t>(-1);
            continue;
        }
        const float advance = metrics.Advance(character.codePoint, character.size, character.bold);
        // A kerning pair moves this character against the one before it on the line: the space between them
        // belongs to the one before, so a line's width stays the sum of its advances.
        if (characters.size() > line.first)
        {
            PlacedCharacter& previous = characters.back();
            const float kerning =
                metrics.Kerning(previous.character.codePoint, character.codePoint, character.size, character.bold);
            previous.advance += kerning;
            pen += kerning;
        }
        bool dropped = false;
        // A wrap may have to happen twice: once at the last space, and again inside the word it moved down when
        // that word and this character are wider than the whole line.
        while (wraps && characters.size() > line.first && pen + advance > maxWidth + FitTolerance)
        {
            if (character.codePoint == U' ')
            {
                // The space that overflows ends the line and goes.
                finishLine(characters.size());
                pen = 0.0f;
                lastSpace = static_cast<std::size_t>(-1);
                dropped = true;
                break;
            }
            if (lastSpace != static_cast<std::size_t>(-1) && lastSpace > line.first)
            {
                // The word under way moves down; the space before it goes.
                std::vector<PlacedCharacter> moved(characters.begin() + static_cast<std::ptrdiff_t>(lastSpace + 1),
                                                   characters.end());
                characters.resize(lastSpace);
                finishLine(characters.size());
                characters.insert(characters.end(), moved.begin(), moved.end());
                pen = replace(line.first);
                lastSpace = static_cast<std::size_t>(-1);
                continue;
            }
            finishLine(characters.size());
            pen = 0.0f;
            lastSpace = static_cast<std::size_t>(-1);
        }
        if (dropped)
            continue;
        if (character.codePoint == U' ')
            lastSpace = characters.size();
        characters.push_back(PlacedCharacter{character, pen, advance});
        pen += advance;
    }
    finishLine(characters.size());

    for (const TextLine& each : lines)
        width = std::max(width, each.width);
    height = top;
}

void AppendLineQuads(const TextLayout& layout, const TextLine& line, Vector2 origin, const ITextMetrics& metrics,
                     float pixelsPerUnit, std::vector<TextQuad>& out)
{
    // The line's baseline lies below its top by the ascent of its tallest size.
    const float baseline = origin.y - metrics.Ascent(line.height / std::max(metrics.LineHeight(1.0f), 1e-6f));
    for (std::size_t i = line.first; i < line.first + line.count; ++i)
    {
        const PlacedCharacter& placed = layout.characters[i];
        if (placed.character.codePoint == U' ')
            continue;
        const Color32 color = ToColor32(placed.character.color);
        const float pen = origin.x + placed.x;
        if (const std::optional<GlyphQuad> glyph =
                metrics.Glyph(placed.character.codePoint, placed.character.size, placed.character.bold, pixelsPerUnit))
        {
            if (glyph->box.width <= 0.0f || glyph->box.height <= 0.0f)
                continue;
            out.push_back(TextQuad{Rect{pen + glyph->box.x, baseline + placed.character.verticalOffset + glyph->box.y,
                                        glyph->box.width, glyph->box.height},
                                   glyph->uv, color});
            continue;
        }
        if (metrics.Glyphs() != nullptr)
            continue; // a drawn font without room for this picture: nothing rather than a box
        const float top = origin.y + placed.character.verticalOffset;
        out.push_back(TextQuad{Rect{pen, top - line.height, placed.advance, line.height}, Rect{}, color});
    }
}

} // namespace engine
