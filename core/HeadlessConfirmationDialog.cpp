/*
 * Turns each dialog request into a log line and a hub event; the button's callback travels inside
 * that event and is not run here.
 */
#include "core/HeadlessConfirmationDialog.h"

#include "core/ConfirmationRequestedEvent.h"
#include "core/EventAggregator.h"

#include "engine/base/Log.h"

#include <utility>

namespace zentu
{

HeadlessConfirmationDialog::HeadlessConfirmationDialog(EventAggregator& hub)
    : m_Hub(&hub)
{
}

void HeadlessConfirmationDialog::ShowOneButton(OneButton dialog)
{
    // Logged before the publish, because the moves below leave the dialog's strings unspecified.
    ENGINE_LOG_WARNING("Confirm dialog (no window shows it): \"", dialog.title, "\": \"", dialog.text, "\" [",
                       dialog.button, "]");
    m_Hub->Publish(ConfirmationRequestedEvent(std::move(dialog.title), std::move(dialog.text), std::move(dialog.button),
                                              std::move(dialog.clicked)));
}

} // namespace zentu
