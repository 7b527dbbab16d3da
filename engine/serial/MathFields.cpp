// Field reading and writing of the curve kinds: AnimationCurve and Gradient as authored in data assets.
//
//     "fadeCurve": {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 2},
//                            {"time": 1, "value": 1}],
//                   "preWrapMode": "Clamp", "postWrapMode": "Loop"}
//     "tracer": {"colorKeys": [{"color": "#FF3040", "time": 0}, {"color": [0, 0, 1, 1], "time": 1}],
//                "alphaKeys": [{"alpha": 1, "time": 0}, {"alpha": 0, "time": 1}]}
//
// A key without its time (or value, colour, alpha), or with one that cannot be used, is left out with a warning
// naming it; the others stay. Keys out of time order are put in order, with a warning.

#include "engine/serial/FieldTable.h"

#include <optional>
#include <vector>

namespace engine
{

// An explicit specialization has to be declared before anything that would instantiate the primary
// template for CurveWrapMode, so it stands ahead of the readers and writers below.
template <>
struct EnumNames<CurveWrapMode>
{
    static constexpr EnumName<CurveWrapMode> entries[] = {{CurveWrapMode::Clamp, "Clamp"},
                                                          {CurveWrapMode::Loop, "Loop"}};
};

namespace
{

// One curve key as authored, before it is known to be complete. Time and value are optional so
// that a missing one differs from an authored 0; a tangent left out simply counts as 0.
struct KeyRecord
{
    std::optional<float> time;
    std::optional<float> value;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    static void DeclareFields(FieldTable<KeyRecord>& fields)
    {
        fields.Add("time", &KeyRecord::time);
        fields.Add("value", &KeyRecord::value);
        fields.Add("inTangent", &KeyRecord::inTangent);
        fields.Add("outTangent", &KeyRecord::outTangent);
    }
};

// Holds both modes while the members are walked, so the target curve stays untouched until the
// whole value has been read.
struct WrapRecord
{
    CurveWrapMode preWrapMode = CurveWrapMode::Clamp;
    CurveWrapMode postWrapMode = CurveWrapMode::Clamp;
};

// One colour key as authored. Unlike a curve key's time, the time here is declared with the range
// 0 to 1.
struct ColorKeyRecord
{
    std::optional<Color> color;
    std::optional<float> time;

    static void DeclareFields(FieldTable<ColorKeyRecord>& fields)
    {
        fields.Add("color", &ColorKeyRecord::color);
        fields.Add("time", &ColorKeyRecord::time).Range(0.0f, 1.0f);
    }
};

struct AlphaKeyRecord
{
    std::optional<float> alpha;
    std::optional<float> time;

    static void DeclareFields(FieldTable<AlphaKeyRecord>& fields)
    {
        fields.Add("alpha", &AlphaKeyRecord::alpha).Range(0.0f, 1.0f);
        fields.Add("time", &AlphaKeyRecord::time).Range(0.0f, 1.0f);
    }
};

// Reads each element of the list at key into a record; a record that lacks one of the members named in needed is
// left out, with a warning unless reading it has reported a problem already. Gives the records kept with their
// element keys, in list order.
template <typename Record>
[[nodiscard]] std::vector<std::pair<Record, std::string>>
ReadKeys(const Json& list, FieldReadContext& context, const std::string& key,
         std::initializer_list<std::pair<const char*, bool (*)(const Record&)>> needed)
{
    std::vector<std::pair<Record, std::string>> kept;
    if (!list.is_array())
    {
        context.ReportBadValue(key, list, detail::ExpectedButFound("a list", list));
        return kept;
    }
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        std::string elementKey = detail::IndexKey(key, i);
        // Taken before the element is read, so that a later comparison tells whether reading this
        // one element reported a problem.
        const std::size_t problemsBefore = context.ProblemCount();
        Record record;
        FieldsOf<Record>().ReadMembers(record, list[i], context, elementKey);
        bool usable = true;
        // Members are checked in the order of the list and the check stops at the first one
        // lacking, so a key without time and value gets one warning, about its time.
        for (const auto& [member, has] : needed)
        {
            if (has(record))
                continue;
            usable = false;
            // An unchanged count means the member is plainly absent and nothing has been said yet,
            // so it is named here. Otherwise the cause is already reported and only the
            // consequence is added.
            if (context.ProblemCount() == problemsBefore)
                context.ReportDropped(detail::ChildKey(elementKey, member), "is missing; the key is left out");
            else
                context.Warn(elementKey, "the key is left out");
            break;
        }
        // The element key carries the index in the authored list. When element 1 of three is left
        // out, the records kept still go by 0 and 2, and later warnings point at the right place.
        if (usable)
            kept.emplace_back(std::move(record), std::move(elementKey));
    }
    return kept;
}

// Warns once at the first element whose time runs backwards.
template <typename Key>
void WarnOutOfOrder(const std::vector<std::pair<Key, std::string>>& keys, FieldReadContext& context,
                    float (*timeOf)(const Key&))
{
    // Each time is compared with its neighbour's, so times 0, 2, 1, 0.5 warn once, at the 1. Equal
    // times are in order. The callers' timeOf dereferences the optional time, which holds because
    // ReadKeys kept no record without one.
    for (std::size_t i = 1; i < keys.size(); ++i)
    {
        if (timeOf(keys[i].first) < timeOf(keys[i - 1].first))
        {
            context.Warn(keys[i].second,
                         Concat("its time ", detail::DescribeValue(detail::FloatToJson(timeOf(keys[i].first))),
                                " comes before the one above it; the keys are put in time order"));
            return;
        }
    }
}

// Hands each member of an object to handle, which returns false for a name it does not know; that
// name is reported and the walk goes on. The result is false only when value is not an object, so
// unknown members do not make the read fail.
template <typename Handler>
[[nodiscard]] bool ForEachMember(const Json& value, FieldReadContext& context, const std::string& key,
                                 const Handler& handle)
{
    if (!value.is_object())
    {
        context.ReportBadValue(key, value, detail::ExpectedButFound("an object", value));
        return false;
    }
    for (const auto& [member, memberValue] : value.items())
    {
        if (!handle(member, memberValue, detail::ChildKey(key, member)))
            context.ReportUnknownKey(detail::ChildKey(key, member));
    }
    return true;
}

} // namespace

namespace detail
{

// Replaces the curve and returns true, or returns false and leaves target as it was when value is
// not an object or none of its listed keys can be used. Members that are not authored keep what
// target holds: {"postWrapMode": "Loop"} alone changes just that mode.
bool ReadCurveValue(AnimationCurve& target, const Json& value, FieldReadContext& context, const std::string& key)
{
    std::vector<std::pair<KeyRecord, std::string>> records;
    // An absent "keys" and an empty list both leave records empty. This flag tells them apart: the
    // first keeps the target's keys, the second gives a curve built from no keys.
    bool keysGiven = false;
    WrapRecord wrap{target.PreWrapMode(), target.PostWrapMode()};
    const FieldRules<CurveWrapMode> noRules;
    const bool isObject = ForEachMember(
        value, context, key, [&](const std::string& member, const Json& memberValue, const std::string& memberKey) {
            if (member == "keys")
            {
                keysGiven = true;
                records = ReadKeys<KeyRecord>(memberValue, context, memberKey,
                                              {{"time", [](const KeyRecord& r) { return r.time.has_value(); }},
                                               {"value", [](const KeyRecord& r) { return r.value.has_value(); }}});
                return true;
            }
            if (member != "preWrapMode" && member != "postWrapMode")
                return false;
            // A bad mode is reported by the reader and the mode held so far stays.
            CurveWrapMode& mode = member == "preWrapMode" ? wrap.preWrapMode : wrap.postWrapMode;
            (void)ReadValue(mode, memberValue, context, memberKey, noRules, false);
            // True even after a bad mode, because the name is known; false would report the member
            // as an unknown key as well.
            return true;
        });
    if (!isObject)
        return false;

    std::vector<Keyframe> keys;
    if (keysGiven)
    {
        // A list such as [{"time": 0}] has an element but yields no record and ends here, while an
        // authored [] passes on.
        if (records.empty() && !value.at("keys").empty())
        {
            // Every key was unusable: the curve authored is not there, so the one the class starts with stays.
            context.Warn(ChildKey(key, "keys"), "no usable key; the curve keeps its default");
            return false;
        }
        WarnOutOfOrder<KeyRecord>(records, context, [](const KeyRecord& r) { return *r.time; });
        // Sorted as the curve will sort them, to name a key that a later one at its time replaces.
        std::vector<std::size_t> order(records.size());
        // Indices are sorted instead of the records, which stay in authored order for building the
        // keys below.
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Stability matters: among equal times the key authored first stays first, so the loop
        // below can name the earlier of two neighbours as the one replaced.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return *records[a].first.time < *records[b].first.time; });
        // Times 1, 0, 1 give the order 1, 0, 2. The last two are equal, so element 0 is reported
        // and element 2 stays. Of three keys at one time, the first two are reported.
        for (std::size_t i = 1; i < order.size(); ++i)
        {
            const KeyRecord& earlier = records[order[i - 1]].first;
            if (*earlier.time == *records[order[i]].first.time)
                context.ReportDropped(records[order[i - 1]].second,
                                      Concat("a later key has the same time ",
                                             DescribeValue(FloatToJson(*earlier.time)), "; the later one stays"));
        }
        // Keys with equal times are all passed on; the reports above remove nothing from records.
        keys.reserve(records.size());
        for (const auto& [record, recordKey] : records)
            keys.push_back({*record.time, *record.value, record.inTangent, record.outTangent});
    }
    else
    {
        // Without "keys" the present ones go back in, so only the wrap modes can change.
        keys = target.Keys();
    }
    target = AnimationCurve(std::move(keys), wrap.preWrapMode, wrap.postWrapMode);
    return true;
}

// Returns false, with target untouched, only when value is not an object. The colour and alpha
// lists are independent: authoring one leaves the other as target holds it.
bool ReadCurveValue(Gradient& target, const Json& value, FieldReadContext& context, const std::string& key)
{
    // An empty optional means the list was not authored, which an empty vector could not tell from
    // a list that gave no records.
    std::optional<std::vector<std::pair<ColorKeyRecord, std::string>>> colorRecords;
    std::optional<std::vector<std::pair<AlphaKeyRecord, std::string>>> alphaRecords;
    const bool isObject = ForEachMember(
        value, context, key, [&](const std::string& member, const Json& memberValue, const std::string& memberKey) {
            if (member == "colorKeys")
            {
                colorRecords =
                    ReadKeys<ColorKeyRecord>(memberValue, context, memberKey,
                                             {{"color", [](const ColorKeyRecord& r) { return r.color.has_value(); }},
                                              {"time", [](const ColorKeyRecord& r) { return r.time.has_value(); }}});
                WarnOutOfOrder<ColorKeyRecord>(*colorRecords, context, [](const ColorKeyRecord& r) { return *r.time; });
                return true;
            }
            if (member == "alphaKeys")
            {
                alphaRecords =
                    ReadKeys<AlphaKeyRecord>(memberValue, context, memberKey,
                                             {{"alpha", [](const AlphaKeyRecord& r) { return r.alpha.has_value(); }},
                                              {"time", [](const AlphaKeyRecord& r) { return r.time.has_value(); }}});
                WarnOutOfOrder<AlphaKeyRecord>(*alphaRecords, context, [](const AlphaKeyRecord& r) { return *r.time; });
                return true;
            }
            return false;
        });
    if (!isObject)
        return false;

    // An authored list replaces the present keys as a whole and is never merged: one authored
    // colour key takes the place of three held before.
    std::vector<GradientColorKey> colorKeys = target.ColorKeys();
    if (colorRecords)
    {
        colorKeys.clear();
        for (const auto& [record, recordKey] : *colorRecords)
            colorKeys.push_back({*record.color, *record.time});
    }
    std::vector<GradientAlphaKey> alphaKeys = target.AlphaKeys();
    if (alphaRecords)
    {
        alphaKeys.clear();
        for (const auto& [record, recordKey] : *alphaRecords)
            alphaKeys.push_back({*record.alpha, *record.time});
    }
    target = Gradient(std::move(colorKeys), std::move(alphaKeys));
    return true;
}

// Writes the member names ReadCurveValue reads, including tangents and modes at their defaults, so
// the result of reading it back does not hang on what the target curve held.
Json WriteCurveValue(const AnimationCurve& source)
{
    // Starts as an array because a default Json is null: a curve without keys is then written as
    // [].
    Json keys = Json::array();
    for (const Keyframe& key : source.Keys())
    {
        keys.push_back(Json::object({{"time", FloatToJson(key.time)},
                                     {"value", FloatToJson(key.value)},
                                     {"inTangent", FloatToJson(key.inTangent)},
                                     {"outTangent", FloatToJson(key.outTangent)}}));
    }
    return Json::object({{"keys", std::move(keys)},
                         {"preWrapMode", WriteValue(source.PreWrapMode(), nullptr)},
                         {"postWrapMode", WriteValue(source.PostWrapMode(), nullptr)}});
}

// Both lists are written even when empty, since the reader takes an absent list as leave the
// present keys alone.
Json WriteCurveValue(const Gradient& source)
{
    Json colorKeys = Json::array();
    for (const GradientColorKey& key : source.ColorKeys())
        colorKeys.push_back(Json::object({{"color", WriteValue(key.color, nullptr)}, {"time", FloatToJson(key.time)}}));
    Json alphaKeys = Json::array();
    for (const GradientAlphaKey& key : source.AlphaKeys())
        alphaKeys.push_back(Json::object({{"alpha", FloatToJson(key.alpha)}, {"time", FloatToJson(key.time)}}));
    return Json::object({{"colorKeys", std::move(colorKeys)}, {"alphaKeys", std::move(alphaKeys)}});
}

} // namespace detail

} // namespace engine
