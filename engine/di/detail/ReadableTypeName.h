#pragma once

#include <string>
#include <typeinfo>

namespace engine::detail
{

// A type's C++ name as its source spells it ("zentu::GUIReference<zentu::ConfirmDialog>"), for error messages
// only: the text depends on the compiler, so nothing may be keyed on it.
[[nodiscard]] std::string ReadableTypeName(const std::type_info& type);

} // namespace engine::detail
