#pragma once

#include "engine/object/Handle.h"

#include <memory>
#include <vector>

namespace engine
{
class GameObject;
class Template;
} // namespace engine

namespace zentu
{

class GUILogRecord;

// The canvas log viewer's rows: a rented row is an idle one, activated, or else a new copy of the row template
// under the pool's parent; a returned row is deactivated and kept for the next rent. Owned by the viewer; the rows
// live under the parent (the viewer's pooled table) and go with it.
class LogRecordPool final
{
public:
    LogRecordPool(std::shared_ptr<const engine::Template> prefab, engine::GameObject& hierarchyParent);

    // Null when the template has no GUILogRecord on its root or cannot be copied.
    [[nodiscard]] GUILogRecord* Rent();
    void Return(GUILogRecord& record);

private:
    [[nodiscard]] GUILogRecord* CreateInstance();

    std::shared_ptr<const engine::Template> m_Prefab;
    engine::Handle<engine::GameObject> m_HierarchyParent;
    std::vector<engine::Handle<GUILogRecord>> m_Idle;
};

} // namespace zentu
