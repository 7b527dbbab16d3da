#pragma once

#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Gradient.h"
#include "engine/object/Handle.h"
#include "engine/serial/Asset.h"
#include "engine/serial/EnumNames.h"
#include "engine/serial/Json.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <concepts>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine
{

class FieldReadContext;
class IObjectReferences;
class ObjectRemap;
template <typename T>
class FieldTable;
template <typename T>
[[nodiscard]] const FieldTable<T>& FieldsOf();

namespace detail
{

// The shapes a field value can take. Each is matched structurally, so game code needs no registration beyond
// DeclareFields on its structs and EnumNames on its enums.

template <typename V>
concept Struct = std::is_class_v<V> && requires(FieldTable<V>& table)
{
    V::DeclareFields(table);
};

// The class a DeclareFields belongs to, from its signature.
template <typename F>
struct FieldsDeclarerImpl
{
};
template <typename B>
struct FieldsDeclarerImpl<void (*)(FieldTable<B>&)>
{
    using Type = B;
};
template <typename V>
using FieldsDeclarer = typename FieldsDeclarerImpl<decltype(&V::DeclareFields)>::Type;

template <typename V>
concept DeclaresFieldsOfAClass = requires
{
    typename FieldsDeclarer<V>;
};
// A class that declares no fields of its own but inherits a base's DeclareFields: without this its table would
// be empty and every key its base declares would be refused as unknown.
template <typename V>
concept InheritsFields =
    std::is_class_v<V> && !Struct<V> && DeclaresFieldsOfAClass<V> && std::is_base_of_v<FieldsDeclarer<V>, V>;

// Read and written as a JSON object through FieldsOf<V>().
template <typename V>
concept HasFields = Struct<V> || InheritsFields<V>;

template <typename V>
inline constexpr bool IsOptional = false;
template <typename V>
inline constexpr bool IsOptional<std::optional<V>> = true;

template <typename V>
inline constexpr bool IsHandle = false;
template <typename V>
inline constexpr bool IsHandle<Handle<V>> = true;

template <typename V>
inline constexpr bool IsAssetRef = false;
template <typename A>
inline constexpr bool IsAssetRef<std::shared_ptr<A>> = std::is_base_of_v<Asset, A>;

// A record owned through a shared pointer, so that a part of a record can be handed on whole and kept by someone
// else (a server reply's parts become data objects' records). Assets are references by path instead.
template <typename V>
inline constexpr bool IsSharedRecord = false;
template <typename R>
inline constexpr bool IsSharedRecord<std::shared_ptr<R>> =
    HasFields<R> && !std::is_base_of_v<Asset, R> && !std::is_const_v<R> && std::default_initializable<R>;

template <typename K>
concept MapKey = std::same_as<K, std::string> ||(std::integral<K> && !std::same_as<K, bool>);

// std::vector<std::pair<K, V>> is the insertion-ordered map: a JSON object whose member order is kept both ways.
template <typename V>
inline constexpr bool IsOrderedMap = false;
template <MapKey K, typename V, typename A>
inline constexpr bool IsOrderedMap<std::vector<std::pair<K, V>, A>> = true;

template <typename V>
inline constexpr bool IsList = false;
template <typename E, typename A>
inline constexpr bool IsList<std::vector<E, A>> = !IsOrderedMap<std::vector<E, A>>;

template <typename V>
inline constexpr bool IsKeyedMap = false;
template <MapKey K, typename V, typename C, typename A>
inline constexpr bool IsKeyedMap<std::map<K, V, C, A>> = true;
template <MapKey K, typename V, typename H, typename E, typename A>
inline constexpr bool IsKeyedMap<std::unordered_map<K, V, H, E, A>> = true;

template <typename V>
inline constexpr bool IsGlmVector = false;
template <glm::length_t N, glm::qualifier Q>
inline constexpr bool IsGlmVector<glm::vec<N, float, Q>> = true;

template <typename V>
concept Integer = std::integral<V> && !std::same_as<V, bool>;

// Kinds read and written as one JSON value with no inner structure worth walking.
template <typename V>
concept Scalar = std::same_as<V, bool> || Integer<V> || std::floating_point<V> || std::same_as<V, std::string> ||
    NamedEnum<V> || IsGlmVector<V> || std::same_as<V, glm::quat> || std::same_as<V, Color> || std::same_as<V, Color32>;

// Curves and gradients: read and written as objects of keys, by their own readers (MathFields.cpp), which check the
// keys as a whole (their order, their times) as well as each value.
template <typename V>
concept CurveKind = std::same_as<V, AnimationCurve> || std::same_as<V, Gradient>;

// What the validation of a field applies to: the field itself, or what its lists, maps and optionals hold.
template <typename V>
struct LeafOfImpl
{
    using Type = V;
};
template <typename V>
struct LeafOfImpl<std::optional<V>>
{
    using Type = typename LeafOfImpl<V>::Type;
};
template <typename E, typename A>
struct LeafOfImpl<std::vector<E, A>>
{
    using Type = typename LeafOfImpl<E>::Type;
};
template <MapKey K, typename V, typename A>
struct LeafOfImpl<std::vector<std::pair<K, V>, A>>
{
    using Type = typename LeafOfImpl<V>::Type;
};
template <MapKey K, typename V, typename C, typename A>
struct LeafOfImpl<std::map<K, V, C, A>>
{
    using Type = typename LeafOfImpl<V>::Type;
};
template <MapKey K, typename V, typename H, typename E, typename A>
struct LeafOfImpl<std::unordered_map<K, V, H, E, A>>
{
    using Type = typename LeafOfImpl<V>::Type;
};
template <typename V>
using LeafOf = typename LeafOfImpl<V>::Type;

template <typename V>
concept OrderedLeaf = Integer<V> || std::floating_point<V>;
template <typename V>
concept ChoiceLeaf = OrderedLeaf<V> || std::same_as<V, std::string> || NamedEnum<V>;

// What NotEmpty checks: the string or container the field holds (through an optional).
template <typename V>
struct EmptiableImpl : std::bool_constant<std::same_as<V, std::string> || IsList<V> || IsOrderedMap<V> || IsKeyedMap<V>>
{
};
template <typename V>
struct EmptiableImpl<std::optional<V>> : EmptiableImpl<V>
{
};
template <typename V>
concept Emptiable = EmptiableImpl<V>::value;

// The validation declared on a field, applied to each leaf value read.
template <typename Leaf, bool HasValues = ChoiceLeaf<Leaf>>
struct FieldRules
{
    using LeafType = Leaf;
    bool notEmpty = false;
    bool required = false;
};

template <typename Leaf>
struct FieldRules<Leaf, true>
{
    using LeafType = Leaf;
    bool notEmpty = false;
    bool required = false;
    std::optional<Leaf> minimum;
    std::optional<Leaf> maximum;
    std::vector<Leaf> allowed;
};

// Reads value into target; false (reported, target unchanged) when it cannot be used. checkEmpty applies the
// NotEmpty rule at this level only: lists of strings check the list, not each string.
template <typename V, typename Rules>
bool ReadValue(V& target, const Json& value, FieldReadContext& context, const std::string& key, const Rules& rules,
               bool checkEmpty);
template <typename V>
[[nodiscard]] Json WriteValue(const V& source, const IObjectReferences* ids);
template <typename V>
void CopyValue(const V& from, V& to, const ObjectRemap& remap);

// Readers of the curve kinds, in MathFields.cpp; each reports what it cannot use under key and keeps target as it
// was when nothing usable is left.
bool ReadCurveValue(AnimationCurve& target, const Json& value, FieldReadContext& context, const std::string& key);
bool ReadCurveValue(Gradient& target, const Json& value, FieldReadContext& context, const std::string& key);
[[nodiscard]] Json WriteCurveValue(const AnimationCurve& source);
[[nodiscard]] Json WriteCurveValue(const Gradient& source);

// Non-template helpers, in FieldTable.cpp.
[[nodiscard]] std::string_view JsonKindName(const Json& value);
[[nodiscard]] std::string ExpectedButFound(std::string_view expected, const Json& value);
[[nodiscard]] Json FloatToJson(float value);
[[nodiscard]] std::string ChildKey(std::string_view parent, std::string_view member);
[[nodiscard]] std::string IndexKey(std::string_view parent, std::size_t index);
[[nodiscard]] std::string JoinedList(const std::vector<std::string>& names);
// The value as compact JSON, cut short when long, for messages about authored content.
[[nodiscard]] std::string DescribeValue(const Json& value);

} // namespace detail
} // namespace engine
