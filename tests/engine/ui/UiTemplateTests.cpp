/*
 * Loads a panel written as JSON the way game content is, instantiates it under a canvas and checks
 * the live widgets. The fixture writes the texture, the atlas and the template to a content
 * folder, registers the components and the template type, and captures the log. One test follows
 * the correct widgets through layout, sprite lookup, text and references; another looks at the two
 * widgets that are authored wrongly. A last test checks the component names without loading
 * anything.
 */
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Instantiate.h"
#include "engine/content/Resources.h"
#include "engine/content/SpriteAtlas.h"
#include "engine/content/Template.h"
#include "engine/content/TemplateLoader.h"
#include "engine/object/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiComponents.h"

#include "tests/engine/content/BinaryTestFiles.h"
#include "tests/engine/content/ResourcesTestContent.h"
#include "tests/engine/ui/UiTestScene.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using engine::Vector2;

// A panel as the GUI authors one: a stretched root with a group, a sliced button with its label, a progress slider,
// a scrolling list, and two widgets authored wrongly.
constexpr const char* PanelTemplate = R"({
    "assetType": "Template",
    "root": {
        "name": "Panel",
        "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40]}},
            {"type": "CanvasGroup", "fields": {"alpha": 0.5}}
        ],
        "children": [
            {
                "name": "Play",
                "components": [
                    {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
                                                         "pivot": [0.5, 0], "anchoredPosition": [0, 20],
                                                         "sizeDelta": [200, 60]}},
                    {"type": "Image", "fields": {"atlas": "Art/Atlases/Menu", "sprite": "zentu-menu-button",
                                                 "type": "Sliced", "color": "#FF8000"}},
                    {"type": "Button", "fields": {"interactable": false}}
                ],
                "children": [{
                    "name": "Text",
                    "components": [
                        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                             "sizeDelta": [0, 0]}},
                        {"type": "Label", "fields": {"text": "Play", "fontSize": 30, "alignment": "Center",
                                                     "fontStyle": 16, "raycastTarget": false}}
                    ]
                }]
            },
            {
                "name": "Progress",
                "components": [
                    {"type": "RectTransform", "fields": {"sizeDelta": [300, 20]}},
                    {"type": "Slider", "fields": {"fillRect": "fill", "value": 0.25}}
                ],
                "children": [{"name": "Fill", "id": "fill", "components": [
                    {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                         "sizeDelta": [0, 0]}}]}]
            },
            {
                "name": "List",
                "id": "list",
                "components": [
                    {"type": "RectTransform", "fields": {"sizeDelta": [200, 200]}},
                    {"type": "Image"},
                    {"type": "RectMask"},
                    {"type": "ScrollView", "fields": {"content": "content", "viewport": "list",
                                                      "movementType": "Clamped", "horizontal": false}}
                ],
                "children": [{"name": "Content", "id": "content", "components": [{"type": "RectTransform"}]}]
            },
            {"name": "Broken", "components": [{"type": "RectTransform"}, {"type": "ScrollView"}]},
            {"name": "Bad", "components": [{"type": "RectTransform"}, {"type": "Image", "fields": {"fillAmount": 3}}]}
        ]
    }
})";

// The member order matters. The log comes first, so it already captures when the others are set up
// and is destroyed after them. The scene and the registry come before the resources, which are
// handed both when the template type is registered, so they are still there when the resources go.
class UiTemplateTest : public ::testing::Test
{
protected:
    UiTemplateTest()
    {
        // The pixel buffer has 4 bytes for each of the 64 * 64 pixels. The atlas refers to this
        // file without its extension, and the tests load the panel the same way.
        m_Content.Write("Art/Atlases/MenuTexture.png",
                        tests::PngBytes(64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 255)));
        // The border of 8 on each side is what lets the button's image be drawn in nine parts. The
        // sprite's name must match the one in the panel template.
        m_Content.Write("Art/Atlases/Menu.json",
                        R"({"assetType": "SpriteAtlas", "texture": "Art/Atlases/MenuTexture", "sprites": [
                            {"name": "zentu-menu-button", "x": 0, "y": 0, "w": 32, "h": 32,
                             "border": [8, 8, 8, 8]}]})");
        m_Content.Write("GUI/Panel.json", PanelTemplate);
        // The components have to be in the registry before a template is loaded, as the template
        // names them by type.
        engine::RegisterUiComponents(m_Registry);
        m_Resources = std::make_unique<engine::Resources>(m_Content.Root());
        engine::RegisterTemplateType(*m_Resources, m_Ui.Scene().GetWorld().Scenes(), m_Registry);
    }

    // Looks a name up below the given parent, so the tests walk down the tree step by step: "Text"
    // is asked of the Play object and not of the panel.
    engine::GameObject& Child(engine::GameObject& parent, std::string_view name)
    {
        engine::Transform* child = parent.GetTransform().FindChildContaining(name);
        EXPECT_NE(child, nullptr) << name;
        return child->Owner();
    }

    tests::CapturedLog m_Log;
    tests::UiTestScene m_Ui;
    tests::ResourcesTestContent m_Content;
    engine::ComponentRegistry m_Registry;
    std::unique_ptr<engine::Resources> m_Resources;
};

// Follows authored values to their visible effect. The canvas is 1280 by 720, and a size delta of
// -40 on a stretched panel leaves 1240 by 680, starting at (20, 20).
TEST_F(UiTemplateTest, AnAuthoredWidgetTreeReadsLaysOutAndWiresItsReferences)
{
    const auto panelTemplate = m_Resources->Load<engine::Template>("GUI/Panel");
    ASSERT_NE(panelTemplate, nullptr);
    engine::Canvas& canvas = m_Ui.MakeCanvas();
    engine::GameObject* panel = engine::Instantiate(*panelTemplate, canvas.Owner());
    ASSERT_NE(panel, nullptr);

    // Asked of the panel itself, whose group is the only one above or on it.
    EXPECT_FLOAT_EQ(engine::CanvasGroup::EffectOn(*panel).alpha, 0.5f);
    engine::GameObject& play = Child(*panel, "Play");
    const auto corners = play.GetTransform().Rect()->WorldCorners();
    // The button is anchored to the middle of the panel's bottom edge: 20 + 620 = 640, less half
    // its width of 200 gives 540, and the right edge is at 740. Corner 0 is the lower left and
    // corner 2 the upper right.
    EXPECT_NEAR(corners[0].x, 540.0f, 1e-3f) << "centred on the 1240-wide panel that starts 20 in";
    EXPECT_NEAR(corners[0].y, 40.0f, 1e-3f) << "20 above the panel's bottom edge";
    EXPECT_NEAR(corners[2].x, 740.0f, 1e-3f);

    auto* image = play.GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->GetSprite(), nullptr) << "the sprite named in the atlas named";
    EXPECT_EQ(image->type, engine::ImageType::Sliced);
    // Nine parts with 4 vertices each, where a simple image would have 4 in all.
    EXPECT_EQ(image->Mesh().VertexCount(), 9u * 4u);
    // The colour was written without alpha and comes out opaque. Its green byte 80 is 128 in
    // decimal.
    EXPECT_EQ(image->GetColor(), (engine::Color{1.0f, 128.0f / 255.0f, 0.0f, 1.0f}));
    EXPECT_FALSE(play.GetComponent<engine::Button>()->IsInteractable());

    auto* label = Child(play, "Text").GetComponent<engine::Label>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Layout().characters[0].character.codePoint, U'P');
    // The second letter is the telling one: the authored text is "Play", whose P is a capital with
    // or without the style.
    EXPECT_EQ(label->Layout().characters[1].character.codePoint, U'L') << "upper case by its style";
    // The headless metrics make a character half as wide as its size, so four characters at size
    // 30 take 4 * 15 = 60.
    EXPECT_FLOAT_EQ(label->PreferredWidth(), 60.0f);
    EXPECT_FALSE(label->raycastTarget);

    engine::GameObject& progress = Child(*panel, "Progress");
    auto* slider = progress.GetComponent<engine::Slider>();
    ASSERT_NE(slider, nullptr);
    // The template refers to the fill by the id "fill". Comparing addresses below proves that the
    // reference leads to the Fill object under this very slider.
    ASSERT_NE(slider->fillRect.Get(), nullptr) << "the reference points into the copy";
    EXPECT_EQ(&slider->fillRect->Owner(), &Child(progress, "Fill"));
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
    // The fill was authored with its right anchor at 1, so 0.25 can come only from the slider
    // applying its value. On a slider 300 wide that makes the fill 300 * 0.25 = 75.
    EXPECT_FLOAT_EQ(slider->fillRect->AnchorMax().x, 0.25f) << "the fill shows the authored value";
    EXPECT_FLOAT_EQ(slider->fillRect->Size().x, 75.0f);

    engine::GameObject& list = Child(*panel, "List");
    auto* scroll = list.GetComponent<engine::ScrollView>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->Enabled());
    EXPECT_EQ(&scroll->content->Owner(), &Child(list, "Content"));
    // A reference may also point at the object that holds it: the viewport names the id of the
    // list itself.
    EXPECT_EQ(&scroll->viewport->Owner(), &list);
    EXPECT_EQ(scroll->movementType, engine::ScrollMovement::Clamped);
    EXPECT_FALSE(scroll->horizontal);
}

// Instantiating must succeed as a whole even though two widgets are faulty. The Broken view has no
// content and is switched off, while the Bad image asks for a fill amount of 3 and keeps the
// default of 1.
TEST_F(UiTemplateTest, AWidgetWithoutItsRequiredReferenceIsLoggedAndDisabledAndABadValueKeepsItsDefault)
{
    const auto panelTemplate = m_Resources->Load<engine::Template>("GUI/Panel");
    ASSERT_NE(panelTemplate, nullptr);
    engine::Canvas& canvas = m_Ui.MakeCanvas();
    engine::GameObject* panel = engine::Instantiate(*panelTemplate, canvas.Owner());
    ASSERT_NE(panel, nullptr);

    auto* broken = Child(*panel, "Broken").GetComponent<engine::ScrollView>();
    // The component is still there and can be found; a missing reference disables it instead of
    // removing it.
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->Enabled());
    EXPECT_TRUE(m_Log.ContainsWarning("Broken")) << "the warning names the object";
    // The second warning check looks for the field, so a maintainer of content learns both which
    // object is at fault and what it lacks.
    EXPECT_TRUE(m_Log.ContainsWarning("content"));
    // Runs a frame with the disabled view in the scene, to show that having no content does not
    // bring the update down.
    m_Ui.Scene().Step();

    auto* bad = Child(*panel, "Bad").GetComponent<engine::Image>();
    ASSERT_NE(bad, nullptr);
    EXPECT_FLOAT_EQ(bad->fillAmount, 1.0f);
    EXPECT_TRUE(m_Log.ContainsWarning("fillAmount"));
}

// Uses a bare registry, so a failure here points at RegisterUiComponents and not at the runtime,
// which has a test with the same names in UiRuntimeTests.cpp. A new component is covered once its
// name is added to both lists.
TEST(UiComponents, EveryInterfaceComponentCanBeNamedByContent)
{
    engine::ComponentRegistry registry;
    engine::RegisterUiComponents(registry);
    for (const char* name : {"RectTransform", "Canvas", "CanvasScaler", "CanvasGroup", "RectMask", "Image", "Label",
                             "Button", "Toggle", "Slider", "ScrollView"})
        EXPECT_NE(registry.Find(std::string_view(name)), nullptr) << name;
}

} // namespace
