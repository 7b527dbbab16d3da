#pragma once

#include <string>
#include <typeinfo>

namespace engine
{

// A type's C++ name as its source spells it ("zentu::GUIReference<zentu::ConfirmDialog>"), for error messages
// only: the text depends on the compiler, so nothing may be keyed on it.
[[nodiscard]] std::string ReadableTypeName(const std::type_info& type);

// The class name alone, without namespaces or enclosing classes: "SceneLoadedEvent" for zentu::SceneLoadedEvent,
// "MissionEndEventData" for zentu::GameController::MissionEndEventData. Template arguments are shortened the same
// way ("GetDataServerAction<DatabasePlayerData>"). Records stored on devices were keyed by these names before the
// classes declared their own; the tests hold each declared name (ENGINE_TYPE, engine/base/TypeInfo.h) to it. Nothing
// is stored or logged by it any more.
[[nodiscard]] std::string ShortTypeName(const std::type_info& type);

} // namespace engine
