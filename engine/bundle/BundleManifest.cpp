/*
 * Converts the bundle list between JSON text and entries, and answers questions about
 * dependencies. Parse takes the text through a nesting check and the JSON parser, has ReadEntry
 * check each entry by itself, and then checks what only the whole list can show: that names are
 * unique and dependencies listed. ToText writes the same four members that ReadEntry accepts, so
 * the two must change together. The order of m_Entries is kept throughout and also orders the
 * result of AllDependencies.
 */
#include "engine/bundle/BundleManifest.h"

#include "engine/base/Log.h"
#include "engine/bundle/BundleArchive.h"
#include "engine/content/ContentFiles.h"
#include "engine/content/Resources.h"
#include "engine/platform/Crypto.h"
#include "engine/serial/Json.h"

#include <algorithm>
#include <set>
#include <utility>

namespace engine
{

namespace
{

// Reads one entry; false with error naming the entry and the member.
bool ReadEntry(const Json& value, std::size_t index, BundleManifest::Entry& entry, std::string& error)
{
    const std::string where = Concat("bundles[", index, "]");
    if (!value.is_object())
    {
        error = where + " is not an object";
        return false;
    }
    // Each member is tested for presence, then type, then value. The order matters because get
    // throws when the JSON value is of another type.
    const auto name = value.find("name");
    if (name == value.end() || !name->is_string() || !BundleManifest::IsBundleName(name->get<std::string>()))
    {
        error = where + ".name is not a bundle name (1 to 64 of A-Z, a-z, 0-9, '_' and '-')";
        return false;
    }
    entry.name = name->get<std::string>();
    const auto size = value.find("size");
    // The unsigned test refuses negative and fractional numbers, so -1 never reaches the
    // conversion. The upper limit is 256 << 20, or 268435456 bytes, and is itself allowed.
    if (size == value.end() || !size->is_number_unsigned() || size->get<std::uint64_t>() > BundleArchive::MaxBytes)
    {
        error =
            Concat(where, ".size (bundle '", entry.name, "') is not a byte count from 0 to ", BundleArchive::MaxBytes);
        return false;
    }
    entry.size = size->get<std::uint64_t>();
    const auto digest = value.find("sha256");
    if (digest == value.end() || !digest->is_string() || !BundleManifest::IsDigest(digest->get<std::string>()))
    {
        error = Concat(where, ".sha256 (bundle '", entry.name, "') is not 64 lower-case hex digits");
        return false;
    }
    entry.sha256 = digest->get<std::string>();
    // The member is optional, and leaving it out means no dependencies. A repeated name or the
    // bundle's own name is not refused; AllDependencies drops both from its result.
    if (const auto dependencies = value.find("dependencies"); dependencies != value.end())
    {
        if (!dependencies->is_array())
        {
            error = Concat(where, ".dependencies (bundle '", entry.name, "') is not a list");
            return false;
        }
        for (const Json& dependency : *dependencies)
        {
            if (!dependency.is_string() || !BundleManifest::IsBundleName(dependency.get<std::string>()))
            {
                error =
                    Concat(where, ".dependencies (bundle '", entry.name, "') holds something that is no bundle name");
                return false;
            }
            entry.dependencies.push_back(dependency.get<std::string>());
        }
    }
    // An unknown member is an error, because a misspelt "dependencies" would otherwise pass as a
    // bundle that needs nothing. By now entry.name is known and can go into the message.
    for (const auto& member : value.items())
    {
        if (member.key() != "name" && member.key() != "size" && member.key() != "sha256" &&
            member.key() != "dependencies")
        {
            error = Concat(where, " (bundle '", entry.name, "') has an unknown member '", member.key(), "'");
            return false;
        }
    }
    return true;
}

} // namespace

bool BundleManifest::IsBundleName(std::string_view name)
{
    return Resources::IsValidSegment(name);
}

bool BundleManifest::IsDigest(std::string_view text)
{
    // A digest of 32 bytes takes 64 digits. Refusing upper case leaves one spelling per digest,
    // which matters because BundleCache compares digests as text and names folders by them.
    return text.size() == Sha256Bytes * 2 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::optional<BundleManifest> BundleManifest::Parse(std::string_view text, std::string& error)
{
    // Nesting is measured on the raw text, so a document that is too deep never gets to the
    // parser.
    if (!JsonNestingWithin(text))
    {
        error = Concat("the manifest nests deeper than ", MaxJsonNesting, " levels");
        return std::nullopt;
    }
    ContentJson parsed = ParseContentJson(text);
    if (!parsed.document)
    {
        error = "the manifest is " + parsed.error;
        return std::nullopt;
    }
    const Json& document = *parsed.document;
    // For a document that is no object, end() is only a placeholder; the condition below tests
    // is_object first and never dereferences it.
    const auto bundles = document.is_object() ? document.find("bundles") : document.end();
    if (!document.is_object() || bundles == document.end() || !bundles->is_array())
    {
        error = "the manifest is not an object with a list \"bundles\"";
        return std::nullopt;
    }
    BundleManifest manifest;
    std::set<std::string> names;
    for (std::size_t i = 0; i < bundles->size(); ++i)
    {
        Entry entry;
        if (!ReadEntry((*bundles)[i], i, entry, error))
            return std::nullopt;
        // The set takes its own copy of the name, so it stays valid after the entry is moved into
        // the list.
        if (!names.insert(entry.name).second)
        {
            error = Concat("the manifest lists the bundle '", entry.name, "' twice");
            return std::nullopt;
        }
        manifest.m_Entries.push_back(std::move(entry));
    }
    // This needs a second pass, since an entry may depend on one listed after it. Cycles are
    // accepted.
    for (const Entry& entry : manifest.m_Entries)
    {
        for (const std::string& dependency : entry.dependencies)
        {
            if (!names.contains(dependency))
            {
                error = Concat("the bundle '", entry.name, "' depends on '", dependency,
                               "', which the manifest does not list");
                return std::nullopt;
            }
        }
    }
    return manifest;
}

const BundleManifest::Entry* BundleManifest::Find(std::string_view name) const
{
    const auto found =
        std::find_if(m_Entries.begin(), m_Entries.end(), [name](const Entry& entry) { return entry.name == name; });
    return found != m_Entries.end() ? &*found : nullptr;
}

std::vector<std::string> BundleManifest::AllDependencies(std::string_view name) const
{
    // A walk over the dependency graph that marks what it reached; a cycle only leads back to a marked bundle.
    std::set<std::string, std::less<>> reached;
    // These views point into the strings of m_Entries, which stay unchanged during the walk.
    std::vector<std::string_view> pending;
    if (const Entry* start = Find(name))
        pending.insert(pending.end(), start->dependencies.begin(), start->dependencies.end());
    while (!pending.empty())
    {
        const std::string_view next = pending.back();
        pending.pop_back();
        // With a needing b and c, b needing c, and c needing a: c is taken first and marked, its a
        // is skipped as the start, b is marked, and its c is skipped as already marked. The walk
        // ends with b and c.
        if (next == name || !reached.emplace(next).second)
            continue;
        if (const Entry* entry = Find(next))
            pending.insert(pending.end(), entry->dependencies.begin(), entry->dependencies.end());
    }
    // The set is sorted by name, so the manifest's own order is restored by going through the
    // entries.
    std::vector<std::string> ordered;
    for (const Entry& entry : m_Entries)
    {
        if (reached.contains(entry.name))
            ordered.push_back(entry.name);
    }
    return ordered;
}

void BundleManifest::Set(Entry entry)
{
    const auto found = std::find_if(m_Entries.begin(), m_Entries.end(),
                                    [&entry](const Entry& existing) { return existing.name == entry.name; });
    // Replacing in place keeps the entry's position. Appending may reallocate the list, which
    // invalidates pointers that Find gave out earlier.
    if (found != m_Entries.end())
        *found = std::move(entry);
    else
        m_Entries.push_back(std::move(entry));
}

std::string BundleManifest::ToText() const
{
    Json bundles = Json::array();
    for (const Entry& entry : m_Entries)
    {
        Json written = Json::object();
        written["name"] = entry.name;
        written["size"] = entry.size;
        written["sha256"] = entry.sha256;
        // Written even when empty, as []; Parse reads that the same as no member at all.
        written["dependencies"] = entry.dependencies;
        bundles.push_back(std::move(written));
    }
    Json document = Json::object();
    document["bundles"] = std::move(bundles);
    return document.dump(4) + "\n";
}

} // namespace engine
