#pragma once

#include "engine/math/Math.h"
#include "engine/ui/Image.h"

#include <array>

namespace zentu
{

// A filled progress bar whose filled part has slanted ends: with a horizontal or vertical fill the bar is a
// parallelogram leaning by m_EndAngle of its length, and the fill cuts it (and its texture) along that slant.
// With m_EndAngle 0 it draws as the ordinary fill; other image types and the radial fills are the image's own.
class ImageFillAngleEnds final : public engine::Image
{
    ENGINE_TYPE(ImageFillAngleEnds)

public:
    bool m_UseCustomEndAngle = true;
    float m_EndAngle = 0.0f; // the slant as a fraction of the bar's length along the fill; its sign picks the lean

    static void DeclareFields(engine::FieldTable<ImageFillAngleEnds>& fields);

    void OnPopulateMesh(engine::VertexHelper& mesh) override;

protected:
    [[nodiscard]] bool MeshInputsChanged() override;

private:
    struct Ends
    {
        bool custom = true;
        float endAngle = 0.0f;
        [[nodiscard]] bool operator==(const Ends&) const = default;
    };

    void GenerateCustomSprite(engine::VertexHelper& mesh);
    // The drawing rectangle as (x0, y0, x1, y1).
    [[nodiscard]] engine::Vector4 GetDrawingDimensions();
    void AddQuad2(engine::VertexHelper& mesh, const engine::Color32& color) const;

    // Scratch corners (bottom-left, top-left, top-right, bottom-right), shared by every bar: positions and
    // texture points. Filled and read within one build on the main thread.
    static std::array<engine::Vector2, 4> s_Xy2;
    static std::array<engine::Vector2, 4> s_Uv2;

    Ends m_BuiltEnds; // what the last mesh was built with
};

} // namespace zentu
