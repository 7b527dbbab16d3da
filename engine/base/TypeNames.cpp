#include "engine/base/TypeNames.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace engine
{

namespace
{

// Removes the qualifier that ends the text so far, the one a "::" follows: a namespace, a class with its template
// arguments, or, for a class local to a function, the function with its parameters and qualifiers
// ("Spawn(int) const", "{lambda()#1}", "operator()() const"). It begins after an unmatched bracket, after a space
// outside brackets (the one of ", " between template arguments) or at the start.
void DropQualifier(std::string& out)
{
    static constexpr std::string_view FunctionQualifiers[] = {" const", " volatile", " &&", " &"};
    std::size_t end = out.size();
    for (bool found = true; found;)
    {
        found = false;
        for (const std::string_view qualifier : FunctionQualifiers)
        {
            if (std::string_view(out).substr(0, end).ends_with(qualifier))
            {
                end -= qualifier.size();
                found = true;
            }
        }
    }
    if (end > 0 && out[end - 1] == ')')
        out.erase(end);

    int depth = 0;
    while (!out.empty())
    {
        const char c = out.back();
        if (c == '>' || c == ')' || c == '}' || c == ']')
        {
            ++depth;
        }
        else if (c == '<' || c == '(' || c == '{' || c == '[')
        {
            if (depth == 0)
                return;
            --depth;
        }
        else if (c == ' ' && depth == 0)
        {
            return;
        }
        out.pop_back();
    }
}

// Drops every qualifier ending in "::", at any nesting depth, "(anonymous namespace)::" included.
[[nodiscard]] std::string WithoutQualifiers(std::string name)
{
    static constexpr std::string_view Anonymous = "(anonymous namespace)::";
    for (std::size_t at = name.find(Anonymous); at != std::string::npos; at = name.find(Anonymous, at))
        name.erase(at, Anonymous.size());

    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i)
    {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':')
        {
            DropQualifier(out);
            ++i;
            continue;
        }
        out.push_back(name[i]);
    }
    return out;
}

} // namespace

std::string ReadableTypeName(const std::type_info& type)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    if (status != 0 || demangled == nullptr)
        return type.name();
    return demangled.get();
}

std::string ShortTypeName(const std::type_info& type)
{
    return WithoutQualifiers(ReadableTypeName(type));
}

} // namespace engine
