#pragma once

#include <functional>
#include <string>

namespace zentu
{

// What the core asks of the GUI's confirm dialog: a one-button confirmation with texts that are localized already,
// and a call when the player presses its button (the asset-bundle manager's retry asks through it). The GUI's confirm
// dialog serves it once it is bound where the asker's context can resolve it (the project's or the core scene's);
// until then each asker uses a HeadlessConfirmationDialog.
class IConfirmationDialog
{
public:
    struct OneButton
    {
        std::string title;
        std::string text;
        std::string button;
        std::function<void()> clicked; // run once, on the main thread, when the button is pressed
    };

    virtual ~IConfirmationDialog() = default;

    // Shows the dialog; the call returns at once and the answer comes through clicked.
    virtual void ShowOneButton(OneButton dialog) = 0;
};

} // namespace zentu
