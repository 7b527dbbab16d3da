/*
 * Checks two ways of naming a type. The first is worked out at run time from a std::type_info: a
 * table of sample classes, each in another kind of scope, goes through one parameterized test that
 * expects the bare class name. The second is declared in the class body by a macro, and is checked
 * partly by static_assert, so a mistake there stops the build, and partly by a test that compares
 * the strings and ids. The samples have empty bodies because the place where they are declared is
 * what matters.
 */
#include "engine/base/TypeNames.h"

#include "engine/base/TypeInfo.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <typeinfo>

// Sample types at every kind of scope a logged class can sit in. Named namespaces of their own, so no other test
// file can hold a different class of the same name.
struct TypeNamesGlobalSample
{
};

namespace tests::typenames
{

class Hero
{
};

class DatabasePlayerData
{
};

class GameController
{
public:
    class MissionEndEventData
    {
    };
};

template <typename TData>
class GetDataServerAction
{
};

template <typename TFirst, typename TSecond>
class Pair
{
};

// The template argument sits before the last scope in the full name of Handle. With
// Box<Hero>::Handle the whole "Box<...>::" part has to go, angle brackets included, and "Handle"
// is left.
template <typename T>
class Box
{
public:
    class Handle
    {
    };
};

namespace
{
class HiddenHero
{
};
} // namespace

// A class declared inside a function is qualified by the whole function, parameters and qualifiers included.
class Spawner
{
public:
    // The parameters are unused and unnamed. They are there to put a parameter list, with a
    // namespaced type in it, into the full name of the local class.
    [[nodiscard]] static const std::type_info& LocalOfStatic(int, const Hero&)
    {
        class SpawnedEvent
        {
        };
        // Returning a reference is fine although the class is local, because a type_info object
        // lives until the program ends.
        return typeid(SpawnedEvent);
    }

    [[nodiscard]] const std::type_info& LocalOfConstMember() const
    {
        class SpawnedEvent
        {
        };
        return typeid(SpawnedEvent);
    }

    [[nodiscard]] static const std::type_info& LocalOfLambda()
    {
        const auto make = [] {
            class SpawnedEvent
            {
            };
            return SpawnedEvent();
        };
        // The lambda's return type is the way to reach a class that can't be named out here.
        // SpawnedEvent has no virtual functions, so typeid takes the static type and make is not
        // called.
        return typeid(make());
    }
};

} // namespace tests::typenames

namespace
{

namespace samples = tests::typenames;

struct ShortNameCase
{
    const char* name;
    // A pointer, because std::type_info can't be copied while the cases are copied into the test's
    // parameter list.
    const std::type_info* type;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ShortNameCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ShortNameCase& c, std::ostream* out)
{
    *out << c.name;
}

class ShortTypeNameTest : public ::testing::TestWithParam<ShortNameCase>
{
};

TEST_P(ShortTypeNameTest, LogsTheClassNameWithoutItsScopes)
{
    const ShortNameCase& c = GetParam();
    EXPECT_EQ(engine::ShortTypeName(*c.type), c.expected) << "full name: " << engine::ReadableTypeName(*c.type);
}

// The lambda at the end makes the case name part of the test name, so each name must be unique and
// hold just letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Scopes, ShortTypeNameTest,
    ::testing::Values(
        ShortNameCase{"ClassInANamespace", &typeid(samples::Hero), "Hero"},
        ShortNameCase{"ClassNestedInAClass", &typeid(samples::GameController::MissionEndEventData),
                      "MissionEndEventData"},
        ShortNameCase{"ClassInAnAnonymousNamespace", &typeid(samples::HiddenHero), "HiddenHero"},
        ShortNameCase{"TemplateWithNamespacedArgument",
                      &typeid(samples::GetDataServerAction<samples::DatabasePlayerData>),
                      "GetDataServerAction<DatabasePlayerData>"},
        ShortNameCase{"TemplateWithNestedAndHiddenArguments",
                      &typeid(samples::Pair<samples::GameController::MissionEndEventData, samples::HiddenHero>),
                      "Pair<MissionEndEventData, HiddenHero>"},
        ShortNameCase{"NestedClassOfAClassTemplate", &typeid(samples::Box<samples::Hero>::Handle), "Handle"},
        ShortNameCase{"NestedClassOfANestedTemplateInstance",
                      &typeid(samples::Box<samples::Box<samples::Hero>::Handle>::Handle), "Handle"},
        ShortNameCase{"ClassInTheGlobalNamespace", &typeid(TypeNamesGlobalSample), "TypeNamesGlobalSample"},
        ShortNameCase{"ClassLocalToAFunctionWithParameters", &samples::Spawner::LocalOfStatic(0, samples::Hero()),
                      "SpawnedEvent"},
        ShortNameCase{"ClassLocalToAConstMemberFunction", &samples::Spawner().LocalOfConstMember(), "SpawnedEvent"},
        ShortNameCase{"ClassLocalToALambda", &samples::Spawner::LocalOfLambda(), "SpawnedEvent"}),
    [](const ::testing::TestParamInfo<ShortNameCase>& caseInfo) { return std::string(caseInfo.param.name); });

// Declared names: what stored keys and logs use, whatever the compiler calls the class.
namespace declared
{

struct WalletRecord
{
    ENGINE_NAMED(WalletRecord)
};

// Derives its base's name without declaring its own: it must not pass for its base.
struct PremiumWalletRecord : WalletRecord
{
};

struct Undeclared
{
};

// Uses the plain macro in a template: an instance such as Download<WalletRecord> must still count
// as declaring its own name.
template <typename TRecord>
struct Download
{
    ENGINE_NAMED(Download)
};

struct Action
{
    virtual ~Action() = default;
    [[nodiscard]] virtual std::string_view TypeName() const = 0;
    [[nodiscard]] virtual engine::TypeId GetTypeId() const = 0;
};

// The macro has to supply both overrides of Action. With either one missing the class would stay
// abstract and the test could not create an object of it.
template <typename TRecord>
struct NamedDownload final : Action
{
    ENGINE_TEMPLATE_TYPE(NamedDownload, TRecord)
};

} // namespace declared

// Evaluated while compiling, so these rules hold even when the tests are not run.
static_assert(engine::DeclaresTypeName<declared::WalletRecord>);
static_assert(!engine::DeclaresTypeName<declared::PremiumWalletRecord>, "an inherited name is not the class's own");
static_assert(!engine::DeclaresTypeName<declared::Undeclared>);
static_assert(engine::DeclaresTypeName<declared::Download<declared::WalletRecord>>);

TEST(DeclaredTypeName, IsTheNameInTheClassBodyWithATemplatesArgumentNamedTheSameWay)
{
    EXPECT_EQ(engine::DeclaredTypeName<declared::WalletRecord>(), "WalletRecord");
    EXPECT_EQ(engine::DeclaredTypeName<declared::NamedDownload<declared::WalletRecord>>(),
              "NamedDownload<WalletRecord>");
    // An argument that is itself a template instance is named by the same rule, from the inside
    // out.
    EXPECT_EQ(engine::DeclaredTypeName<declared::NamedDownload<declared::NamedDownload<declared::WalletRecord>>>(),
              "NamedDownload<NamedDownload<WalletRecord>>");
    const declared::NamedDownload<declared::WalletRecord> download;
    // Going through the base makes both calls virtual, so the name and id found from an object
    // must match those found from its type.
    const declared::Action& action = download;
    EXPECT_EQ(action.TypeName(), "NamedDownload<WalletRecord>");
    EXPECT_EQ(action.GetTypeId(), engine::TypeIdOf<declared::NamedDownload<declared::WalletRecord>>());
}

} // namespace
