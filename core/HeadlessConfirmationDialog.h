#pragma once

#include "core/IConfirmationDialog.h"

namespace zentu
{

class EventAggregator;

// The confirm dialog while there is no window to show one: it logs the dialog and publishes a
// ConfirmationRequestedEvent on the hub, whose Confirm presses the button. The hub outlives it.
class HeadlessConfirmationDialog final : public IConfirmationDialog
{
public:
    explicit HeadlessConfirmationDialog(EventAggregator& hub);

    void ShowOneButton(OneButton dialog) override;

private:
    EventAggregator* m_Hub;
};

} // namespace zentu
