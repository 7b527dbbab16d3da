#include "gui/layout/CUtilities.h"

#include "engine/object/Transform.h"

namespace zentu
{

void CUtilities::InsertSiblingBehind(engine::Transform& moved, const engine::Transform& reference)
{
    if (&moved == &reference || moved.Parent() != reference.Parent())
        return;
    std::size_t target = reference.SiblingIndex();
    // Taking moved out of its place first shifts everything after it down by one.
    if (moved.SiblingIndex() < target)
        --target;
    moved.SetSiblingIndex(target);
}

} // namespace zentu
