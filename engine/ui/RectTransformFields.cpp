#include "engine/object/RectTransform.h"
#include "engine/serial/FieldTable.h"

namespace engine
{

// The rect transform lives with the object model, which knows nothing of field tables; its authored layout is
// declared here, with the rest of the interface's fields.
void RectTransform::DeclareFields(FieldTable<RectTransform>& fields)
{
    fields.Add("anchorMin", &RectTransform::m_AnchorMin);
    fields.Add("anchorMax", &RectTransform::m_AnchorMax);
    fields.Add("pivot", &RectTransform::m_Pivot);
    fields.Add("anchoredPosition", &RectTransform::m_AnchoredPosition);
    fields.Add("sizeDelta", &RectTransform::m_SizeDelta);
}

} // namespace engine
