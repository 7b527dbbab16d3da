/*
 * Runs the walking agents and answers point and path queries on one baked mesh at a time, using
 * Detour. SetMesh builds mesh, query and crowd from the baked tiles and swaps them in together;
 * ClearMesh drops them. Agents stay listed with or without a mesh: m_CrowdIndex ties one to its
 * crowd slot, and -1 means it is on no mesh. The Navigation step advances the crowd and writes the
 * results to the objects. The mesh serial changes with every swap, so a path found earlier can be
 * recognised as stale.
 */
#include "engine/nav/NavigationSystem.h"

#include "engine/base/Log.h"
#include "engine/content/NavMeshData.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/detail/DetourTileCheck.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine
{

namespace
{

// Detour works in float triples; ours are the same axes.
[[nodiscard]] std::array<float, 3> Raw(const Vector3& v)
{
    return {v.x, v.y, v.z};
}

[[nodiscard]] Vector3 FromRaw(const float* v)
{
    return Vector3(v[0], v[1], v[2]);
}

[[nodiscard]] bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The search boxes reach this far from a path's ends or an agent's place.
constexpr float EndExtents[3] = {NavigationSystem::EndSearchAcross, NavigationSystem::EndSearchUpDown,
                                 NavigationSystem::EndSearchAcross};
// A point farther than this from the mesh is nowhere near it; the library's sums would overflow not far beyond.
constexpr float MaxReach = 1e9f;
// These two size stack buffers: 512 references of 4 bytes take 2 KB, 256 corners of three floats 3
// KB.
constexpr int MaxPathPolygons = 512;
constexpr int MaxPathCorners = 256;
// The node pool of the path search. A search that uses it up returns the best path it has so far,
// which FindPath reports as Partial.
constexpr int SearchNodes = 4096;
// An agent this close to its destination has arrived: the crowd slows down towards the end and would take ever
// longer to cover the last centimetres.
constexpr float ArrivalTolerance = 0.05f;

// Areas run from 0 to 15, so the low 16 bits of the mask cover them all. A mask of 5 (binary 101)
// passes areas 0 and 2.
[[nodiscard]] dtQueryFilter FilterFor(std::uint32_t areaMask)
{
    dtQueryFilter filter;
    // Polygons carry one flag bit per area (the bake sets them), so the mask picks areas directly.
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xFFFFu));
    filter.setExcludeFlags(0);
    return filter;
}

// Detour allocates its objects with its own allocator, so each has to go back through the matching
// free function; a plain delete would be wrong.
struct NavMeshDeleter
{
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
struct QueryDeleter
{
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};
struct CrowdDeleter
{
    void operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }
};
// Owns a tile's bytes until addTile succeeds and the mesh takes them over.
struct TileDeleter
{
    void operator()(std::uint8_t* data) const { dtFree(data); }
};

[[nodiscard]] std::string MeshLabel(const NavMeshData& mesh)
{
    return mesh.Path().empty() ? std::string("(made in code)") : Concat("'", mesh.Path(), ".navmesh'");
}

// Keeps, among the polygons a box touches, the one whose nearest point is nearest to the centre.
class NearestPolygon final : public dtPolyQuery
{
public:
    NearestPolygon(const dtNavMeshQuery& query, const float* centre)
        : m_Query(query)
        , m_Centre(centre)
    {
    }

    // Detour hands the polygons over in batches, so the best match lives in members and carries
    // over from one call to the next. Unlike findNearestPoly, which favours a polygon directly
    // below or above the point, this compares plain straight-line distances.
    void process(const dtMeshTile* tile, dtPoly** polys, dtPolyRef* refs, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            float closest[3];
            if (dtStatusFailed(m_Query.closestPointOnPoly(refs[i], m_Centre, closest, nullptr)))
                continue;
            const float distanceSquared = dtVdistSqr(m_Centre, closest);
            // Strictly less, so the first of several equally near polygons is kept.
            if (distanceSquared < m_BestDistanceSquared)
            {
                m_BestDistanceSquared = distanceSquared;
                m_Best = refs[i];
                m_BestArea = polys[i]->getArea();
                dtVcopy(m_BestPoint, closest);
            }
        }
        (void)tile;
    }

    // 0 is Detour's null reference: it still stands here when no polygon was found.
    dtPolyRef m_Best = 0;
    int m_BestArea = 0;
    float m_BestPoint[3] = {0.0f, 0.0f, 0.0f};
    float m_BestDistanceSquared = std::numeric_limits<float>::infinity();

private:
    const dtNavMeshQuery& m_Query;
    const float* m_Centre;
};

} // namespace

struct NavigationSystem::Impl
{
    // The order matters: members are destroyed last to first, so the crowd and the query go before
    // the mesh they point into.
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
    // The crowd's query filters by index; each one passes the areas of one mask.
    std::vector<std::uint32_t> crowdMasks;
    bool warnedFiltersFull = false;
    // The box the mesh's polygons lie in.
    Vector3 boundsMin{0.0f};
    Vector3 boundsMax{0.0f};

    // The crowd filter for the mask, made on first use; the crowd holds only so many.
    [[nodiscard]] int FilterIndex(std::uint32_t mask)
    {
        // Agents with equal masks share a filter. A slot is not given back when its agents leave;
        // the list empties only when SetMesh makes a new crowd.
        const auto found = std::find(crowdMasks.begin(), crowdMasks.end(), mask);
        if (found != crowdMasks.end())
            return int(found - crowdMasks.begin());
        if (crowdMasks.size() >= std::size_t(DT_CROWD_MAX_QUERY_FILTER_TYPE))
        {
            if (!warnedFiltersFull)
                ENGINE_LOG_WARNING("Navigation: more than ", DT_CROWD_MAX_QUERY_FILTER_TYPE,
                                   " different area masks among the agents; the others walk every area");
            warnedFiltersFull = true;
            // Slot 0 holds the filter for all areas, which SetMesh creates first.
            return 0;
        }
        crowdMasks.push_back(mask);
        *crowd->getEditableFilter(int(crowdMasks.size() - 1)) = FilterFor(mask);
        return int(crowdMasks.size() - 1);
    }

    // Needs a crowd, because looking up the filter may write a new one into it.
    [[nodiscard]] dtCrowdAgentParams ParamsOf(const NavAgent& agent)
    {
        dtCrowdAgentParams params;
        // The struct has no initialisers of its own; clearing it keeps fields not set below from
        // holding garbage.
        std::memset(&params, 0, sizeof params);
        params.radius = agent.Radius();
        params.height = agent.Height();
        params.maxAcceleration = agent.Acceleration();
        params.maxSpeed = agent.Speed();
        // Both ranges grow with the agent: the default radius of 0.5 gives 6 metres for neighbours
        // and walls and 15 metres for shortening the path.
        params.collisionQueryRange = agent.Radius() * 12.0f;
        params.pathOptimizationRange = agent.Radius() * 30.0f;
        params.separationWeight = 2.0f;
        params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                             DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        params.obstacleAvoidanceType = 0;
        params.queryFilterType = static_cast<unsigned char>(FilterIndex(agent.AreaMask()));
        params.userData = const_cast<NavAgent*>(&agent);
        return params;
    }
};

NavigationSystem::NavigationSystem()
    : m_Impl(std::make_unique<Impl>())
{
}

NavigationSystem::~NavigationSystem()
{
    // Agents may outlive the system; without this they would still claim to be on a mesh.
    for (NavAgent* agent : m_Agents)
        agent->m_CrowdIndex = -1;
}

// Everything is built in local variables first, so a refused mesh leaves the current one, its
// agents and the serial as they were. The smart pointers free whatever was made before the
// refusal.
bool NavigationSystem::SetMesh(std::shared_ptr<const NavMeshData> mesh)
{
    if (!mesh)
        return false;
    const auto refuse = [&](std::string_view reason) {
        ENGINE_LOG_ERROR("Navigation mesh ", MeshLabel(*mesh), " is refused: ", reason);
        return false;
    };

    // Each tile gets a copy of its own: the library writes the links between polygons into the tile's bytes.
    std::vector<std::unique_ptr<std::uint8_t, TileDeleter>> copies;
    // Starts at 1 so that a mesh without polygons still gives a valid power of two below.
    int maxPolygons = 1;
    // The bounds start inside out, so the first tile sets them. With no tiles they stay that way,
    // and the search box in NearestPoint comes out empty.
    Vector3 boundsMin(std::numeric_limits<float>::infinity());
    Vector3 boundsMax(-std::numeric_limits<float>::infinity());
    const auto& tiles = mesh->Tiles();
    for (std::size_t i = 0; i < tiles.size(); ++i)
    {
        const NavMeshData::Tile& tile = tiles[i];
        // Detour takes tile sizes as int, so a larger one could not be passed on.
        if (tile.data.empty() || tile.data.size() > std::size_t(std::numeric_limits<int>::max()))
            return refuse(Concat("tile ", i, " at (", tile.x, ", ", tile.y, ") holds ", tile.data.size(), " bytes"));
        // Has to come from dtAlloc, since the mesh later frees these bytes with Detour's own
        // function.
        std::unique_ptr<std::uint8_t, TileDeleter> copy(
            static_cast<std::uint8_t*>(dtAlloc(static_cast<int>(tile.data.size()), DT_ALLOC_PERM)));
        if (!copy)
            return refuse("out of memory");
        std::memcpy(copy.get(), tile.data.data(), tile.data.size());
        // The check runs before addTile, which relies on the counts in the tile's header. It also
        // yields the polygon count and the bounds gathered here.
        detail::DetourTileFacts facts;
        const std::string fault =
            detail::CheckDetourTile(copy.get(), tile.data.size(), tile.x, tile.y, tile.layer, facts);
        if (!fault.empty())
            return refuse(Concat("tile ", i, " at (", tile.x, ", ", tile.y, ") layer ", tile.layer, ": ", fault));
        maxPolygons = std::max(maxPolygons, facts.polygonCount);
        boundsMin = glm::min(boundsMin, FromRaw(facts.boundsMin));
        boundsMax = glm::max(boundsMax, FromRaw(facts.boundsMax));
        copies.push_back(std::move(copy));
    }

    dtNavMeshParams params;
    std::memset(&params, 0, sizeof params);
    const auto origin = Raw(mesh->Origin());
    std::copy(origin.begin(), origin.end(), params.orig);
    params.tileWidth = mesh->TileWidth();
    params.tileHeight = mesh->TileHeight();
    // Rounded up to powers of two, so that the trailing zeros give the number of bits each part
    // needs. For example, 100 tiles become 128 (7 bits) and 3000 polygons become 4096 (12 bits):
    // 19 bits together, which fits.
    params.maxTiles = int(std::bit_ceil(std::max<std::size_t>(tiles.size(), 1)));
    params.maxPolys = int(std::bit_ceil(unsigned(maxPolygons)));
    // A polygon reference is 32 bits: tile and polygon numbers may take 22 of them, the rest tell reused slots.
    if (std::countr_zero(unsigned(params.maxTiles)) + std::countr_zero(unsigned(params.maxPolys)) > 22)
        return refuse(Concat("its ", tiles.size(), " tiles of up to ", maxPolygons, " polygons are too many to number"));

    std::unique_ptr<dtNavMesh, NavMeshDeleter> navMesh(dtAllocNavMesh());
    if (!navMesh || dtStatusFailed(navMesh->init(&params)))
        return refuse("the navigation library cannot set up a mesh of its size");
    for (std::size_t i = 0; i < tiles.size(); ++i)
    {
        const int size = static_cast<int>(tiles[i].data.size());
        // On failure the bytes still belong to the copy. DT_TILE_FREE_DATA passes them to the mesh
        // only on success, so the copy lets go of them after this test and not before.
        if (dtStatusFailed(navMesh->addTile(copies[i].get(), size, DT_TILE_FREE_DATA, 0, nullptr)))
            return refuse(Concat("tile ", i, " at (", tiles[i].x, ", ", tiles[i].y, ") does not fit the mesh"));
        copies[i].release(); // the mesh frees it now
    }
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd(dtAllocCrowd());
    if (!query || dtStatusFailed(query->init(navMesh.get(), SearchNodes)) || !crowd ||
        !crowd->init(MaxAgents, 2.0f, navMesh.get()))
        return refuse("the navigation library cannot set up its queries");

    // The old indices mean nothing in the new crowd, and PlaceAgent skips an agent whose index is
    // not negative.
    for (NavAgent* agent : m_Agents)
        agent->m_CrowdIndex = -1;
    // Each assignment frees the old object, so the crowd and the query are replaced before the
    // mesh they refer to.
    m_Impl->crowd = std::move(crowd);
    m_Impl->query = std::move(query);
    m_Impl->mesh = std::move(navMesh);
    // The new crowd has none of the old filters, so the list starts over. The mask for all areas
    // goes in first to get index 0, the fallback of FilterIndex.
    m_Impl->crowdMasks.clear();
    (void)m_Impl->FilterIndex(AllNavAreas);
    m_Impl->boundsMin = boundsMin;
    m_Impl->boundsMax = boundsMax;
    m_Mesh = std::move(mesh);
    ++m_MeshSerial;
    // Comes last, because placing an agent uses the new query, crowd and filters and may send it
    // on towards its old destination.
    for (NavAgent* agent : m_Agents)
        PlaceAgent(*agent);
    return true;
}

void NavigationSystem::ClearMesh(const NavMeshData& mesh)
{
    // Compared by identity: a mesh that has already been replaced must not take its successor down
    // with it.
    if (m_Mesh.get() != &mesh)
        return;
    // The agents stay listed and keep their orders, so the next SetMesh can place them and send
    // them on.
    for (NavAgent* agent : m_Agents)
        agent->m_CrowdIndex = -1;
    m_Impl->crowd.reset();
    m_Impl->query.reset();
    m_Impl->mesh.reset();
    m_Mesh.reset();
    ++m_MeshSerial;
}

std::optional<NavMeshPoint> NavigationSystem::NearestPoint(const Vector3& point, float maxDistance,
                                                           std::uint32_t areaMask) const
{
    if (!m_Impl->query || !IsFinite(point) || !std::isfinite(maxDistance) || maxDistance < 0.0f)
        return std::nullopt;
    // The library visits every place of its tile grid that the search box covers, however far from the mesh: the
    // box is cut to the mesh's bounds (a little grown), and a point beyond reach finds nothing.
    const Vector3 low = glm::max(point - Vector3(maxDistance), m_Impl->boundsMin - Vector3(1.0f));
    // With bounds from 0 to 10 on x, a point at -3 and a distance of 5, the box runs from max(-8,
    // -1) = -1 to min(2, 11) = 2.
    const Vector3 high = glm::min(point + Vector3(maxDistance), m_Impl->boundsMax + Vector3(1.0f));
    if (!(low.x <= high.x && low.y <= high.y && low.z <= high.z) ||
        Distance(point, glm::clamp(point, m_Impl->boundsMin, m_Impl->boundsMax)) > MaxReach)
        return std::nullopt;
    // Once cut, the box is no longer centred on the point. Detour gets the box's own centre, while
    // NearestPolygon measures from the point itself.
    const auto boxCentre = Raw((low + high) * 0.5f);
    const auto extents = Raw((high - low) * 0.5f);
    const auto centre = Raw(point);
    const dtQueryFilter filter = FilterFor(areaMask);
    NearestPolygon nearest(*m_Impl->query, centre.data());
    m_Impl->query->queryPolygons(boxCentre.data(), extents.data(), &filter, &nearest);
    // The box holds the sphere; the sphere decides.
    if (nearest.m_Best == 0 || nearest.m_BestDistanceSquared > maxDistance * maxDistance)
        return std::nullopt;
    return NavMeshPoint{FromRaw(nearest.m_BestPoint), std::sqrt(nearest.m_BestDistanceSquared), nearest.m_BestArea};
}

NavPath NavigationSystem::FindPath(const Vector3& from, const Vector3& to, std::uint32_t areaMask) const
{
    NavPath path;
    // Recorded even for an invalid path; MoveAgentAlong compares it before it uses the polygons.
    path.m_MeshSerial = m_MeshSerial;
    if (!m_Impl->query || !IsFinite(from) || !IsFinite(to))
        return path;
    dtNavMeshQuery& query = *m_Impl->query;
    const dtQueryFilter filter = FilterFor(areaMask);
    const auto rawFrom = Raw(from);
    const auto rawTo = Raw(to);
    dtPolyRef startRef = 0;
    dtPolyRef endRef = 0;
    float start[3];
    float end[3];
    // A search that finds nothing leaves the reference at 0, which the test below relies on.
    query.findNearestPoly(rawFrom.data(), EndExtents, &filter, &startRef, start);
    query.findNearestPoly(rawTo.data(), EndExtents, &filter, &endRef, end);
    if (startRef == 0 || endRef == 0)
        return path;

    std::array<dtPolyRef, MaxPathPolygons> polygons;
    int polygonCount = 0;
    // When the end cannot be reached, Detour returns the way to the polygon it judged nearest to
    // it. The status is not needed: the count and the last polygon tell the outcomes apart.
    query.findPath(startRef, endRef, start, end, &filter, polygons.data(), &polygonCount, MaxPathPolygons);
    if (polygonCount == 0)
        return path;
    // Also true when the path is cut off because the node pool or the polygon buffer ran out.
    const bool partial = polygons[std::size_t(polygonCount - 1)] != endRef;
    if (partial && dtStatusFailed(query.closestPointOnPoly(polygons[std::size_t(polygonCount - 1)], end, end, nullptr)))
        return path;

    // The polygons form only a corridor; findStraightPath pulls a line taut through it, and its
    // bends become the corners.
    std::array<float, MaxPathCorners * 3> corners;
    int cornerCount = 0;
    query.findStraightPath(start, end, polygons.data(), polygonCount, corners.data(), nullptr, nullptr, &cornerCount,
                           MaxPathCorners);
    if (cornerCount == 0)
        return path;
    path.m_Status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    for (int i = 0; i < cornerCount; ++i)
        path.m_Corners.push_back(FromRaw(&corners[std::size_t(i) * 3]));
    path.m_Polygons.assign(polygons.begin(), polygons.begin() + polygonCount);
    return path;
}

NavTriangulation NavigationSystem::Triangulate() const
{
    NavTriangulation triangulation;
    const dtNavMesh* mesh = m_Impl->mesh.get();
    if (mesh == nullptr)
        return triangulation;
    for (int t = 0; t < mesh->getMaxTiles(); ++t)
    {
        // Slots without a loaded tile are still returned, but with no header.
        const dtMeshTile* tile = mesh->getTile(t);
        if (tile == nullptr || tile->header == nullptr)
            continue;
        // Polygons number their vertices within their own tile, so each index is shifted by the
        // vertices already collected.
        const int base = int(triangulation.vertices.size());
        for (int v = 0; v < tile->header->vertCount; ++v)
            triangulation.vertices.push_back(FromRaw(&tile->verts[v * 3]));
        for (int p = 0; p < tile->header->polyCount; ++p)
        {
            const dtPoly& poly = tile->polys[p];
            // Skips off-mesh links, which are connections between two points and have no surface.
            if (poly.getType() != DT_POLYTYPE_GROUND)
                continue;
            // Splits the convex polygon into a fan around its first vertex: a quad 0, 1, 2, 3 with
            // base 10 gives (10, 11, 12) and (10, 12, 13). One area is added per triangle, so
            // areas[i] belongs to the indices from 3i on.
            for (int k = 2; k < poly.vertCount; ++k)
            {
                triangulation.indices.insert(triangulation.indices.end(),
                                             {base + poly.verts[0], base + poly.verts[k - 1], base + poly.verts[k]});
                triangulation.areas.push_back(poly.getArea());
            }
        }
    }
    return triangulation;
}

void NavigationSystem::Update(float deltaSeconds)
{
    dtCrowd* crowd = m_Impl->crowd.get();
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // steps.
    if (crowd == nullptr || !(deltaSeconds > 0.0f) || !std::isfinite(deltaSeconds))
        return;
    crowd->update(deltaSeconds, nullptr);
    for (NavAgent* agent : m_Agents)
    {
        if (agent->m_CrowdIndex < 0)
            continue;
        const dtCrowdAgent* walker = crowd->getAgent(agent->m_CrowdIndex);
        Transform& transform = agent->GetTransform();
        // The crowd owns the position of a placed agent: whatever else moved the object since the
        // last step is overwritten here.
        transform.SetPosition(FromRaw(walker->npos));
        const Vector3 heading = Planar(FromRaw(walker->vel));
        // Below a millimetre per second the direction is mostly noise and could not be normalised
        // reliably, so the object keeps its heading. Otherwise the turn is limited per step: at
        // 120 degrees per second, 0.02 seconds allow 2.4 degrees.
        if (Magnitude(heading) > 1e-3f && agent->TurnSpeed() > 0.0f)
            transform.SetRotation(
                RotateTowards(transform.Rotation(), LookRotation(Normalize(heading)), agent->TurnSpeed() * deltaSeconds));

        // The crowd keeps just the next few corners. Their summed length is the remaining distance
        // only when the last one carries the end flag; without this test an agent could count as
        // arrived at a bend.
        if (!agent->m_HasDestination || agent->m_Arrived || agent->m_Stopped ||
            walker->targetState != DT_CROWDAGENT_TARGET_VALID || walker->ncorners == 0 ||
            (walker->cornerFlags[walker->ncorners - 1] & DT_STRAIGHTPATH_END) == 0)
            continue;
        float remaining = dtVdist(walker->npos, &walker->cornerVerts[0]);
        for (int c = 1; c < walker->ncorners; ++c)
            remaining += dtVdist(&walker->cornerVerts[(c - 1) * 3], &walker->cornerVerts[c * 3]);
        if (remaining <= std::max(agent->ArrivalDistance(), ArrivalTolerance))
        {
            // The destination stays set and this flag marks it as reached, so
            // AgentRemainingDistance gives 0. Clearing the crowd's target stops the agent from
            // creeping on.
            agent->m_Arrived = true;
            crowd->resetMoveTarget(agent->m_CrowdIndex);
        }
    }
}

void NavigationSystem::RunStep(SystemStep step, World& world)
{
    if (step == SystemStep::Navigation)
        Update(world.GetTime().DeltaTime());
}

void NavigationSystem::AddAgent(NavAgent& agent)
{
    // Adding an agent twice must not list it twice, or it would be updated twice per step.
    if (std::find(m_Agents.begin(), m_Agents.end(), &agent) != m_Agents.end())
        return;
    m_Agents.push_back(&agent);
    // Without a mesh this does nothing; SetMesh places the listed agents later.
    PlaceAgent(agent);
}

void NavigationSystem::RemoveAgent(NavAgent& agent)
{
    // Frees the crowd slot for another agent; an agent that was never placed has none.
    if (agent.m_CrowdIndex >= 0 && m_Impl->crowd)
        m_Impl->crowd->removeAgent(agent.m_CrowdIndex);
    agent.m_CrowdIndex = -1;
    agent.m_HasDestination = false;
    agent.m_Arrived = false;
    std::erase(m_Agents, &agent);
}

// Puts a listed agent into the crowd at the mesh point nearest to its object. When that fails, the
// agent stays listed with index -1 and keeps its order, so the next SetMesh tries again.
void NavigationSystem::PlaceAgent(NavAgent& agent)
{
    dtCrowd* crowd = m_Impl->crowd.get();
    if (crowd == nullptr || agent.m_CrowdIndex >= 0)
        return;
    const Vector3 position = agent.GetTransform().Position();
    const auto raw = Raw(position);
    const dtQueryFilter filter = FilterFor(agent.AreaMask());
    dtPolyRef ref = 0;
    float onMesh[3];
    if (!IsFinite(position) ||
        dtStatusFailed(m_Impl->query->findNearestPoly(raw.data(), EndExtents, &filter, &ref, onMesh)) || ref == 0)
    {
        ENGINE_LOG_WARNING("NavAgent on '", agent.Owner().Name(), "' is not near the navigation mesh; it stays off it");
        return;
    }
    const dtCrowdAgentParams params = m_Impl->ParamsOf(agent);
    const int index = crowd->addAgent(onMesh, &params);
    if (index < 0)
    {
        ENGINE_LOG_WARNING("NavAgent on '", agent.Owner().Name(), "' finds the crowd full (", MaxAgents,
                           " agents); it stays off the mesh");
        return;
    }
    // Has to be set before the order is renewed below, because MoveAgent refuses an agent without
    // an index.
    agent.m_CrowdIndex = index;
    agent.GetTransform().SetPosition(FromRaw(onMesh));
    // An agent moved to a new mesh takes up its order again there.
    if (agent.m_HasDestination && !agent.m_Arrived && !MoveAgent(agent, agent.m_Destination))
        agent.m_HasDestination = false;
}

void NavigationSystem::RefreshAgent(NavAgent& agent)
{
    // Nothing is lost for an agent off the mesh: PlaceAgent reads its current settings when it
    // joins.
    if (agent.m_CrowdIndex < 0)
        return;
    const dtCrowdAgentParams params = m_Impl->ParamsOf(agent);
    m_Impl->crowd->updateAgentParameters(agent.m_CrowdIndex, &params);
}

bool NavigationSystem::MoveAgent(NavAgent& agent, const Vector3& destination)
{
    if (agent.m_CrowdIndex < 0 || !IsFinite(destination))
        return false;
    const auto raw = Raw(destination);
    const dtQueryFilter filter = FilterFor(agent.AreaMask());
    dtPolyRef ref = 0;
    float onMesh[3];
    // A failure returns before any field changes, so an earlier order stays in force.
    if (dtStatusFailed(m_Impl->query->findNearestPoly(raw.data(), EndExtents, &filter, &ref, onMesh)) || ref == 0)
        return false;
    agent.m_HasDestination = true;
    agent.m_Arrived = false;
    agent.m_Destination = FromRaw(onMesh);
    // Kept with the point so that StopAgent can repeat the request without searching the mesh
    // again.
    agent.m_DestinationPolygon = ref;
    if (!agent.m_Stopped)
        m_Impl->crowd->requestMoveTarget(agent.m_CrowdIndex, ref, onMesh);
    return true;
}

bool NavigationSystem::MoveAgentAlong(NavAgent& agent, const NavPath& path)
{
    if (agent.m_CrowdIndex < 0 || path.Status() == NavPathStatus::Invalid || path.Corners().empty())
        return false;
    dtCrowdAgent* walker = m_Impl->crowd->getEditableAgent(agent.m_CrowdIndex);
    // Polygon references hold only for the mesh they came from. After a swap just the last corner
    // of the path is still usable.
    const bool sameMesh = path.m_MeshSerial == m_MeshSerial && !path.m_Polygons.empty();
    // In these cases the agent is sent to the path's end by the ordinary route: a stopped one must
    // only record the order, and a corridor has to begin on the polygon the agent stands on.
    if (agent.m_Stopped || !sameMesh || walker->corridor.getFirstPoly() != path.m_Polygons.front())
        return MoveAgent(agent, path.Corners().back());

    // The agent stands where the path starts: it takes the path's corridor as it is, instead of the crowd
    // finding its own way to the end.
    const auto end = Raw(path.Corners().back());
    const dtPolyRef last = path.m_Polygons.back();
    // Sets the target and leaves the agent waiting for a path search. The lines below supply the
    // corridor and mark the target valid, so this call must come before them.
    if (!m_Impl->crowd->requestMoveTarget(agent.m_CrowdIndex, last, end.data()))
        return false;
    walker->corridor.setCorridor(end.data(), path.m_Polygons.data(), int(path.m_Polygons.size()));
    walker->targetState = DT_CROWDAGENT_TARGET_VALID;
    walker->targetReplan = false;
    // Tells the crowd whether the corridor really ends at the target, as its own search would have
    // done.
    walker->partial = path.Status() == NavPathStatus::Partial;
    agent.m_HasDestination = true;
    agent.m_Arrived = false;
    agent.m_Destination = path.Corners().back();
    agent.m_DestinationPolygon = last;
    return true;
}

void NavigationSystem::StopAgent(NavAgent& agent)
{
    if (agent.m_CrowdIndex < 0)
        return;
    // Expects the flag to be changed already. The crowd has no pause, so a zero velocity request
    // takes the place of the target; letting go asks for the remembered target again.
    if (agent.m_Stopped)
    {
        const float still[3] = {0.0f, 0.0f, 0.0f};
        m_Impl->crowd->requestMoveVelocity(agent.m_CrowdIndex, still);
    }
    else if (agent.m_HasDestination && !agent.m_Arrived)
    {
        const auto raw = Raw(agent.m_Destination);
        m_Impl->crowd->requestMoveTarget(agent.m_CrowdIndex, agent.m_DestinationPolygon, raw.data());
    }
}

Vector3 NavigationSystem::AgentVelocity(const NavAgent& agent) const
{
    if (agent.m_CrowdIndex < 0)
        return Vector3(0.0f);
    return FromRaw(m_Impl->crowd->getAgent(agent.m_CrowdIndex)->vel);
}

float NavigationSystem::AgentRemainingDistance(const NavAgent& agent) const
{
    constexpr float Unknown = std::numeric_limits<float>::infinity();
    if (agent.m_CrowdIndex < 0 || !agent.m_HasDestination)
        return Unknown;
    if (agent.m_Arrived)
        return 0.0f;
    // findCorners trims the corridor while it works and is not const, hence the editable agent in
    // a const method.
    dtCrowdAgent* walker = m_Impl->crowd->getEditableAgent(agent.m_CrowdIndex);
    // A search still under way ends up here, and so does a stopped agent, whose target was
    // replaced by a velocity request.
    if (walker->targetState != DT_CROWDAGENT_TARGET_VALID)
        return Unknown;
    std::array<float, MaxPathCorners * 3> corners;
    std::array<unsigned char, MaxPathCorners> flags;
    std::array<dtPolyRef, MaxPathCorners> refs;
    // Asks the corridor for up to 256 corners, since the crowd's own list holds just the next few
    // and would give too short a distance on a winding way.
    const int count = walker->corridor.findCorners(corners.data(), flags.data(), refs.data(), MaxPathCorners,
                                                   m_Impl->query.get(),
                                                   m_Impl->crowd->getFilter(walker->params.queryFilterType));
    if (count == 0)
        return dtVdist(walker->npos, walker->corridor.getTarget());
    // The corners do not include the agent's own place, so the leg to the first one is added
    // separately.
    float remaining = dtVdist(walker->npos, &corners[0]);
    for (int c = 1; c < count; ++c)
        remaining += dtVdist(&corners[std::size_t(c - 1) * 3], &corners[std::size_t(c) * 3]);
    return remaining;
}

} // namespace engine
