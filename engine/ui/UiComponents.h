#pragma once

namespace engine
{

class ComponentRegistry;

// The interface components content may name: RectTransform, Canvas, CanvasScaler, CanvasGroup, RectMask, Image,
// Label, Button, Toggle, Slider, ScrollView.
void RegisterUiComponents(ComponentRegistry& registry);

} // namespace engine
