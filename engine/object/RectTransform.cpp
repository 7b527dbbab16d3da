#include "engine/object/RectTransform.h"

#include "engine/object/Transform.h"

namespace engine
{

RectTransform::~RectTransform()
{
    // A second one refused at creation never took the place; nor did one whose successor already has it.
    Transform& transform = GetTransform();
    if (transform.m_Rect == this)
        transform.m_Rect = nullptr;
}

} // namespace engine
