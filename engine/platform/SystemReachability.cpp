/*
 * Decides whether the machine has a network by looking at its interfaces and routes, without
 * sending anything. IsReachable answers from a cached result and calls Measure when that is too
 * old; Measure tries the interfaces first and reads the routing table only when none is usable.
 * HasDefaultRoute works on plain text through Fields and Hex, so it needs no system call. The
 * cache is written from a const method without a lock, so calls on one object must not overlap.
 */
#include "engine/platform/SystemReachability.h"

#include "engine/time/Clock.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

namespace engine
{

namespace
{

constexpr unsigned RouteUp = 0x1; // RTF_UP

std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// None unless the whole text is hexadecimal digits: "0003" gives 3, while "" and "1G" give none.
std::optional<unsigned long> Hex(std::string_view text)
{
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Tests the ten leading bits of fe80::/10, so the second byte may be anything from 0x80 to 0xbf.
bool IsLinkLocal(const in6_addr& address)
{
    return address.s6_addr[0] == 0xfe && (address.s6_addr[1] & 0xc0) == 0x80;
}

} // namespace

SystemReachability::SystemReachability(const IClock& clock, SystemReachabilitySources sources)
    : m_Clock(&clock)
    , m_Sources(std::move(sources))
{
}

bool SystemReachability::IsReachable() const
{
    const double now = m_Clock->SteadySeconds();
    // Measures on the first call, once the answer is CacheSeconds old, or when the clock has gone
    // backwards. An answer from 10.0 still serves at 10.9 and is replaced at 11.0.
    if (!m_MeasuredAt || now - *m_MeasuredAt >= CacheSeconds || now < *m_MeasuredAt)
    {
        m_Reachable = Measure();
        m_MeasuredAt = now;
    }
    return m_Reachable;
}

bool SystemReachability::Measure() const
{
    if (m_Sources.readInterfaces && HasUsableInterface())
        return true;
    if (m_Sources.routeTable.empty())
        return false;
    std::ifstream file(m_Sources.routeTable);
    if (!file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    return HasDefaultRoute(text.str());
}

bool SystemReachability::HasUsableInterface() const
{
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0)
        return false;
    bool usable = false;
    // The list can hold several entries for one interface, one per address, and entries without an
    // address, whose pointer is null. The loop ends at the first usable entry, but still reaches
    // freeifaddrs below.
    for (const ifaddrs* entry = interfaces; entry != nullptr && !usable; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        if (entry->ifa_addr->sa_family == AF_INET)
            usable = true;
        else if (entry->ifa_addr->sa_family == AF_INET6)
            usable = !IsLinkLocal(reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr);
    }
    ::freeifaddrs(interfaces);
    return usable;
}

bool SystemReachability::HasDefaultRoute(std::string_view routeTable)
{
    // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask ...; the first line names them.
    bool header = true;
    while (!routeTable.empty())
    {
        const std::size_t end = routeTable.find('\n');
        const std::string_view line = routeTable.substr(0, end);
        // The last line may lack a newline; the rest of the text is then dropped whole, which ends
        // the loop.
        routeTable.remove_prefix(end == std::string_view::npos ? routeTable.size() : end + 1);
        if (header)
        {
            header = false;
            continue;
        }
        const auto fields = Fields(line);
        // The mask is read from index 7, so a shorter line cannot be judged and is skipped.
        if (fields.size() < 8 || fields[0] == "lo")
            continue;
        const auto destination = Hex(fields[1]);
        const auto flags = Hex(fields[3]);
        const auto mask = Hex(fields[7]);
        // A default route has both destination and mask zero. An empty optional never equals 0, so
        // a column that failed to parse does not pass for zero.
        if (destination == 0ul && mask == 0ul && flags && (*flags & RouteUp) != 0)
            return true;
    }
    return false;
}

} // namespace engine
