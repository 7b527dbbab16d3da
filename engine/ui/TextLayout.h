#pragma once

#include "engine/math/Math.h"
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

} // namespace engine
