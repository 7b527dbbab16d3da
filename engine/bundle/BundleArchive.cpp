/*
 * Packs named content files into one byte block and reads such a block back. The layout is a
 * header, a table with each file's name, size and SHA-256, and then the contents in table order,
 * with no offsets stored. Reader and writer share the name rules and limits, and both stop at the
 * first problem with a reason. The reader checks the whole table before it copies any content, and
 * returns an archive only when every digest matches.
 */
#include "engine/bundle/BundleArchive.h"

#include "engine/base/Log.h"
#include "engine/content/Resources.h"
#include "engine/content/detail/ByteReader.h"
#include "engine/platform/Crypto.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace engine
{

namespace
{

// Only the writer uses this; the reader spells the tag out itself, so the two must change
// together.
constexpr std::array<char, 4> Magic = {'Z', 'B', 'D', 'L'};
// Tag 4, version 2, flags 2 and file count 4.
constexpr std::size_t HeaderBytes = 12;

// The extensions of the content readers: a bundle carries nothing else.
constexpr std::array<std::string_view, 7> DataExtensions = {".json", ".txt",  ".csv",    ".png",
                                                            ".wav",  ".mesh", ".navmesh"};

struct TableEntry
{
    std::string name;
    std::uint64_t size = 0;
    // A view that owns nothing: the bytes behind it must stay in place until the contents have
    // been compared.
    std::span<const std::uint8_t> digest;
};

[[nodiscard]] BundleArchiveRead Refuse(std::string reason)
{
    return {std::nullopt, std::move(reason)};
}

// The name without its extension: the logical path the content index files it under.
[[nodiscard]] std::string_view LogicalName(std::string_view name)
{
    // "icons/hero.png" gives "icons/hero"; a name without a dot comes back whole.
    return name.substr(0, name.rfind('.'));
}

[[nodiscard]] std::string Quoted(std::string_view name)
{
    return Resources::Quote(name);
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    // Low byte first, as in the wider writers below: 0x0102 is written as 02 01.
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
}

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    for (int shift = 0; shift < 64; shift += 8)
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
}

} // namespace

const BundleFile* BundleArchive::Find(std::string_view name) const
{
    // Matches the full name, extension included. The pointer leads into files, so it holds only
    // while that vector is unchanged.
    const auto found = std::find_if(files.begin(), files.end(), [name](const BundleFile& f) { return f.name == name; });
    return found != files.end() ? &*found : nullptr;
}

// Returns an empty string for an acceptable name, otherwise the reason for refusing it.
std::string BundleFileNameProblem(std::string_view name)
{
    if (name.empty())
        return "a file has no name";
    if (name.size() > BundleArchive::MaxNameBytes)
        return Concat("the name ", Quoted(name), " is longer than ", BundleArchive::MaxNameBytes, " bytes");
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    // A dot before the last slash belongs to a folder: in "a.b/c" the dot is at 1 and the slash at
    // 3, so the file has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return Concat("the name ", Quoted(name), " has no extension");
    const std::string_view extension = name.substr(dot);
    // The comparison is case-sensitive, so ".PNG" is refused.
    if (std::find(DataExtensions.begin(), DataExtensions.end(), extension) == DataExtensions.end())
        return Concat("the file ", Quoted(name),
                      " is of no content kind (a bundle carries only .json, .txt, .csv, .png, .wav, .mesh and "
                      ".navmesh files)");
    if (!Resources::IsValidName(LogicalName(name)))
        return Concat("the name ", Quoted(name),
                      " is no content path (\"/\"-separated segments of A-Z, a-z, 0-9, '_' and '-')");
    return {};
}

BundleArchiveRead ReadBundleArchive(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > BundleArchive::MaxBytes)
        return Refuse(Concat("it holds ", bytes.size(), " bytes; a bundle holds at most ", BundleArchive::MaxBytes));
    detail::ByteReader reader(bytes);
    if (!reader.Tag("ZBDL"))
        return Refuse("not a bundle: it does not start with \"ZBDL\"");
    const auto version = reader.U16();
    const auto reserved = reader.U16();
    const auto count = reader.U32();
    // Testing the last field covers all three: input too short for an earlier field is too short
    // for this one too, so version and reserved can be read below.
    if (!count)
        return Refuse(Concat("truncated: the header needs ", HeaderBytes, " bytes, the bundle has ", bytes.size()));
    if (*version != BundleArchive::FormatVersion)
        return Refuse(Concat("it is bundle format version ", *version, "; this game reads version ",
                             BundleArchive::FormatVersion));
    if (*reserved != 0)
        return Refuse(Concat("its header has unknown flags (", *reserved, ")"));
    if (*count > BundleArchive::MaxFiles)
        return Refuse(Concat("its header claims ", *count, " files; a bundle holds at most ", BundleArchive::MaxFiles));

    std::vector<TableEntry> table;
    std::set<std::string_view> logicalNames;
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < *count; ++i)
    {
        const auto nameLength = reader.U16();
        // Each read depends on the one before, so a failure anywhere leaves digest empty and the
        // single test below catches it.
        const auto nameBytes = nameLength ? reader.Bytes(*nameLength) : std::nullopt;
        const auto size = nameBytes ? reader.U64() : std::nullopt;
        const auto digest = size ? reader.Bytes(Sha256Bytes) : std::nullopt;
        if (!digest)
            return Refuse(Concat("truncated: the table ends inside the entry of file ", i + 1, " of ", *count));
        TableEntry entry;
        entry.name.assign(nameBytes->begin(), nameBytes->end());
        if (std::string problem = BundleFileNameProblem(entry.name); !problem.empty())
            return Refuse(std::move(problem));
        if (*size > BundleArchive::MaxBytes)
            return Refuse(Concat("the file ", Quoted(entry.name), " claims ", *size, " bytes"));
        entry.size = *size;
        entry.digest = *digest;
        total += entry.size; // at most MaxFiles x MaxBytes: no overflow
        table.push_back(std::move(entry));
    }
    // Runs only once the table is complete, because the set holds views into the entries' names
    // and a growing vector could move those strings. "hero.png" and "hero.json" clash here, both
    // being "hero".
    for (const TableEntry& entry : table)
    {
        if (!logicalNames.insert(LogicalName(entry.name)).second)
            return Refuse(Concat("two files are named ", Quoted(std::string(LogicalName(entry.name))),
                                 " (with their extension left out, as the content index names them)"));
    }
    // Must match exactly, so surplus bytes are refused as well as missing ones: with 100 promised,
    // 90 left reads as truncated, while 110 gives the message without that word. The content reads
    // below rely on this.
    if (total != reader.Remaining())
        return Refuse(Concat(total > reader.Remaining() ? "truncated: " : "", "its table promises ", total,
                             " bytes of files, the bundle has ", reader.Remaining(), " after it"));

    BundleArchive archive;
    archive.files.reserve(table.size());
    for (TableEntry& entry : table)
    {
        const auto data = reader.Bytes(static_cast<std::size_t>(entry.size));
        const CryptoResult digest = Sha256(*data); // the length was checked above
        if (!digest.Succeeded())
            return Refuse(Concat("the SHA-256 of ", Quoted(entry.name), " could not be computed: ", digest.error));
        // Passing both ends makes digests of different length unequal instead of reading past the
        // shorter one.
        if (!std::equal(digest.bytes->begin(), digest.bytes->end(), entry.digest.begin(), entry.digest.end()))
            return Refuse(Concat("the file ", Quoted(entry.name), " does not match its SHA-256 in the table"));
        archive.files.push_back({std::move(entry.name), std::vector<std::uint8_t>(data->begin(), data->end())});
    }
    return {std::move(archive), {}};
}

// Checks names, duplicates and total size before building any output. On failure it returns
// nothing and sets error; on success error is left as it was.
std::optional<std::vector<std::uint8_t>> WriteBundleArchive(const std::vector<BundleFile>& files, std::string& error)
{
    if (files.size() > BundleArchive::MaxFiles)
    {
        error = Concat(files.size(), " files are more than a bundle holds (", BundleArchive::MaxFiles, ")");
        return std::nullopt;
    }
    std::set<std::string_view> logicalNames;
    std::uint64_t total = HeaderBytes;
    for (const BundleFile& file : files)
    {
        if (std::string problem = BundleFileNameProblem(file.name); !problem.empty())
        {
            error = std::move(problem);
            return std::nullopt;
        }
        // The views stay valid through the loop, as files is not changed here.
        if (!logicalNames.insert(LogicalName(file.name)).second)
        {
            error = Concat("two files are named ", Quoted(std::string(LogicalName(file.name))),
                           " with their extension left out");
            return std::nullopt;
        }
        // Name length, name, content size, digest and content: "a.txt" with 3 bytes adds 2 + 5 + 8
        // + 32 + 3 = 50, which makes 62 with the header.
        total += 2 + file.name.size() + 8 + Sha256Bytes + file.bytes.size();
    }
    if (total > BundleArchive::MaxBytes)
    {
        error = Concat("the bundle would hold ", total, " bytes; a bundle holds at most ", BundleArchive::MaxBytes);
        return std::nullopt;
    }

    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(total));
    out.insert(out.end(), Magic.begin(), Magic.end());
    PutU16(out, BundleArchive::FormatVersion);
    // The flags field; the reader refuses any value but 0.
    PutU16(out, 0);
    PutU32(out, static_cast<std::uint32_t>(files.size()));
    for (const BundleFile& file : files)
    {
        const CryptoResult digest = Sha256(file.bytes);
        if (!digest.Succeeded())
        {
            error = Concat("the SHA-256 of ", Quoted(file.name), " could not be computed: ", digest.error);
            return std::nullopt;
        }
        // The name check has limited the length to MaxNameBytes, which must itself fit in 16 bits
        // for this cast to keep the value.
        PutU16(out, static_cast<std::uint16_t>(file.name.size()));
        out.insert(out.end(), file.name.begin(), file.name.end());
        PutU64(out, file.bytes.size());
        out.insert(out.end(), digest.bytes->begin(), digest.bytes->end());
    }
    // Must follow the order of the table, since the reader finds each file only by adding up the
    // sizes before it.
    for (const BundleFile& file : files)
        out.insert(out.end(), file.bytes.begin(), file.bytes.end());
    return out;
}

} // namespace engine
