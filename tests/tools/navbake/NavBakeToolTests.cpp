/*
 * Tests the navmesh baker at three levels. The mesh the build made from a fixture level is loaded
 * into a NavigationSystem and probed with paths and points. The navbake program is run through the
 * shell to check its exit codes, its printed text and the files it leaves. BakeNavMesh is also
 * called directly with faulty geometry and settings. The program, the fixture content and the
 * built mesh are found through NAVBAKE_ macros, so they must be set and the mesh built first.
 */
#include "tools/navbake/LevelGeometry.h"
#include "tools/navbake/NavBake.h"

#include "engine/content/NavMeshData.h"
#include "engine/content/Resources.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

namespace fs = std::filesystem;

struct ToolRun
{
    // Stays -1 when the program could not be started or did not exit by itself, a value no normal
    // exit status can have.
    int exitCode = -1;
    std::string output; // standard output and error together
};

// Runs the navbake binary with the arguments (each quoted), capturing what it prints.
ToolRun Navbake(const std::string& arguments)
{
    ToolRun run;
    // popen reads only standard output, so 2>&1 folds the error text in. The single quotes keep
    // spaces in a path together, but a path holding a single quote would end the quoting early.
    const std::string command = std::string("'") + NAVBAKE_BINARY + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 512> buffer;
    // fgets takes at most 511 characters at a time; longer lines come in pieces and are joined
    // again. Reading to the end before pclose keeps the program from blocking on a full pipe.
    while (std::fgets(buffer.data(), int(buffer.size()), pipe) != nullptr)
        run.output += buffer.data();
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Builds the arguments for baking the fixture level, so that runs made with it differ in the
// output path alone.
std::string Bake(const fs::path& out)
{
    return std::string("--content '") + NAVBAKE_FIXTURE_CONTENT + "' --scene Scenes/Levels/TestYard --out '" +
           out.string() + "'";
}

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture's mesh in play: the yard's ground, a wall with a gap on +x, a walkable barrier near the far side.
std::shared_ptr<engine::NavMeshData> LoadMesh(const fs::path& file, engine::NavigationSystem& nav)
{
    // Resources loads by asset name below a content root, so the mesh is copied into a temporary
    // root under the name the level expects. The folder is gone when the function returns, while
    // the mesh lives on through the shared pointer.
    tests::TempDir content;
    content.WriteFile("Scenes/Levels/TestYardNav.navmesh", ReadAll(file));
    engine::Resources resources(content.Path());
    auto mesh = resources.Load<engine::NavMeshData>("Scenes/Levels/TestYardNav");
    // ASSERT_NE can't be used in a function that returns a value, so the null case is reported
    // here, skipped below and returned to the caller.
    EXPECT_NE(mesh, nullptr);
    if (mesh)
    {
        EXPECT_TRUE(nav.SetMesh(mesh));
    }
    return mesh;
}

TEST(Navbake, TheBuildBakesTheLevelFixtureIntoAMeshTheGameCanWalk)
{
    ASSERT_TRUE(fs::exists(NAVBAKE_BUILT_MESH)) << "the build rule made no mesh";
    engine::NavigationSystem nav;
    const auto mesh = LoadMesh(NAVBAKE_BUILT_MESH, nav);
    ASSERT_NE(mesh, nullptr);
    EXPECT_GT(mesh->Tiles().size(), 1u) << "the settings' 64-cell tiles should split the yard";

    // Round the wall through its gap, and over the barrier only with the barrier's area.
    const engine::NavPath around = nav.FindPath({0.0f, 0.0f, -4.0f}, {0.0f, 0.0f, 4.0f});
    EXPECT_EQ(around.Status(), engine::NavPathStatus::Complete);
    // A straight path has two corners, its start and its end. A third means that the path bends
    // round the wall.
    EXPECT_GT(around.Corners().size(), 2u);
    EXPECT_EQ(nav.FindPath({0.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 9.0f}).Status(), engine::NavPathStatus::Complete);
    // The mask has all bits set but bit 3, the barrier's area. Without it the far side can't be
    // reached, so the path stops short and is Partial.
    EXPECT_EQ(nav.FindPath({0.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 9.0f}, ~(1u << 3)).Status(),
              engine::NavPathStatus::Partial);
    // The checkpoint trigger, the loose crate and the switched-off object are no ground; the barrel is.
    EXPECT_TRUE(nav.NearestPoint({-6.0f, 0.0f, -6.0f}, 0.2f).has_value()) << "the dynamic crate was baked";
    EXPECT_TRUE(nav.NearestPoint({0.0f, 0.0f, -4.0f}, 0.2f).has_value()) << "an inactive object was baked";
    EXPECT_FALSE(nav.NearestPoint({4.0f, 0.0f, -6.0f}, 0.2f).has_value()) << "the barrel from its template is missing";
}

TEST(Navbake, BakesTheSameBytesEveryTimeAndSaysWhatItDidQuietlyAboutTheGamesComponents)
{
    tests::TempDir out;
    const ToolRun first = Navbake(Bake(out.Path() / "a.navmesh"));
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // The second bake writes into a folder that doesn't exist yet, so the program has to make it.
    const ToolRun second = Navbake(Bake(out.Path() / "nested/b.navmesh"));
    ASSERT_EQ(second.exitCode, 0) << second.output;
    const std::string a = ReadAll(out.Path() / "a.navmesh");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, ReadAll(out.Path() / "nested/b.navmesh")) << "two bakes of one level differ";
    // Also ties the build's mesh to the current program and fixture: a stale mesh fails here.
    EXPECT_EQ(a, ReadAll(NAVBAKE_BUILT_MESH));

    EXPECT_NE(first.output.find("Scenes/Levels/TestYard: 4 colliders"), std::string::npos) << first.output;
    // Here npos is the wanted result: these texts must not appear in the output.
    EXPECT_EQ(first.output.find("unknown component"), std::string::npos) << first.output;
    EXPECT_EQ(first.output.find("NavMeshData"), std::string::npos) << first.output;
    EXPECT_EQ(out.Names(), (std::vector<std::string>{"a.navmesh", "nested", "nested/b.navmesh"}))
        << "a temporary file was left behind";
}

TEST(Navbake, BadArgumentsOrAMissingLevelStopItWithAReason)
{
    tests::TempDir out;
    const ToolRun none = Navbake("");
    // Exit code 2 stands for arguments that can't be used, and 1, further down, for a bake that
    // was started properly but failed.
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_NE(none.output.find("Usage: navbake"), std::string::npos);
    const ToolRun unknown = Navbake("--levels x");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.output.find("--levels"), std::string::npos);

    const ToolRun missing = Navbake(std::string("--content '") + NAVBAKE_FIXTURE_CONTENT +
                                "' --scene Scenes/Levels/Nowhere --out '" + (out.Path() / "x.navmesh").string() + "'");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("Scenes/Levels/Nowhere"), std::string::npos) << missing.output;
    EXPECT_TRUE(out.Names().empty()) << "a failed bake wrote something";
}

TEST(NavbakeGeometry, RefusesBadSettingsAndGeometryNamingWhatIsWrong)
{
    navbake::BakeGeometry geometry;
    // One valid triangle: three vertices, three indices and one area for the triangle. Each step
    // below plants one fault and undoes the one before it, so the message can only be about the
    // new fault.
    geometry.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    geometry.indices = {0, 1, 2};
    geometry.areas = {0};
    engine::NavBakeSettings settings;
    settings.cellSize = 0.0f;
    EXPECT_NE(navbake::BakeNavMesh(geometry, settings).error.find("cellSize"), std::string::npos);

    settings = {};
    // Only vertices 0 to 2 exist, so index 7 points past the end of the list.
    geometry.indices = {0, 1, 7};
    EXPECT_NE(navbake::BakeNavMesh(geometry, settings).error.find("names vertex 7"), std::string::npos);
    geometry.indices = {0, 1, 2};
    // An area mask of 32 bits, like the one used with FindPath above, has no bit for area 40.
    geometry.areas = {40};
    EXPECT_NE(navbake::BakeNavMesh(geometry, settings).error.find("area 40"), std::string::npos);
    geometry.areas = {0};
    geometry.vertices[1].x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(navbake::BakeNavMesh(geometry, settings).error.find("not a finite point"), std::string::npos);

    // Nothing at all to walk on is a mesh of no tiles, not a failure.
    const navbake::BakeResult empty = navbake::BakeNavMesh({}, settings);
    ASSERT_NE(empty.mesh, nullptr) << empty.error;
    EXPECT_TRUE(empty.mesh->Tiles().empty());
}

} // namespace
