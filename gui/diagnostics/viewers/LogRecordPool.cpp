/*
 * Hands out log rows, reusing returned ones before copying the template. Rent takes the row
 * returned last and falls back to CreateInstance once no live idle row is left.
 */
#include "gui/diagnostics/viewers/LogRecordPool.h"

#include "gui/diagnostics/viewers/GUILogRecord.h"

#include "engine/content/Instantiate.h"
#include "engine/content/Template.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"

#include <utility>

namespace zentu
{

LogRecordPool::LogRecordPool(std::shared_ptr<const engine::Template> prefab, engine::GameObject& hierarchyParent)
    : m_Prefab(std::move(prefab))
    , m_HierarchyParent(hierarchyParent)
{
}

GUILogRecord* LogRecordPool::Rent()
{
    while (!m_Idle.empty())
    {
        GUILogRecord* record = m_Idle.back().Get();
        m_Idle.pop_back();
        if (record == nullptr)
            continue; // destroyed with its parent, or by someone else
        record->Owner().SetActive(true);
        return record;
    }
    return CreateInstance();
}

// The caller gives the row up here and must return it once per rent: a row listed twice in m_Idle
// could be rented to two users.
void LogRecordPool::Return(GUILogRecord& record)
{
    record.Owner().SetActive(false);
    m_Idle.emplace_back(record);
}

GUILogRecord* LogRecordPool::CreateInstance()
{
    engine::GameObject* parent = m_HierarchyParent.Get();
    if (!m_Prefab || parent == nullptr)
        return nullptr;
    engine::GameObject* copy = engine::Instantiate(*m_Prefab, *parent);
    if (copy == nullptr)
        return nullptr;
    copy->GetTransform().SetLocalScale(engine::Vector3(1.0f));
    GUILogRecord* record = copy->GetComponent<GUILogRecord>();
    // A copy without the component cannot serve as a row, so it is destroyed rather than left
    // under the parent, and the caller gets null.
    if (record == nullptr)
        copy->Destroy();
    return record;
}

} // namespace zentu
