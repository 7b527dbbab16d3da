/*
 * Builds the mesh of a straight filled bar whose two ends lean. OnPopulateMesh hands every other
 * image type, the other fill methods and a switched-off custom angle to Image, and sends the rest
 * to GenerateCustomSprite. That method writes the full leaning shape into the static corner
 * arrays, pulls two of the corners in to the filled length, and AddQuad2 then reads the arrays
 * back as one quad. Positions and texture points go through the same steps, so the picture is cut
 * rather than squeezed. m_BuiltEnds keeps the two own settings of the last build, so
 * MeshInputsChanged can tell when they differ.
 */
#include "gui/layout/ImageFillAngleEnds.h"

#include "engine/content/SpriteAtlas.h"
#include "engine/serial/FieldTable.h"

#include <cmath>

namespace zentu
{

namespace
{

// Below this fill amount the bar draws nothing.
constexpr float MinimumFill = 0.001f;

// Indexes into s_Xy2 and s_Uv2. The four-corner lists in GenerateCustomSprite are written in this
// order, so both must change together.
enum Corner
{
    BottomLeft = 0,
    TopLeft = 1,
    TopRight = 2,
    BottomRight = 3,
};

} // namespace

std::array<engine::Vector2, 4> ImageFillAngleEnds::s_Xy2{};
std::array<engine::Vector2, 4> ImageFillAngleEnds::s_Uv2{};

void ImageFillAngleEnds::DeclareFields(engine::FieldTable<ImageFillAngleEnds>& fields)
{
    fields.AddBase<engine::Image>();
    fields.Add("m_UseCustomEndAngle", &ImageFillAngleEnds::m_UseCustomEndAngle);
    fields.Add("m_EndAngle", &ImageFillAngleEnds::m_EndAngle);
}

// Adds the two fields of this class to the inputs Image compares, so that changing only the angle
// or the switch also counts as a change.
bool ImageFillAngleEnds::MeshInputsChanged()
{
    return Image::MeshInputsChanged() || Ends{m_UseCustomEndAngle, m_EndAngle} != m_BuiltEnds;
}

void ImageFillAngleEnds::OnPopulateMesh(engine::VertexHelper& mesh)
{
    // Recorded before the early returns, so a build that draws the plain image or nothing also
    // counts as built with these settings.
    m_BuiltEnds = Ends{m_UseCustomEndAngle, m_EndAngle};
    const bool straightFill =
        fillMethod == engine::FillMethod::Horizontal || fillMethod == engine::FillMethod::Vertical;
    if (!m_UseCustomEndAngle || type != engine::ImageType::Filled || !straightFill)
    {
        Image::OnPopulateMesh(mesh);
        return;
    }
    // This path does not go through Image::OnPopulateMesh, so the base inputs are recorded here,
    // ahead of the missing-sprite return.
    RememberMeshInputs();
    // A sprite the atlas lacks draws nothing, as it does for every image.
    if (IsSpriteMissing())
        return;
    GenerateCustomSprite(mesh);
}

engine::Vector4 ImageFillAngleEnds::GetDrawingDimensions()
{
    const engine::Rect r = PixelAdjustedRect();
    const engine::Sprite* sprite = GetSprite();
    // Our sprites carry no transparent padding, so the drawing rectangle is the rect itself whenever the sprite has
    // a size. Without a sprite (or with one of no size) the padding's share would divide by zero: the rect is used.
    if (sprite == nullptr)
        return {r.x, r.y, r.x + r.width, r.y + r.height};
    const float spriteWidth = std::round(sprite->rect.width);
    const float spriteHeight = std::round(sprite->rect.height);
    if (spriteWidth <= 0.0f || spriteHeight <= 0.0f)
        return {r.x, r.y, r.x + r.width, r.y + r.height};
    // With zero padding each share below is 0 or 1 and the result is the rect's own edges. A left
    // padding of 10 on a sprite 100 wide would move the left edge in by a tenth of the rect's
    // width.
    const engine::Vector4 padding{0.0f}; // left, bottom, right, top in sprite pixels
    return {r.x + r.width * padding.x / spriteWidth, r.y + r.height * padding.y / spriteHeight,
            r.x + r.width * (spriteWidth - padding.z) / spriteWidth,
            r.y + r.height * (spriteHeight - padding.w) / spriteHeight};
}

void ImageFillAngleEnds::GenerateCustomSprite(engine::VertexHelper& mesh)
{
    // Cleared before the fill check, so a bar that drops to empty loses its old quad.
    mesh.Clear();
    // NaN counts as empty: it compares false with MinimumFill, so it could otherwise pass the
    // check below and reach the corners.
    const float fill = std::isnan(fillAmount) ? 0.0f : engine::Clamp01(fillAmount);
    if (fill < MinimumFill)
        return;

    const engine::Vector4 dimensions = GetDrawingDimensions();
    const float x0 = dimensions.x;
    const float y0 = dimensions.y;
    const float x1 = dimensions.z;
    const float y1 = dimensions.w;
    const engine::Sprite* sprite = GetSprite();
    const engine::Rect uv = sprite != nullptr ? sprite->uv : engine::Rect{};
    const float uMin = uv.XMin();
    const float vMin = uv.YMin();
    const float uMax = uv.XMax();
    const float vMax = uv.YMax();

    // The sign of e picks the lean and its size a gives the slant. The shape needs a below 1: at 1
    // the share further down is 0 and the quad has no length.
    const float e = m_EndAngle;
    const float a = std::abs(e);
    const float w = x1 - x0;
    const float h = y1 - y0;
    const float u = uMax - uMin;
    const float v = vMax - vMin;
    const bool horizontal = fillMethod == engine::FillMethod::Horizontal;

    auto& xy = s_Xy2;
    auto& st = s_Uv2;
    if (horizontal)
    {
        if (e >= 0.0f)
        {
            // The top edge starts later and the bottom edge ends earlier. With x0 = 0, w = 100 and
            // e = 0.2 the bottom runs from 0 to 80 and the top from 20 to 100.
            xy = {engine::Vector2(x0, y0), engine::Vector2(x0 + w * e, y1), engine::Vector2(x1, y1),
                  engine::Vector2(x1 - w * e, y0)};
            st = {engine::Vector2(uMin, vMin), engine::Vector2(uMin + u * e, vMax), engine::Vector2(uMax, vMax),
                  engine::Vector2(uMax - u * e, vMin)};
        }
        else
        {
            // The mirrored lean: with the same width and e = -0.2 the bottom runs from 20 to 100
            // and the top from 0 to 80.
            xy = {engine::Vector2(x0 + w * a, y0), engine::Vector2(x0, y1), engine::Vector2(x1 - w * a, y1),
                  engine::Vector2(x1, y0)};
            st = {engine::Vector2(uMin + u * a, vMin), engine::Vector2(uMin, vMax), engine::Vector2(uMax - u * a, vMax),
                  engine::Vector2(uMax, vMin)};
        }
    }
    else
    {
        if (e >= 0.0f)
        {
            // Here the left and right edges shift against each other. With y0 = 0, h = 50 and e =
            // 0.2 the left edge runs from 0 to 40 and the right one from 10 to 50.
            xy = {engine::Vector2(x0, y0), engine::Vector2(x0, y1 - h * e), engine::Vector2(x1, y1),
                  engine::Vector2(x1, y0 + h * e)};
            st = {engine::Vector2(uMin, vMin), engine::Vector2(uMin, vMax - v * e), engine::Vector2(uMax, vMax),
                  engine::Vector2(uMax, vMin + v * e)};
        }
        else
        {
            // The mirrored lean: for e = -0.2 the left edge runs from 10 to 50 and the right one
            // from 0 to 40.
            xy = {engine::Vector2(x0, y0 + h * a), engine::Vector2(x0, y1), engine::Vector2(x1, y1 - h * a),
                  engine::Vector2(x1, y0)};
            st = {engine::Vector2(uMin, vMin + v * a), engine::Vector2(uMin, vMax), engine::Vector2(uMax, vMax - v * a),
                  engine::Vector2(uMax, vMin)};
        }
    }

    // The filled length along the fill, of the shape and of its texture.
    const float share = (1.0f - a) * fill;
    // The slant takes a of the length from each edge, so a full bar's edges are 1 - a long. With w
    // = 100, a = 0.2 and fill 0.5 the share is 0.4 and the length 40.
    const float length = share * (horizontal ? w : h);
    const float textureLength = share * (horizontal ? u : v);
    const bool fromFarEnd = fillOrigin == 1; // from the right, or from the top
    // The end the fill starts from stays; the other two corners move to the filled length from it.
    if (horizontal)
    {
        if (fromFarEnd)
        {
            // Continuing the example with e = 0.2: the right corners stay at 80 and 100, and the
            // left ones move to 40 and 60, which keeps the slant.
            xy[BottomLeft].x = xy[BottomRight].x - length;
            xy[TopLeft].x = xy[TopRight].x - length;
            st[BottomLeft].x = st[BottomRight].x - textureLength;
            st[TopLeft].x = st[TopRight].x - textureLength;
        }
        else
        {
            // From the left in the same example, the bottom runs from 0 to 40 and the top from 20
            // to 60.
            xy[BottomRight].x = xy[BottomLeft].x + length;
            xy[TopRight].x = xy[TopLeft].x + length;
            st[BottomRight].x = st[BottomLeft].x + textureLength;
            st[TopRight].x = st[TopLeft].x + textureLength;
        }
    }
    else
    {
        if (fromFarEnd)
        {
            xy[BottomLeft].y = xy[TopLeft].y - length;
            xy[BottomRight].y = xy[TopRight].y - length;
            st[BottomLeft].y = st[TopLeft].y - textureLength;
            st[BottomRight].y = st[TopRight].y - textureLength;
        }
        else
        {
            xy[TopLeft].y = xy[BottomLeft].y + length;
            xy[TopRight].y = xy[BottomRight].y + length;
            st[TopLeft].y = st[BottomLeft].y + textureLength;
            st[TopRight].y = st[BottomRight].y + textureLength;
        }
    }

    AddQuad2(mesh, engine::ToColor32(GetColor()));
}

// Reads the shared corner arrays, so it must follow their filling in the same build.
void ImageFillAngleEnds::AddQuad2(engine::VertexHelper& mesh, const engine::Color32& color) const
{
    std::array<engine::UIVertex, 4> corners;
    for (std::size_t i = 0; i < corners.size(); ++i)
        corners[i] = engine::UIVertex{engine::Vector3(s_Xy2[i], 0.0f), color, s_Uv2[i]};
    mesh.AddQuad(corners);
}

} // namespace zentu
