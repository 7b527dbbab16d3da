/*
 * Turns the authored list of references into a lookup by name. Init builds m_Cache from
 * m_References and hands each reference its module; GetBundle reads the cache alone, so it throws
 * for every name until Init has run.
 */
#include "core/bundles/AssetBundleDatabase.h"

#include "core/bundles/AssetBundleError.h"
#include "core/bundles/AssetBundleReference.h"

#include "engine/base/Log.h"
#include "engine/serial/FieldTable.h"

#include <utility>

namespace zentu
{

void AssetBundleDatabase::DeclareFields(engine::FieldTable<AssetBundleDatabase>& fields)
{
    fields.Add("m_References", &AssetBundleDatabase::m_References);
}

void AssetBundleDatabase::Init(IBundleModule& module)
{
    // Starting empty lets Init run again after the list changed, without keeping names that have
    // left it.
    m_Cache.clear();
    for (const std::shared_ptr<AssetBundleReference>& reference : m_References)
    {
        if (reference == nullptr)
            continue;
        // A reference made in code has no path; its bundle name stands for the name it would have.
        const std::string name = reference->Path().empty() ? reference->bundleName() : std::string(reference->Name());
        if (name != reference->bundleName())
            ENGINE_LOG_WARNING("#AssetBundles# the reference '", name, "' holds the bundle '", reference->bundleName(),
                               "': a reference is named after its bundle, or its bundle is not found by name");
        // With two references of one name, the later in the list is the one found, yet both
        // receive the module below.
        m_Cache.insert_or_assign(name, reference);
        reference->Construct(module);
    }
}

std::shared_ptr<AssetBundleReference> AssetBundleDatabase::GetBundle(std::string_view bundleName) const
{
    const auto found = m_Cache.find(bundleName);
    if (found == m_Cache.end())
        throw AssetBundleError("The asset bundle database holds no bundle '" + std::string(bundleName) + "'");
    return found->second;
}

void AssetBundleDatabase::Add(std::shared_ptr<AssetBundleReference> reference)
{
    // Changes the list alone: the reference is neither found by name nor given a module until the
    // next Init.
    m_References.push_back(std::move(reference));
}

} // namespace zentu
