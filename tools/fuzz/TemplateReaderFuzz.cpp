// Feeds arbitrary bytes to the template reader as a template file's root entry, then copies what it built into a
// loaded scene, so the reader, the field tables, reference resolution and instantiation all see hostile input.
// Whatever the input, the reader must warn and go on: any crash, leak or sanitizer report is a finding.

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Instantiate.h"
#include "engine/content/Template.h"
#include "engine/content/TemplateReader.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Handle.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/World.h"
#include "engine/serial/FieldTable.h"
#include "engine/serial/Json.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

// One component with a field of every kind the templates use, references included.
class Probe final : public engine::Component
{
    ENGINE_TYPE(Probe)

public:
    int count = 1;
    float seconds = 0.5f;
    bool flag = false;
    std::string label = "probe";
    glm::vec3 offset{0.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<int> steps;
    std::map<std::string, float> weights;
    std::optional<double> limit;
    engine::Handle<engine::GameObject> target;
    engine::Handle<Probe> partner;

    static void DeclareFields(engine::FieldTable<Probe>& fields)
    {
        fields.Add("count", &Probe::count).Range(0, 100);
        fields.Add("seconds", &Probe::seconds).AtLeast(0.0f);
        fields.Add("flag", &Probe::flag);
        fields.Add("label", &Probe::label).NotEmpty();
        fields.Add("offset", &Probe::offset);
        fields.Add("turn", &Probe::turn);
        fields.Add("steps", &Probe::steps);
        fields.Add("weights", &Probe::weights);
        fields.Add("limit", &Probe::limit);
        fields.Add("target", &Probe::target).Required();
        fields.Add("partner", &Probe::partner);
    }
};

class Marker final : public engine::Component
{
    ENGINE_TYPE(Marker)
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const engine::Json root = engine::Json::parse(data, data + size, nullptr, false);
    if (root.is_discarded())
        return 0;

    engine::ComponentRegistry registry;
    registry.Register<Probe>();
    registry.Register<Marker>();

    engine::World world;
    engine::Scene& scene = world.Scenes().CreateScene("Fuzz");
    std::shared_ptr<engine::Template> templ;
    {
        engine::TemplateReader reader("fuzz.json", nullptr, registry);
        engine::GameObject* built = reader.ReadRoot(root, world.Scenes().HolderScene());
        if (built == nullptr)
            return 0;
        templ = std::make_shared<engine::Template>(*built, reader.UsedTypes());
        reader.ResolveReferences();
    }
    engine::GameObject& parent = scene.CreateObject("Parent");
    static_cast<void>(engine::Instantiate(*templ, parent));
    static_cast<void>(engine::Instantiate(*templ, scene, {.inactive = true}));
    templ.reset();
    world.ProcessDestroys();
    return 0;
}
