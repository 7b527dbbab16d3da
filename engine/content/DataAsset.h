#pragma once

#include "engine/base/Log.h"
#include "engine/content/JsonAssetLoader.h"
#include "engine/content/Resources.h"
#include "engine/serial/FieldReadContext.h"
#include "engine/serial/FieldTable.h"
#include "engine/serial/Json.h"

#include <memory>
#include <string>
#include <type_traits>

namespace engine
{

// Lets resources read data assets of type T: JSON files whose "assetType" is T's ENGINE_TYPE name, every other
// top-level member but "labels" being one of T's declared fields, read as authored content (an unknown key
// warns, a bad value warns and keeps the default written in the class). T derives from Asset and can be made
// without arguments. Object references have no tree to resolve in here; asset references load through
// resources. A data asset whose values must also agree as a whole (probabilities that add up to 1) declares
//     void CheckFields(FieldReadContext& context);
// which runs once every field is read and warns through context, naming the file.
template <typename T>
void RegisterDataAsset(Resources& resources)
{
    static_assert(std::is_base_of_v<Asset, T>, "a data asset derives from engine::Asset");
    static_assert(std::is_default_constructible_v<T>, "a data asset can be made without arguments");
    static_assert(std::is_same_v<decltype(&T::GetTypeId), TypeId (T::*)() const>,
                  "a data asset names itself with ENGINE_TYPE in its own class body");
    resources.RegisterJsonType(
        std::string(T::StaticTypeName), [](const Json& document, const AssetLoadContext& context) {
            FieldReadContext fields(context.FileLabel(), FieldReadMode::Authored, &context.resources);
            fields.SetReservedKeys({"assetType", "labels"});
            auto asset = std::make_shared<T>();
            FieldsOf<T>().Read(*asset, document, fields);
            fields.ResolveReferences();
            if constexpr (requires(T& read, FieldReadContext& check) { read.CheckFields(check); })
                asset->CheckFields(fields);
            return std::shared_ptr<Asset>(std::move(asset));
        });
}

} // namespace engine
