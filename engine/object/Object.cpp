#include "engine/object/Object.h"

#include "engine/async/TaskRuntime.h"

namespace engine
{

Object::~Object()
{
    LifeToken()->alive = false;
    // Work it started that waits on something that may never end is cancelled at the runtime's next pass.
    if (LifeToken()->ownsTasks)
    {
        if (TaskRuntime* runtime = TaskRuntime::Current())
            runtime->NoteOwnerGone();
    }
}

} // namespace engine
