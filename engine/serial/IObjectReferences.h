#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine
{

class GameObject;

/// The objects of one template or scene by their authored "id", for resolving the references its fields make.
/// Implemented by the template and scene readers; it must outlive the FieldReadContext it is given to.
class IObjectReferences
{
public:
    virtual ~IObjectReferences() = default;

    // The object authored with this id in the tree being read; null when there is none.
    [[nodiscard]] virtual GameObject* FindObject(std::string_view id) const = 0;
    // The id to write for a referenced object; none (written as JSON null) when it has no id in this tree.
    [[nodiscard]] virtual std::optional<std::string> IdOf(const GameObject& object) const
    {
        (void)object;
        return std::nullopt;
    }
};

} // namespace engine
