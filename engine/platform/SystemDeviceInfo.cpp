/*
 * Gathers processor and memory facts from text files made of "key: value" lines. The constructor
 * reads the processor name and the total memory once and stores them, while ProcessMemoryFigures
 * reads its file again on every call. Both go through ReadFields, which builds a map of trimmed
 * strings, and the figures then through Kilobytes. A missing file or key leads to an empty name or
 * a 0, not to an error.
 */
#include "engine/platform/SystemDeviceInfo.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <fstream>
#include <map>
#include <thread>

namespace engine
{

namespace
{

constexpr std::uint64_t BytesPerKilobyte = 1024;
constexpr std::uint64_t KilobytesPerMegabyte = 1024;

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The "key: value" lines of a /proc file; the first occurrence of a key wins (cpuinfo repeats them per core).
std::map<std::string, std::string, std::less<>> ReadFields(const std::string& path)
{
    std::map<std::string, std::string, std::less<>> fields;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
    {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        fields.emplace(Trim(std::string_view(line).substr(0, colon)), Trim(std::string_view(line).substr(colon + 1)));
    }
    return fields;
}

// "16303936 kB" -> kilobytes; 0 when missing or not a number.
std::uint64_t Kilobytes(const std::map<std::string, std::string, std::less<>>& fields, std::string_view key)
{
    const auto at = fields.find(key);
    if (at == fields.end())
        return 0;
    std::uint64_t value = 0;
    const std::string& text = at->second;
    // The number must come first in the text, as from_chars skips no leading blanks (ReadFields
    // has trimmed them); it stops at the first non-digit, so " kB" is ignored.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

} // namespace

// hardware_concurrency may return 0 when the count is not known, so the result is raised to at
// least 1.
SystemDeviceInfo::SystemDeviceInfo(SystemDeviceInfoSettings settings)
    : m_Settings(std::move(settings))
    , m_ProcessorCount(std::max(1, static_cast<int>(std::thread::hardware_concurrency())))
{
    const auto cpu = ReadFields(m_Settings.cpuInfoFile);
    if (const auto at = cpu.find("model name"); at != cpu.end())
        m_ProcessorType = at->second;
    // Whole megabytes, rounded down: 16303936 kB gives 15921. The cap at INT_MAX keeps the cast to
    // int in range.
    const std::uint64_t megabytes = Kilobytes(ReadFields(m_Settings.memoryInfoFile), "MemTotal") / KilobytesPerMegabyte;
    m_SystemMemoryMegabytes = static_cast<int>(std::min<std::uint64_t>(megabytes, INT_MAX));
}

ProcessMemory SystemDeviceInfo::ProcessMemoryFigures() const
{
    // One read serves all four figures, so they come from the same pass over the file.
    const auto status = ReadFields(m_Settings.processStatusFile);
    ProcessMemory memory;
    memory.residentBytes = Kilobytes(status, "VmRSS") * BytesPerKilobyte;
    memory.peakResidentBytes = Kilobytes(status, "VmHWM") * BytesPerKilobyte;
    memory.virtualBytes = Kilobytes(status, "VmSize") * BytesPerKilobyte;
    memory.dataBytes = Kilobytes(status, "VmData") * BytesPerKilobyte;
    return memory;
}

} // namespace engine
