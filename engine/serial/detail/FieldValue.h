/*
 * Converts field values between JSON and C++ and copies them with object references remapped,
 * picking the branch for each type at compile time. ReadValue, WriteValue and CopyValue are the
 * three dispatchers; they recurse into optionals, lists and maps and pass structs to FieldsOf. A
 * scalar being read is parsed, checked against its rules and only then assigned, while lists and
 * maps are built aside, so a rejected one leaves the target as it was. ReadHandle alone finishes
 * later: it queues a callback that fills the handle, so the handle's address must hold until the
 * callback runs.
 */
#pragma once

// The per-kind reading, writing and copying behind FieldTable; included at the end of FieldTable.h.

#include "engine/base/Log.h"
#include "engine/base/detail/AlwaysFalse.h"
#include "engine/math/Math.h"
#include "engine/object/GameObject.h"
#include "engine/serial/FieldTable.h"
#include "engine/serial/IAssetSource.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>
#include <utility>

namespace engine::detail
{

// Names the type in the message for an object that lacks the wanted component. A type without
// StaticTypeName, such as a plain interface, gets the generic wording instead of failing to
// compile.
template <typename V>
[[nodiscard]] std::string_view WantedTypeName()
{
    if constexpr (requires { V::StaticTypeName; })
        return V::StaticTypeName;
    else
        return "component of the wanted kind";
}

// Puts a rule's limit into words for RuleViolation. Text is quoted, so an empty string still shows
// as "", and an enum value that has no declared name shows as "?".
template <typename V>
[[nodiscard]] std::string DescribeLimit(const V& value)
{
    if constexpr (std::same_as<V, std::string>)
        return Concat('"', value, '"');
    else if constexpr (NamedEnum<V>)
        return std::string(EnumToName(value).value_or("?"));
    else if constexpr (Integer<V>)
        return std::to_string(value);
    else if constexpr (std::same_as<V, float>)
        return DescribeValue(FloatToJson(value)); // "0.1", not the double 0.10000000149011612
    else
        return DescribeValue(Json(value));
}

// Returns the text of the first broken rule, or none when the value passes. Minimum comes first,
// then maximum, then the allowed list. Both limits are inclusive: with a minimum of 0, the value 0
// passes and -1 gives "less than the minimum 0".
template <typename V, typename Rules>
[[nodiscard]] std::optional<std::string> RuleViolation(const V& value, const Rules& rules)
{
    // Kinds that are not a ChoiceLeaf have no limits to test, so their rules are never looked into
    // here and the result is none.
    if constexpr (ChoiceLeaf<V>)
    {
        static_assert(std::is_same_v<typename Rules::LeafType, V>);
        if constexpr (OrderedLeaf<V>)
        {
            if (rules.minimum && value < *rules.minimum)
                return Concat("less than the minimum ", DescribeLimit(*rules.minimum));
            // Written as maximum < value so that a leaf type needs no ordering operator other than
            // <.
            if (rules.maximum && *rules.maximum < value)
                return Concat("more than the maximum ", DescribeLimit(*rules.maximum));
        }
        // An empty allowed list means no restriction, not that nothing is allowed.
        if (!rules.allowed.empty() &&
            std::find(rules.allowed.begin(), rules.allowed.end(), value) == rules.allowed.end())
        {
            std::vector<std::string> names;
            for (const auto& allowed : rules.allowed)
                names.push_back(DescribeLimit(allowed));
            return Concat("not one of ", JoinedList(names));
        }
    }
    (void)value;
    (void)rules;
    return std::nullopt;
}

// True when number rounds to a finite float. The shortest text of the largest float ("3.4028235e+38") reads as a
// double a little above it, which must still count: the cut-off is half a float step above the largest float.
[[nodiscard]] constexpr bool FitsFloat(double number)
{
    constexpr double HalfStepAboveLargest = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
    // Both comparisons are strict because a double exactly on the cut-off is a tie, which rounds
    // to the even neighbour 2^128 and so to infinity. NaN fails both comparisons and gives false.
    return number > -HalfStepAboveLargest && number < HalfStepAboveLargest;
}

// A JSON number that fits a float; none for anything else.
[[nodiscard]] inline std::optional<float> ReadFloatNumber(const Json& value)
{
    if (!value.is_number())
        return std::nullopt;
    const double number = value.get<double>();
    if (!std::isfinite(number) || !FitsFloat(number))
        return std::nullopt;
    return static_cast<float>(number);
}

// Accepts a JSON number of any form as long as V can hold its exact value. The reason is filled in
// only when none is returned, and nothing is ever wrapped, clamped or rounded to make it fit.
template <Integer V>
[[nodiscard]] std::optional<V> ReadInteger(const Json& value, std::string& reason)
{
    // Unsigned is tested before integer because the JSON library counts unsigned numbers as
    // integers too. Taken through std::int64_t, a value above 2^63 - 1 would turn negative.
    if (value.is_number_unsigned())
    {
        const auto number = value.get<std::uint64_t>();
        if (std::in_range<V>(number))
            return static_cast<V>(number);
    }
    else if (value.is_number_integer())
    {
        const auto number = value.get<std::int64_t>();
        if (std::in_range<V>(number))
            return static_cast<V>(number);
    }
    else if (value.is_number_float())
    {
        // 3.0 is a whole number; the bounds are powers of two, so the comparisons are exact.
        const double number = value.get<double>();
        // One past the largest value of V. For std::int8_t, digits is 7, so the limit is 128 and
        // the lowest is -128: 127.0 is accepted and 128.0 is not. The largest 64-bit integers have
        // no exact double, so the test is below this power of two rather than at most the maximum.
        const double limit = std::ldexp(1.0, std::numeric_limits<V>::digits);
        const double lowest = std::is_signed_v<V> ? -limit : 0.0;
        // All of this must hold before the cast, since converting a double that is out of V's
        // range is undefined behaviour. A whole number outside the range falls past the two checks
        // below to the range message.
        if (std::isfinite(number) && std::trunc(number) == number && number >= lowest && number < limit)
            return static_cast<V>(number);
        if (!std::isfinite(number))
        {
            reason = "not a finite number";
            return std::nullopt;
        }
        if (std::trunc(number) != number)
        {
            reason = "not a whole number";
            return std::nullopt;
        }
    }
    else
    {
        reason = ExpectedButFound("a whole number", value);
        return std::nullopt;
    }
    // The unary plus promotes 8-bit types to int, so the bounds go into the message as numbers and
    // not as characters: for std::uint8_t, 0 to 255.
    reason = Concat("out of range (", +std::numeric_limits<V>::lowest(), " to ", +std::numeric_limits<V>::max(), ")");
    return std::nullopt;
}

// Any whole number the enum's underlying type holds, declared or not.
template <NamedEnum V>
[[nodiscard]] std::optional<V> EnumFromAnyNumber(const Json& value)
{
    using Underlying = std::underlying_type_t<V>;
    if (value.is_number_unsigned())
    {
        const auto number = value.get<std::uint64_t>();
        // The range is checked before narrowing. With an 8-bit unsigned underlying type, 200 is
        // accepted, while 300 gives none instead of wrapping to 44.
        if (std::in_range<Underlying>(number))
            return static_cast<V>(static_cast<Underlying>(number));
    }
    else if (value.is_number_integer())
    {
        const auto number = value.get<std::int64_t>();
        if (std::in_range<Underlying>(number))
            return static_cast<V>(static_cast<Underlying>(number));
    }
    return std::nullopt;
}

// Parses a leaf value without touching the target or applying the field's rules; ReadValue does
// both afterwards. Each branch that returns none has set a reason, which ReadValue reports against
// the key.
template <typename V>
[[nodiscard]] std::optional<V> ReadScalar(const Json& value, std::string& reason)
{
    if constexpr (std::same_as<V, bool>)
    {
        if (value.is_boolean())
            return value.get<bool>();
        reason = ExpectedButFound("true or false", value);
    }
    else if constexpr (Integer<V>)
    {
        return ReadInteger<V>(value, reason);
    }
    else if constexpr (std::floating_point<V>)
    {
        if (!value.is_number())
        {
            reason = ExpectedButFound("a number", value);
            return std::nullopt;
        }
        const double number = value.get<double>();
        // Infinity and NaN are tested first to get a message of their own, since FitsFloat is
        // false for them as well. A double needs only to be finite, but a float must also survive
        // the narrowing.
        if (!std::isfinite(number))
            reason = "not a finite number";
        else if (std::same_as<V, float> && !FitsFloat(number))
            reason = "out of range";
        else
            return static_cast<V>(number);
    }
    else if constexpr (std::same_as<V, std::string>)
    {
        if (value.is_string())
            return value.get<std::string>();
        reason = ExpectedButFound("text", value);
    }
    else if constexpr (NamedEnum<V>)
    {
        // An enum may be given by name or by number. A number with a fraction part in its text,
        // such as 1.0, is neither integer form, so it is refused as not being a name.
        std::optional<V> found;
        if (value.is_string())
            found = EnumFromName<V>(value.get_ref<const std::string&>());
        else if (value.is_number_unsigned())
            found = EnumFromNumber<V>(value.get<std::uint64_t>());
        else if (value.is_number_integer())
            found = EnumFromNumber<V>(value.get<std::int64_t>());
        else
        {
            reason = ExpectedButFound("a name", value);
            return std::nullopt;
        }
        if (found)
            return found;
        // Reached when the form was right but matched no entry. The message lists the names even
        // if a number was given, since names are the preferred form.
        std::vector<std::string> names;
        for (const auto& entry : EnumNames<V>::entries)
            names.emplace_back(entry.name);
        reason = Concat("not one of ", JoinedList(names));
    }
    else if constexpr (IsGlmVector<V>)
    {
        constexpr auto size = static_cast<std::size_t>(V::length());
        // The length must match exactly: a vec3 takes neither two numbers nor four. One bad
        // element rejects the whole vector, so a partly filled result never gets out.
        if (value.is_array() && value.size() == size)
        {
            V result{};
            bool good = true;
            for (std::size_t i = 0; i < size && good; ++i)
            {
                const auto number = ReadFloatNumber(value[i]);
                good = number.has_value();
                if (good)
                    result[static_cast<glm::length_t>(i)] = *number;
            }
            if (good)
                return result;
        }
        reason = Concat("not a list of ", size, " finite numbers");
    }
    else if constexpr (std::same_as<V, glm::quat>)
    {
        // Three numbers are Euler degrees and four are a quaternion. The count alone decides, so a
        // quaternion with its w left out would be read as angles.
        if (value.is_array() && (value.size() == 3 || value.size() == 4))
        {
            std::array<float, 4> numbers{};
            bool good = true;
            for (std::size_t i = 0; i < value.size() && good; ++i)
            {
                const auto number = ReadFloatNumber(value[i]);
                good = number.has_value();
                if (good)
                    numbers[i] = *number;
            }
            if (good && value.size() == 3)
                return Euler(numbers[0], numbers[1], numbers[2]);
            if (good)
            {
                // The JSON order is x, y, z, w, but this glm constructor takes w first. [0, 0, 0,
                // 1] therefore becomes the identity rotation.
                const glm::quat rotation(numbers[3], numbers[0], numbers[1], numbers[2]);
                // The distance from unit length picks one of three outcomes. [0, 0, 0, 1] is kept
                // as it is, [0, 0, 0, 1.005] is off by 0.005 and gets normalised, and [0, 0, 0, 2]
                // is off by 1 and is refused.
                const float offUnit = std::fabs(glm::length(rotation) - 1.0f);
                // Within float rounding of unit length it is taken as written: dividing by a length of 0.99999994
                // would change a third of the rotations written, and a record would not read back as it was.
                if (offUnit <= 1e-6f)
                    return rotation;
                // A rotation that is not near unit length is a typo, not a rotation; normalising it would hide that.
                if (offUnit < 0.01f)
                    return rotation / glm::length(rotation);
                reason = "not a unit quaternion [x, y, z, w]";
                return std::nullopt;
            }
        }
        reason = "not a rotation: expected [x, y, z, w] or Euler degrees [x, y, z]";
    }
    else if constexpr (std::same_as<V, Color>)
    {
        if (value.is_string())
        {
            // Text that does not parse as a hex colour falls through to the shared message at the
            // end, the same one a list of the wrong size gets.
            if (auto color = ParseHexColor(value.get_ref<const std::string&>()))
                return color;
        }
        else if (value.is_array() && value.size() == 4)
        {
            std::array<float, 4> channels{};
            bool good = true;
            for (std::size_t i = 0; i < 4 && good; ++i)
            {
                const auto number = ReadFloatNumber(value[i]);
                good = number.has_value();
                if (good)
                    channels[i] = *number;
            }
            // Channels need only fit a float. They are not clamped to 0 to 1, so brighter values
            // and negative ones pass through.
            if (good)
                return Color{channels[0], channels[1], channels[2], channels[3]};
        }
        reason = "not a colour: expected [r, g, b, a] or \"#RRGGBB\" / \"#RRGGBBAA\"";
    }
    else if constexpr (std::same_as<V, Color32>)
    {
        if (value.is_string())
        {
            if (auto color = ParseHexColor32(value.get_ref<const std::string&>()))
                return color;
        }
        else if (value.is_array() && value.size() == 4)
        {
            std::array<std::uint8_t, 4> channels{};
            bool good = true;
            for (std::size_t i = 0; i < 4 && good; ++i)
            {
                std::string channelReason;
                // Going through ReadInteger gives each channel the same treatment as an integer
                // field: 255 and 255.0 are accepted, 256 and 0.5 are not. Its own reason is
                // dropped in favour of one message for the whole colour.
                const auto channel = ReadInteger<std::uint8_t>(value[i], channelReason);
                good = channel.has_value();
                if (good)
                    channels[i] = *channel;
            }
            if (good)
                return Color32{channels[0], channels[1], channels[2], channels[3]};
        }
        reason = "not a colour: expected [r, g, b, a] of whole numbers 0 to 255 or \"#RRGGBB\" / \"#RRGGBBAA\"";
    }
    else
    {
        static_assert(AlwaysFalse<V>);
    }
    return std::nullopt;
}

// A reference that is null: none, reported when the field requires one. Shared by every kind of reference so they
// agree on what null means.
template <typename V>
bool ReadNullReference(V& target, FieldReadContext& context, const std::string& key, bool required)
{
    // The target is cleared even when the field is required. The result is still true, so a null
    // in a list keeps its place as an empty reference and later elements do not shift.
    target = V();
    if (required)
        context.ReportMissingRequired(key, "is null");
    return true;
}

// Checks the form of the reference at once but leaves finding the object to the deferred callback.
// True therefore means that the reference was queued, not that the object exists, and a non-null
// id leaves the old handle in place until the callback sets it.
template <typename X>
bool ReadHandle(Handle<X>& target, const Json& value, FieldReadContext& context, const std::string& key, bool required)
{
    if (value.is_null())
        return ReadNullReference(target, context, key, required);
    if (!value.is_string() || value.get_ref<const std::string&>().empty())
    {
        context.ReportBadValue(key, value, ExpectedButFound("an object id", value), required);
        return false;
    }
    if (context.GetReferences() == nullptr)
    {
        context.ReportBadValue(key, value, "an object reference, but nothing here has object ids", required);
        return false;
    }
    // Left empty for a plain object reference, where no particular component is asked for.
    std::string whatWanted;
    if constexpr (!std::is_same_v<X, GameObject>)
        whatWanted = std::string(WantedTypeName<X>());
    // The callback keeps this raw pointer, so the handle must neither move nor be destroyed before
    // it runs. Moving a whole vector or map keeps its elements in place, but reallocating a vector
    // would leave the pointer dangling.
    Handle<X>* slot = &target;
    context.DeferReference(key, value.get<std::string>(), required, std::move(whatWanted), [slot](GameObject& found) {
        if constexpr (std::is_same_v<X, GameObject>)
        {
            *slot = Handle<GameObject>(found);
        }
        else
        {
            // The id names an object, and the wanted component is looked up on it. If there is
            // none, false is returned and the handle is not written.
            X* component = found.GetComponent<X>();
            if (component == nullptr)
                return false;
            *slot = Handle<X>(component);
        }
        return true;
    });
    return true;
}

// Loads the asset straight away, unlike a handle, which waits. The target is replaced only once
// loading has succeeded, so a bad path leaves the earlier asset in the field.
template <typename A>
bool ReadAsset(std::shared_ptr<A>& target, const Json& value, FieldReadContext& context, const std::string& key,
               bool required)
{
    if (value.is_null())
        return ReadNullReference(target, context, key, required);
    if (!value.is_string() || value.get_ref<const std::string&>().empty())
    {
        context.ReportBadValue(key, value, ExpectedButFound("an asset path", value), required);
        return false;
    }
    IAssetSource* assets = context.GetAssets();
    if (assets == nullptr)
    {
        context.ReportBadValue(key, value, "an asset reference, but no resources are available here", required);
        return false;
    }
    std::shared_ptr<A> loaded = assets->Load<A>(value.get_ref<const std::string&>());
    if (!loaded)
    {
        context.ReportBadValue(key, value, Concat("could not be loaded as ", A::StaticTypeName), required);
        return false;
    }
    target = std::move(loaded);
    return true;
}

// Always a new record, never the old one filled in place: whoever was handed the old record keeps it as it was.
template <typename R>
bool ReadSharedRecord(std::shared_ptr<R>& target, const Json& value, FieldReadContext& context, const std::string& key,
                      bool required)
{
    if (value.is_null())
        return ReadNullReference(target, context, key, required);
    if (!value.is_object())
    {
        context.ReportBadValue(key, value, ExpectedButFound("an object", value), required);
        return false;
    }
    auto record = std::make_shared<R>();
    // Filled before it is handed to the target, and owned by a shared pointer throughout, so
    // deferred references into its members keep their addresses when the pointer is moved.
    FieldsOf<R>().ReadMembers(*record, value, context, key);
    target = std::move(record);
    return true;
}

// Turns an object key into the map's key type, or gives none when the text is not exactly one
// number in range. Any string is a valid string key, the empty one included.
template <MapKey K>
[[nodiscard]] std::optional<K> ParseMapKey(const std::string& text)
{
    if constexpr (std::same_as<K, std::string>)
    {
        return text;
    }
    else
    {
        K key{};
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, key);
        // The whole text must be used up: "12" is accepted, "12x" stops early and is refused, and
        // so are "+5" and " 5", which std::from_chars does not take. For an 8-bit unsigned key,
        // "300" fails with a range error.
        if (text.empty() || error != std::errc() || stop != end)
            return std::nullopt;
        return key;
    }
}

// The inverse of ParseMapKey: what this writes, it reads back as the same key.
template <MapKey K>
[[nodiscard]] std::string MapKeyText(const K& key)
{
    if constexpr (std::same_as<K, std::string>)
        return key;
    else
        return std::to_string(key);
}

// Lists are built aside and moved in whole: the elements keep their addresses, which deferred references rely on.
// The last step of reading a list or map: the whole container built aside replaces the target at once (so
// deferred references into its elements keep their addresses), unless it came out empty where it must not.
template <typename V, typename Rules>
bool CommitContainer(V& target, V&& result, const Json& value, FieldReadContext& context, const std::string& key,
                     const Rules& rules, bool checkEmpty)
{
    // Tests what was kept, not what was given. A list whose elements were all rejected counts as
    // empty here, although its JSON was not, and the target then keeps its old contents.
    if (checkEmpty && result.empty())
    {
        context.ReportBadValue(key, value, "must not be empty", rules.required);
        return false;
    }
    target = std::move(result);
    return true;
}

// A bad element is reported and left out while the rest are kept, so later elements can end up at
// a lower index than in the JSON. The field's rules are passed on to each element: a minimum on a
// list of numbers limits every number in it.
template <typename V, typename Rules>
bool ReadList(V& target, const Json& value, FieldReadContext& context, const std::string& key, const Rules& rules,
              bool checkEmpty)
{
    using Element = typename V::value_type;
    if (!value.is_array())
    {
        context.ReportBadValue(key, value, ExpectedButFound("a list", value));
        return false;
    }
    V result;
    // Needed for correctness, not only speed. A handle read into an early element has already
    // given out its address, and growing the vector afterwards would move that element. At most
    // one element is added per JSON entry, so this capacity is enough.
    result.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i)
    {
        // Uses the position in the JSON, not in the result, so reports still point at the right
        // entry after an earlier one was dropped.
        const std::string elementKey = IndexKey(key, i);
        if constexpr (std::same_as<Element, bool>)
        {
            // std::vector<bool> packs its bits and back() gives a proxy that cannot bind to a bool
            // reference, so the value is read into a local first.
            bool element = false;
            if (ReadValue(element, value[i], context, elementKey, rules, false))
                result.push_back(element);
        }
        else
        {
            result.emplace_back();
            // Elements are read with the empty check off: the rule against emptiness applies to
            // the field itself, not to strings or lists within it.
            if (!ReadValue(result.back(), value[i], context, elementKey, rules, false))
                result.pop_back();
        }
    }
    return CommitContainer(target, std::move(result), value, context, key, rules, checkEmpty);
}

// Works like ReadList, with keys in place of positions: an entry with a bad key or a bad value is
// reported and skipped, and the others are kept.
template <typename V, typename Rules>
bool ReadMap(V& target, const Json& value, FieldReadContext& context, const std::string& key, const Rules& rules,
             bool checkEmpty)
{
    if (!value.is_object())
    {
        context.ReportBadValue(key, value, ExpectedButFound("an object", value));
        return false;
    }
    V result;
    // An ordered map keeps its entries in one contiguous block, so space is set aside up front to
    // stop them moving under deferred references. Other maps are left to manage their own nodes.
    if constexpr (IsOrderedMap<V>)
        result.reserve(value.size());
    using Key = std::remove_const_t<typename V::value_type::first_type>;
    std::unordered_set<Key> seen;
    for (const auto& [text, element] : value.items())
    {
        const std::string elementKey = ChildKey(key, text);
        const std::optional<Key> mapKey = ParseMapKey<Key>(text);
        if (!mapKey)
        {
            context.ReportBadValue(elementKey, Json(text), "not a whole-number key in range");
            continue;
        }
        // Different texts can give the same number: "1" and "01" both parse to 1. The first one
        // wins. A key stays in the set even when its value is rejected, so a second spelling
        // cannot take its place.
        if (!seen.insert(*mapKey).second)
        {
            context.ReportBadValue(elementKey, Json(text), "a key given twice");
            continue;
        }
        if constexpr (IsOrderedMap<V>)
        {
            result.emplace_back(*mapKey, typename V::value_type::second_type{});
            if (!ReadValue(result.back().second, element, context, elementKey, rules, false))
                result.pop_back();
        }
        else
        {
            const auto slot = result.try_emplace(*mapKey).first;
            if (!ReadValue(slot->second, element, context, elementKey, rules, false))
                result.erase(slot);
        }
    }
    return CommitContainer(target, std::move(result), value, context, key, rules, checkEmpty);
}

// Reads one value of any field kind and returns false when it was refused and reported. Callers
// use the result to drop the element or optional they made for it, so a branch must not return
// false after queuing a deferred reference into the target.
template <typename V, typename Rules>
bool ReadValue(V& target, const Json& value, FieldReadContext& context, const std::string& key, const Rules& rules,
               bool checkEmpty)
{
    if constexpr (IsOptional<V>)
    {
        // Null means no value for an optional and is accepted whatever the rules say, even if the
        // inner kind is a reference that would have reported a missing required value.
        if (value.is_null())
        {
            target.reset();
            return true;
        }
        // An optional that already holds a value is read in place, so a refused scalar leaves the
        // old one standing. One that was empty gets a value to read into, which is taken away
        // again on failure so that it does not end up holding a default.
        const bool wasEmpty = !target.has_value();
        if (wasEmpty)
            target.emplace();
        if (ReadValue(*target, value, context, key, rules, checkEmpty))
            return true;
        if (wasEmpty)
            target.reset();
        return false;
    }
    else if constexpr (IsHandle<V>)
    {
        return ReadHandle(target, value, context, key, rules.required);
    }
    else if constexpr (IsAssetRef<V>)
    {
        return ReadAsset(target, value, context, key, rules.required);
    }
    else if constexpr (IsSharedRecord<V>)
    {
        return ReadSharedRecord(target, value, context, key, rules.required);
    }
    else if constexpr (IsList<V>)
    {
        return ReadList(target, value, context, key, rules, checkEmpty);
    }
    else if constexpr (IsOrderedMap<V> || IsKeyedMap<V>)
    {
        return ReadMap(target, value, context, key, rules, checkEmpty);
    }
    else if constexpr (CurveKind<V>)
    {
        return ReadCurveValue(target, value, context, key);
    }
    else if constexpr (HasFields<V>)
    {
        if (!value.is_object())
        {
            context.ReportBadValue(key, value, ExpectedButFound("an object", value));
            return false;
        }
        // Reads into the existing struct instead of a fresh one. The result is true whatever
        // happens to single members, so a list does not drop a struct because one member was bad.
        FieldsOf<V>().ReadMembers(target, value, context, key);
        return true;
    }
    else if constexpr (Scalar<V>)
    {
        std::string reason;
        std::optional<V> parsed = ReadScalar<V>(value, reason);
        // Tolerant mode rescues numbers only. An unknown name still fails, because
        // EnumFromAnyNumber gives none for text, and a rescued number must still pass the field's
        // rules below.
        if constexpr (NamedEnum<V>)
        {
            // A value without a name is written as its number; a record must read back as it was written.
            if (!parsed && context.Mode() == FieldReadMode::Tolerant)
                parsed = EnumFromAnyNumber<V>(value);
        }
        if (!parsed)
        {
            context.ReportBadValue(key, value, reason);
            return false;
        }
        if constexpr (std::same_as<V, std::string>)
        {
            if (checkEmpty && parsed->empty())
            {
                context.ReportBadValue(key, value, "must not be empty");
                return false;
            }
        }
        if (auto violation = RuleViolation(*parsed, rules))
        {
            context.ReportBadValue(key, value, *violation);
            return false;
        }
        target = std::move(*parsed);
        return true;
    }
    else
    {
        static_assert(AlwaysFalse<V>, "not a field kind: give the struct DeclareFields or the enum EnumNames, or use "
                                      "one of the kinds FieldTable lists");
        return false;
    }
}

// The counterpart of ReadScalar, producing forms it can parse: quaternions as x, y, z, w and
// colours as lists, never as hex text. A double that is infinite or NaN becomes null, as JSON has
// no number for it.
template <typename V>
[[nodiscard]] Json WriteScalar(const V& source)
{
    if constexpr (std::same_as<V, bool>)
        return Json(source);
    else if constexpr (Integer<V> && std::is_signed_v<V>)
        return Json(static_cast<std::int64_t>(source));
    else if constexpr (Integer<V>)
        return Json(static_cast<std::uint64_t>(source));
    else if constexpr (std::same_as<V, float>)
        return FloatToJson(source);
    else if constexpr (std::floating_point<V>)
        return std::isfinite(source) ? Json(static_cast<double>(source)) : Json(nullptr);
    else if constexpr (std::same_as<V, std::string>)
        return Json(source);
    else if constexpr (NamedEnum<V>)
    {
        // A value with no declared name is written as its number, so nothing is lost: a record reads it back, while
        // authored content refuses it.
        if (auto name = EnumToName(source))
            return Json(std::string(*name));
        return Json(static_cast<std::int64_t>(static_cast<std::underlying_type_t<V>>(source)));
    }
    else if constexpr (IsGlmVector<V>)
    {
        Json array = Json::array();
        for (glm::length_t i = 0; i < V::length(); ++i)
            array.push_back(FloatToJson(source[i]));
        return array;
    }
    else if constexpr (std::same_as<V, glm::quat>)
        return Json::array(
            {FloatToJson(source.x), FloatToJson(source.y), FloatToJson(source.z), FloatToJson(source.w)});
    else if constexpr (std::same_as<V, Color>)
        return Json::array(
            {FloatToJson(source.r), FloatToJson(source.g), FloatToJson(source.b), FloatToJson(source.a)});
    else if constexpr (std::same_as<V, Color32>)
        return Json::array({source.r, source.g, source.b, source.a});
    else
        static_assert(AlwaysFalse<V>);
}

// Writes the id of an object, or null when the handle is empty, no id lookup was given or the
// object has no id. A component is written as its owner's id, which matches how ReadHandle looks
// the component up again.
template <typename X>
[[nodiscard]] Json WriteHandle(const Handle<X>& source, const IObjectReferences* ids)
{
    X* target = source.Get();
    if (target == nullptr || ids == nullptr)
        return nullptr;
    // X may be an interface that does not derive from Component, so the owner is reached through a
    // dynamic_cast on the actual object. If that is no component, there is no owner to name and
    // null is written.
    const GameObject* object = nullptr;
    if constexpr (std::is_same_v<X, GameObject>)
        object = target;
    else if (const auto* component = dynamic_cast<const Component*>(target))
        object = &component->Owner();
    if (object == nullptr)
        return nullptr;
    const auto id = ids->IdOf(*object);
    return id ? Json(*id) : Json(nullptr);
}

// Mirrors the branches of ReadValue and reports nothing: whatever cannot be expressed, such as an
// empty optional or an asset without a path, becomes null.
template <typename V>
Json WriteValue(const V& source, const IObjectReferences* ids)
{
    if constexpr (IsOptional<V>)
    {
        return source ? WriteValue(*source, ids) : Json(nullptr);
    }
    else if constexpr (IsHandle<V>)
    {
        return WriteHandle(source, ids);
    }
    else if constexpr (IsAssetRef<V>)
    {
        return source && !source->Path().empty() ? Json(source->Path()) : Json(nullptr);
    }
    else if constexpr (IsSharedRecord<V>)
    {
        using Record = typename V::element_type;
        return source ? FieldsOf<Record>().Write(*source, ids) : Json(nullptr);
    }
    else if constexpr (IsList<V>)
    {
        using Element = typename V::value_type;
        Json array = Json::array();
        for (const auto& element : source)
            array.push_back(WriteValue<Element>(element, ids));
        return array;
    }
    else if constexpr (IsOrderedMap<V>)
    {
        Json object = Json::object();
        // Entries are visited in the container's own order. If a key occurs twice, the later
        // element replaces the earlier one in the object.
        for (const auto& [key, element] : source)
            object[MapKeyText(key)] = WriteValue(element, ids);
        return object;
    }
    else if constexpr (IsKeyedMap<V>)
    {
        // Written in key order, whatever the container's own order, so the same map always gives the same text.
        std::vector<const typename V::value_type*> entries;
        // Sorting pointers leaves the source untouched and avoids copying its elements. The key
        // type must support < for this.
        entries.reserve(source.size());
        for (const auto& entry : source)
            entries.push_back(&entry);
        std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
        Json object = Json::object();
        for (const auto* entry : entries)
            object[MapKeyText(entry->first)] = WriteValue(entry->second, ids);
        return object;
    }
    else if constexpr (CurveKind<V>)
    {
        return WriteCurveValue(source);
    }
    else if constexpr (HasFields<V>)
    {
        return FieldsOf<V>().Write(source, ids);
    }
    else if constexpr (Scalar<V>)
    {
        return WriteScalar(source);
    }
    else
    {
        static_assert(AlwaysFalse<V>, "not a field kind");
        return nullptr;
    }
}

// Finds what a copied handle should point to. A target the map leaves unchanged keeps its handle,
// one mapped to null gives an empty handle, and one mapped to another object gives a handle to
// that object.
template <typename X>
[[nodiscard]] Handle<X> RemapHandle(const Handle<X>& from, const ObjectRemap& remap)
{
    X* target = from.Get();
    if (target == nullptr)
        return from;
    Object* original = nullptr;
    if constexpr (std::is_base_of_v<Object, X>)
        original = target;
    else
        original = dynamic_cast<Object*>(target);
    // A target that is not an Object cannot be looked up in the map, so its handle is copied as it
    // is.
    if (original == nullptr)
        return from;
    Object* mapped = remap.Map(original);
    if (mapped == original)
        return from;
    if (mapped == nullptr)
        return Handle<X>();
    // The mapped object comes back as a plain Object, so its type is checked again. If it is not
    // an X, the handle is left empty instead of pointing at the wrong type.
    X* copy = dynamic_cast<X*>(mapped);
    return copy != nullptr ? Handle<X>(copy) : Handle<X>();
}

// Kinds that hold no handle to remap, so a list of them can be assigned in one go. Assets count as
// plain because copies share the loaded asset.
template <typename V>
inline constexpr bool IsPlainCopy = Scalar<V> || IsAssetRef<V> || CurveKind<V>;

// Copies a value so that its handles follow the remap, recursing through optionals, records,
// lists, maps and structs. Kinds without handles end in a plain assignment.
template <typename V>
void CopyValue(const V& from, V& to, const ObjectRemap& remap)
{
    if constexpr (IsHandle<V>)
    {
        to = RemapHandle(from, remap);
    }
    else if constexpr (IsOptional<V>)
    {
        if (!from)
        {
            to.reset();
            return;
        }
        // A value already present is copied into and not replaced, so parts of it that the copy
        // does not cover stay as they were.
        if (!to)
            to.emplace();
        CopyValue(*from, *to, remap);
    }
    else if constexpr (IsSharedRecord<V>)
    {
        // A copy of its own: the copy's record can change without touching the original's.
        if (!from)
        {
            to.reset();
            return;
        }
        auto copy = std::make_shared<typename V::element_type>();
        CopyValue(*from, *copy, remap);
        to = std::move(copy);
    }
    else if constexpr (IsList<V>)
    {
        if constexpr (IsPlainCopy<typename V::value_type>)
        {
            to = from;
        }
        else
        {
            // Elements that may contain handles are copied one by one into a new list, which
            // replaces the old one only when it is complete.
            V result;
            result.reserve(from.size());
            for (const auto& element : from)
            {
                result.emplace_back();
                CopyValue(element, result.back(), remap);
            }
            to = std::move(result);
        }
    }
    else if constexpr (IsOrderedMap<V>)
    {
        V result;
        result.reserve(from.size());
        for (const auto& [key, element] : from)
        {
            result.emplace_back(key, typename V::value_type::second_type{});
            CopyValue(element, result.back().second, remap);
        }
        to = std::move(result);
    }
    else if constexpr (IsKeyedMap<V>)
    {
        V result;
        // The index operator creates a default element for each key, which CopyValue then fills in
        // place. Keys are copied unchanged, as only elements can hold handles.
        for (const auto& [key, element] : from)
            CopyValue(element, result[key], remap);
        to = std::move(result);
    }
    else if constexpr (HasFields<V>)
    {
        // Members the struct does not declare come along by assignment; declared ones then get remapped.
        if constexpr (std::is_copy_assignable_v<V>)
            to = from;
        // Must come after the assignment, which would otherwise put the original's handles back
        // over the remapped ones. For a struct that cannot be copy-assigned this is the only step,
        // so its undeclared members keep what the destination had.
        FieldsOf<V>().Copy(from, to, remap);
    }
    else
    {
        to = from;
    }
}

} // namespace engine::detail
