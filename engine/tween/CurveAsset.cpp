/*
 * Turns a JSON document into a shared AnimationCurveAsset, or into null with a reported failure.
 * RegisterCurveAssets gives the loader to Resources under the asset's type name; the loader drops
 * the members that belong to the asset, checks the key list, then lets the shared field reader
 * fill the curve.
 */
#include "engine/tween/CurveAsset.h"

#include "engine/content/JsonAssetLoader.h"
#include "engine/content/Resources.h"
#include "engine/serial/FieldReadContext.h"
#include "engine/serial/detail/FieldTraits.h"

#include <memory>
#include <string>
#include <utility>

namespace engine
{

namespace
{

std::shared_ptr<Asset> LoadCurveAsset(const Json& document, const AssetLoadContext& context)
{
    Json members = Json::object();
    for (const auto& [key, value] : document.items())
    {
        if (key != "assetType" && key != "labels")
            members[key] = value;
    }
    const auto keys = members.find("keys");
    if (keys == members.end() || !keys->is_array() || keys->empty())
    {
        context.ReportFailure("keys: a curve needs a list of at least one key");
        return nullptr;
    }

    FieldReadContext fields(context.FileLabel(), FieldReadMode::Authored, &context.resources);
    AnimationCurve curve;
    const bool read = detail::ReadCurveValue(curve, members, fields, "");
    // A curve that was read but left a problem on record is refused as well. The general message
    // covers a failed read that recorded none.
    if (!read || fields.ProblemCount() > 0)
    {
        context.ReportFailure(fields.FirstProblem().empty() ? std::string("the curve cannot be read")
                                                            : fields.FirstProblem());
        return nullptr;
    }
    return std::make_shared<AnimationCurveAsset>(std::move(curve));
}

} // namespace

void RegisterCurveAssets(Resources& resources)
{
    resources.RegisterJsonType(std::string(AnimationCurveAsset::StaticTypeName), LoadCurveAsset);
}

} // namespace engine
