#pragma once

#include "gui/brindlecove/Controller.h"
#include "gui/brindlecove/IPoolItem.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"

namespace zentu::Brindlecove
{

// A controller a Pool recycles: the pool keeps its view under the pool's object.
template <typename TView>
class PoolController : public Controller<TView>, public IPoolItem
{
public:
    [[nodiscard]] engine::Transform* Transform() const override
    {
        TView* view = this->View();
        return view != nullptr ? &view->Owner().GetTransform() : nullptr;
    }
};

} // namespace zentu::Brindlecove
