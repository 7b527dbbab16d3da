#pragma once

#include "engine/serial/Asset.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{
template <typename T>
class FieldTable;
}

namespace zentu
{

class AssetBundleReference;
class IBundleModule;

// Every asset bundle the game knows, as an authored list of references; the asset-bundles module hands them itself
// at start-up and looks bundles up here by name. A data asset; main thread only.
class AssetBundleDatabase final : public engine::Asset
{
    ENGINE_TYPE(AssetBundleDatabase)

public:
    std::vector<std::shared_ptr<AssetBundleReference>> m_References;

    static void DeclareFields(engine::FieldTable<AssetBundleDatabase>& fields);

    // Files every reference under its asset's name (a later one of the same name replaces an earlier one) and hands
    // each the module. A reference asset is named after its bundle; one that is not is filed all the same, with a
    // warning, since its bundle cannot be found by name.
    void Init(IBundleModule& module);
    // The reference of that bundle; throws AssetBundleError for a name the database does not hold.
    [[nodiscard]] std::shared_ptr<AssetBundleReference> GetBundle(std::string_view bundleName) const;

    [[nodiscard]] const std::vector<std::shared_ptr<AssetBundleReference>>& references() const { return m_References; }
    void Add(std::shared_ptr<AssetBundleReference> reference);
    void ClearReferences() { m_References.clear(); }

private:
    std::map<std::string, std::shared_ptr<AssetBundleReference>, std::less<>> m_Cache;
};

} // namespace zentu
