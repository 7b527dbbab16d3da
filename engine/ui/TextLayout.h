#pragma once

#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/math/Rect.h"
#include "engine/ui/RichText.h"

#include <cstddef>
#include <span>
#include <vector>

namespace engine
{

class ITextMetrics;

/// A character placed on its line.
struct PlacedCharacter
{
    StyledCharacter character;
    float x = 0.0f; // the pen's position on its line, from the line's left end
    float advance = 0.0f;
};

/// One line of laid-out text: a run of the placed characters.
struct TextLine
{
    std::size_t first = 0; // index into TextLayout::characters
    std::size_t count = 0;
    float width = 0.0f; // the sum of its characters' advances
    float height = 0.0f; // from its top to the next line's top: the line height of its largest character
    float top = 0.0f; // its distance below the text's top
};

/// Text broken into lines for a width, with every character's place on its line.
struct TextLayout
{
    std::vector<PlacedCharacter> characters; // line breaks and the spaces a wrap broke at are left out
    std::vector<TextLine> lines;
    float width = 0.0f; // the widest line
    float height = 0.0f; // all lines together

    // Breaks the characters into lines: at every '\n', and, with wrap and a width above 0, before the character
    // that would make a line wider than that, at the last space of the line (the space itself is dropped) or,
    // for a word longer than the whole width, inside the word; a line keeps at least one character. A text
    // without characters is one empty line of the default size's height, as an empty label still takes one.
    void Build(std::span<const StyledCharacter> text, const ITextMetrics& metrics, float defaultSize, bool wrap,
               float maxWidth);
};

/// One quad of drawn text: a glyph's picture and its place in the glyph atlas, or, for metrics that draw no glyphs,
/// a box the size of the character (texture points at 0).
struct TextQuad
{
    Rect rect;
    Rect uv;
    Color32 color;
};

// The quads that draw one line of the layout whose top-left is origin, glyphs rendered at pixelsPerUnit screen
// pixels per unit, appended to out. Spaces, and characters a drawn font has no room for, draw nothing.
void AppendLineQuads(const TextLayout& layout, const TextLine& line, Vector2 origin, const ITextMetrics& metrics,
                     float pixelsPerUnit, std::vector<TextQuad>& out);

} // namespace engine
