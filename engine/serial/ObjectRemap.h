#pragma once

#include <cstddef>
#include <unordered_map>

namespace engine
{

class Object;

/// Where each object of a cloned tree went: original -> copy. FieldTable::Copy maps references through it, so a
/// reference inside the cloned tree points into the copy and one outside it stays as it was.
class ObjectRemap final
{
public:
    // Records that copy is the clone of original. Game objects and components may both be added.
    void Add(const Object& original, Object& copy);

    // The copy of original when it is inside the cloned tree, otherwise original itself; null stays null.
    // Record every component copied: a component whose object was cloned but which was not added itself was
    // left out of the copy, and maps to null.
    [[nodiscard]] Object* Map(Object* original) const;
    [[nodiscard]] bool Contains(const Object& original) const;
    [[nodiscard]] std::size_t Size() const { return m_Copies.size(); }

private:
    std::unordered_map<const Object*, Object*> m_Copies;
};

} // namespace engine
