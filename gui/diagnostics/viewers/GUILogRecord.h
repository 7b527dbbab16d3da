#pragma once

#include "core/PooledObject.h"
#include "gui/diagnostics/LogModule.h"

#include "engine/object/Handle.h"

namespace engine
{
class Label;
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu
{

// One row of the canvas log viewer: the entry's message above its stack trace, both in the entry's colour, the row
// as tall as the two texts at its width. Rented and returned through LogRecordPool.
class GUILogRecord final : public PooledObject
{
    ENGINE_TYPE(GUILogRecord)

public:
    engine::Handle<engine::Label> m_Message;
    engine::Handle<engine::Label> m_StackTrace;

    static void DeclareFields(engine::FieldTable<GUILogRecord>& fields);

    // Fills and sizes the row for the entry. Log lines are outside text: they show as written, tags included.
    void Initialize(const LogModule::LogEntry& entry);
};

} // namespace zentu
