/*
 * Empties the three vectors together, since batches point into indices and indices into vertices.
 */
#include "engine/render/UiDrawList.h"

namespace engine
{

void UiDrawList::Clear()
{
    vertices.clear();
    indices.clear();
    batches.clear();
}

} // namespace engine
