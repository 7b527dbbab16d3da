/*
 * Demangles through the C++ ABI and falls back to the raw name when that fails.
 */
#include "engine/di/detail/ReadableTypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine::detail
{

std::string ReadableTypeName(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle allocates the text with malloc, hence free as the deleter.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    if (status != 0 || demangled == nullptr)
        return type.name();
    return demangled.get();
}

} // namespace engine::detail
