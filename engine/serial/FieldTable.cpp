#include "engine/serial/FieldTable.h"

#include "engine/base/Log.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

namespace engine::detail
{

namespace
{

// Long values (a whole object pasted in the wrong place) would drown the message that names them.
constexpr std::size_t MaxDescribedLength = 80;
// Writing a value out recurses once per level, so a value nested without end (from a hostile or broken file)
// is named by its kind only; so is one too big to be worth walking for an 80-character excerpt.
constexpr std::size_t MaxDescribedDepth = 16;
constexpr std::size_t MaxDescribedNodes = 256;

bool IsSmallAndShallow(const Json& value)
{
    std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 0}};
    std::size_t visited = 0;
    while (!pending.empty())
    {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (++visited > MaxDescribedNodes)
            return false;
        if (!node->is_structured())
            continue;
        if (depth >= MaxDescribedDepth || node->size() > MaxDescribedNodes)
            return false;
        for (const auto& child : *node)
            pending.emplace_back(&child, depth + 1);
    }
    return true;
}

} // namespace

std::string_view JsonKindName(const Json& value)
{
    switch (value.type())
    {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "true or false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "a whole number";
    case Json::value_t::number_float:
        return "a number";
    case Json::value_t::string:
        return "text";
    case Json::value_t::array:
        return "a list";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::binary:
        return "binary data";
    case Json::value_t::discarded:
        break;
    }
    return "nothing";
}

std::string ExpectedButFound(std::string_view expected, const Json& value)
{
    return Concat("expected ", expected, ", found ", JsonKindName(value));
}

Json FloatToJson(float value)
{
    if (!std::isfinite(value))
        return nullptr;
    // The shortest text that reads back as this float, held as the double it spells: written out, it is short
    // ("0.1", not "0.10000000149011612"), and read back, it rounds to the same float. Reading goes through that
    // double, and for a rare float (7.038531e-26) rounding the text to a double and then to a float lands one step
    // away; such a float is written as its exact double instead.
    std::array<char, 32> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
    double spelled = 0.0;
    std::from_chars(text.data(), written.ptr, spelled);
    if (static_cast<float>(spelled) != value)
        return static_cast<double>(value);
    return spelled;
}

std::string ChildKey(std::string_view parent, std::string_view member)
{
    if (parent.empty())
        return std::string(member);
    std::string key(parent);
    key += '.';
    key += member;
    return key;
}

std::string IndexKey(std::string_view parent, std::size_t index)
{
    return Concat(parent, '[', index, ']');
}

std::string JoinedList(const std::vector<std::string>& names)
{
    std::string list;
    for (const auto& name : names)
    {
        if (!list.empty())
            list += ", ";
        list += name;
    }
    return list;
}

std::string DescribeValue(const Json& value)
{
    if (!IsSmallAndShallow(value))
        return Concat("(", JsonKindName(value), " of ", value.size(), " members)");
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > MaxDescribedLength)
    {
        std::size_t cut = MaxDescribedLength;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
        text += "...";
    }
    return text;
}

} // namespace engine::detail
