/*
 * Fills one log row and fits its height to the text: Initialize sets both labels, measures them at
 * the row's width, then places the stack trace under the message.
 */
#include "gui/diagnostics/viewers/GUILogRecord.h"

#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/serial/FieldTable.h"
#include "engine/ui/Label.h"
#include "engine/ui/RichText.h"

namespace zentu
{

void GUILogRecord::DeclareFields(engine::FieldTable<GUILogRecord>& fields)
{
    fields.Add("m_Message", &GUILogRecord::m_Message);
    fields.Add("m_StackTrace", &GUILogRecord::m_StackTrace);
}

void GUILogRecord::Initialize(const LogModule::LogEntry& entry)
{
    engine::Label* message = m_Message.Get();
    engine::Label* stackTrace = m_StackTrace.Get();
    if (message != nullptr)
    {
        message->SetColor(entry.color());
        message->SetText(engine::EscapeRichText(entry.message()));
    }
    if (stackTrace != nullptr)
    {
        stackTrace->SetColor(entry.color());
        stackTrace->SetText(engine::EscapeRichText(entry.stackTrace()));
    }
    engine::RectTransform* row = GetTransform().Rect();
    engine::RectTransform* messageRect = message != nullptr ? message->Rect() : nullptr;
    engine::RectTransform* stackRect = stackTrace != nullptr ? stackTrace->Rect() : nullptr;
    // With a label or a rect missing, any text already set stays and the row keeps its former
    // size.
    if (row == nullptr || messageRect == nullptr || stackRect == nullptr)
        return;
    const float width = row->Size().x;
    // Measured after SetText, from the label's own escaped text; measured earlier, a reused row
    // would get the height of its previous entry.
    const float messageHeight = message->PreferredHeightAt(message->Text(), width);
    const float stackHeight = stackTrace->PreferredHeightAt(stackTrace->Text(), width);
    row->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, messageHeight + stackHeight);
    messageRect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, messageHeight);
    stackRect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, stackHeight);
    engine::Vector2 position = stackRect->AnchoredPosition();
    // A message 40 high and a stack trace 100 high give a row of 140 with the stack trace at y
    // -40; y grows upwards, so the minus moves it down.
    position.y = -messageHeight;
    stackRect->SetAnchoredPosition(position);
}

} // namespace zentu
