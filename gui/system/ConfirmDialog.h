#pragma once

#include "gui/GUIDialog.h"

namespace zentu
{

// The system's confirmation dialog, made on demand from "GUIReferences/ConfirmDialog" where a scene has none.
class ConfirmDialog : public GUIDialog
{
    ENGINE_TYPE(ConfirmDialog)
};

} // namespace zentu
