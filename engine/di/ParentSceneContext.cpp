/*
 * Declares parentScene as a field marked NotEmpty, though SceneContexts treats an empty name as
 * none given.
 */
#include "engine/di/ParentSceneContext.h"

#include "engine/serial/FieldTable.h"

namespace engine
{

void ParentSceneContext::DeclareFields(FieldTable<ParentSceneContext>& fields)
{
    fields.Add("parentScene", &ParentSceneContext::parentScene).NotEmpty();
}

} // namespace engine
