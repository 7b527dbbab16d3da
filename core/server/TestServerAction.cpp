/*
 * Fills the health check's one field and logs the reply's id by name.
 */
#include "core/server/TestServerAction.h"

#include "engine/base/Log.h"
#include "engine/serial/EnumNames.h"

namespace zentu
{

TestServerAction::TestServerAction()
{
    AddField("exampleKey", "exampleValue");
}

void TestServerAction::OnSuccess()
{
    // An id without a name logs as an empty text.
    ENGINE_LOG(engine::EnumToName(serverResult->id).value_or(""));
}

} // namespace zentu
