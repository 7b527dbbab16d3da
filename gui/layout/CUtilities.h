#pragma once

namespace engine
{
class Transform;
}

namespace zentu
{

// Sibling-order helpers for screens that restack their elements.
class CUtilities final
{
public:
    CUtilities() = delete;

    // Puts moved directly before reference among reference's siblings (drawn just behind it). Nothing happens when
    // the two are not siblings or are the same object.
    static void InsertSiblingBehind(engine::Transform& moved, const engine::Transform& reference);
};

} // namespace zentu
