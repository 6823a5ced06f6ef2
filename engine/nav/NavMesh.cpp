/*
 * Owns a world's Detour mesh, query and crowd, and moves agents with them. Build gathers geometry,
 * keeps the present mesh or reads a cached one when the key matches, bakes otherwise, and hands
 * new data to Impl::Adopt, which replaces all three objects and places the registered agents
 * again. Each fixed step passes agent settings into the crowd, updates it and writes the results
 * to the transforms. Position, ray and path queries first look for the nearest polygon. An agent's
 * slot_ links it to the crowd; -1 means it has no place there.
 */
#include "engine/nav/NavMesh.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cfloat>
#include <cstring>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshBaker.h"
#include "engine/nav/NavMeshCache.h"

namespace corvel {
namespace {

// Polygons without this bit fail the filter, and are invisible to queries and crowd alike.
constexpr unsigned short kWalkable = 1;
constexpr int kMaxQueryNodes = 4096;
// A longer path is cut off at this length, and CalculatePath then reports it as partial.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
// Lines are lifted off the polygons so the ground does not hide them.
constexpr float kDebugLift = 0.05f;
constexpr Color kEdgeColor{0.1f, 0.8f, 1.0f, 1};
constexpr Color kInnerColor{0.1f, 0.45f, 0.6f, 1};
constexpr Color kPathColor{1.0f, 0.9f, 0.2f, 1};
// A body that got further than this from where its agent was has been moved by something else
// than walking: the agent is put there again rather than dragged along the mesh.
constexpr float kTeleportDistance = 2.0f;

Vector3 FromDt(const float* v) { return {v[0], v[1], v[2]}; }
void ToDt(const Vector3& v, float* out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// findRandomPoint takes a bare function; the world's generator is lent to it for the call.
thread_local Random* gRandom = nullptr;
// findRandomPoint expects values below 1, so a draw of exactly 1 is held at the largest float
// under it.
float DrawFromWorld() { return std::min(gRandom->Value(), 0.99999994f); }

}  // namespace

// Between calls mesh, query and crowd are either all set or all null, so testing one of them is
// enough. The settings are held by reference, so later changes are seen at the next use.
struct NavMesh::Impl {
  Impl(World& w, NavMeshSettings& s) : world(w), settings(s) {
    filter.setIncludeFlags(kWalkable);
    filter.setExcludeFlags(0);
  }
  ~Impl() { Free(); }

  World& world;
  NavMeshSettings& settings;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  // The pointers are not owned; an agent has to be removed before it is destroyed.
  std::vector<NavMeshAgent*> agents;  // registered, in the order they joined
  Source source = Source::None;
  uint64_t key = 0;
  int bakes = 0, cacheLoads = 0;
  Event<Scene&, LoadSceneMode>::Token sceneToken = 0;

  // Agents lose their slots but stay registered, so that Adopt can place them again. The crowd and
  // the query point into the mesh and therefore go first. The caller sets source, which is not
  // reset here.
  void Free() {
    for (NavMeshAgent* a : agents) a->slot_ = -1;
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    crowd = nullptr;
    query = nullptr;
    mesh = nullptr;
    key = 0;
  }

  // Takes the data into a fresh mesh, query and crowd; false (and no mesh) when Detour refuses it.
  bool Adopt(const std::vector<unsigned char>& data) {
    Free();
    if (data.empty()) return false;
    // DT_TILE_FREE_DATA makes the mesh release this buffer with dtFree, so it has to come from
    // dtAlloc and cannot be the vector's own memory.
    auto* copy = static_cast<unsigned char*>(dtAlloc(data.size(), DT_ALLOC_PERM));
    if (!copy) return false;
    std::memcpy(copy, data.data(), data.size());
    mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(copy, static_cast<int>(data.size()), DT_TILE_FREE_DATA))) {
      // Adding the tile is the last step of init: when it fails the mesh never took the data.
      dtFreeNavMesh(mesh);
      dtFree(copy);
      mesh = nullptr;
      return false;
    }
    query = dtAllocNavMeshQuery();
    crowd = dtAllocCrowd();
    // The largest agent radius the crowd is set up for: a bake radius of 0.5 gives 2, and 1.5
    // gives 3.
    const float widest = std::max(2.0f, settings.agentRadius * 2);
    if (!query || dtStatusFailed(query->init(mesh, kMaxQueryNodes)) || !crowd ||
        !crowd->init(std::max(1, settings.maxAgents), widest, mesh)) {
      // The mesh owns the copied data by now, so freeing the mesh releases it as well.
      Free();
      return false;
    }
    *crowd->getEditableFilter(0) = filter;
    // Stored under index 0, which Params selects through obstacleAvoidanceType; queryFilterType
    // picks the filter copied above in the same way.
    dtObstacleAvoidanceParams avoidance{};
    avoidance.velBias = 0.5f;
    avoidance.weightDesVel = 2.0f;
    avoidance.weightCurVel = 0.75f;
    avoidance.weightSide = 0.75f;
    avoidance.weightToi = 2.5f;
    avoidance.horizTime = 2.5f;
    avoidance.gridSize = 33;
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 2;
    crowd->setObstacleAvoidanceParams(0, &avoidance);
    // Agents that hold a destination ask for it again while being placed, so a rebuild does not
    // end their walk.
    for (NavMeshAgent* a : agents) Place(*a);
    return true;
  }

  // ref and point are meaningful only on true.
  bool Nearest(const Vector3& at, const float* halfExtents, dtPolyRef& ref, Vector3& point) const {
    if (!query) return false;
    float center[3], nearest[3];
    ToDt(at, center);
    ref = 0;
    // Detour reports success with a zero ref when the box holds no polygon, so both are tested.
    if (dtStatusFailed(query->findNearestPoly(center, halfExtents, &filter, &ref, nearest)) || !ref) return false;
    point = FromDt(nearest);
    return true;
  }
  // The reach used to put a point on the mesh: an agent's size around it.
  void PlacementExtents(float* out) const {
    // With a radius of 0.4 and a height of 2, the box reaches 1 to each side and 2 up and down.
    out[0] = out[2] = std::max(settings.agentRadius * 2, 1.0f);
    out[1] = std::max(settings.agentHeight, 1.0f);
  }

  dtCrowdAgentParams Params(NavMeshAgent& a) const {
    dtCrowdAgentParams p{};
    // The lower limits keep zero or negative settings out of the crowd, and the two ranges below
    // scale with the limited radius.
    p.radius = std::max(a.radius, 0.01f);
    p.height = std::max(a.height, 0.01f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(a.speed, 0.0f);
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    // The crowd's avoidance is mutual; an important agent is pushed aside less by the others.
    const int priority = std::clamp(a.avoidancePriority, 0, 99);
    // Priority 0 gives 0.5, 50 about 1.76 and 99 gives 3, so lower numbers stand for the more
    // important agents.
    p.separationWeight = 0.5f + 2.5f * static_cast<float>(priority) / 99.0f;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
  }

  // Puts a registered agent into the crowd where its transform stands, if that is on the mesh.
  void Place(NavMeshAgent& a) {
    // An agent that already has a slot is left alone, so repeated calls cannot add it twice.
    if (!crowd || a.slot_ >= 0) return;
    float pos[3];
    ToDt(a.transform().Position(), pos);
    dtCrowdAgentParams p = Params(a);
    const int slot = crowd->addAgent(pos, &p);
    if (slot < 0) return;
    // addAgent hands out a slot even when no polygon is near and marks the agent invalid. The slot
    // is given back, and Step tries again later.
    if (crowd->getAgent(slot)->state == DT_CROWDAGENT_STATE_INVALID) {
      crowd->removeAgent(slot);
      return;
    }
    // Set before Request runs, which treats a negative slot as not yet placed.
    a.slot_ = slot;
    Remember(a, p);
    if (a.requested_) Request(a, a.destination_);
  }

  // Leaves requested_ and destination_ as they are, so a later Place can resume the walk.
  void Unplace(NavMeshAgent& a) {
    if (crowd && a.slot_ >= 0) crowd->removeAgent(a.slot_);
    a.slot_ = -1;
  }

  // Records the wish even when it cannot be carried out yet: without a slot the request stays
  // pending and Place repeats it. False means that the agent has no slot, that no mesh lies near
  // the target, or that the crowd turned the request down.
  bool Request(NavMeshAgent& a, const Vector3& target) {
    a.requested_ = true;
    a.destination_ = target;
    a.pendingRequest_ = a.slot_ < 0;
    if (a.slot_ < 0) return false;
    float extents[3];
    PlacementExtents(extents);
    // A destination may lie twice as far to the side of the mesh as an agent being placed: 2
    // instead of 1 for a small radius.
    extents[0] = extents[2] = extents[0] * 2;
    dtPolyRef ref;
    Vector3 onMesh;
    if (!Nearest(target, extents, ref, onMesh)) {
      // Without this the agent would go on walking to its previous target.
      crowd->resetMoveTarget(a.slot_);
      return false;
    }
    // The point on the mesh replaces the one asked for, because Partial measures the path's end
    // against it.
    a.destination_ = onMesh;
    float pos[3];
    ToDt(onMesh, pos);
    return crowd->requestMoveTarget(a.slot_, ref, pos);
  }

  // The remaining length along the crowd's next corners, when they end the path.
  static bool NearEnd(const dtCrowdAgent& ag, float within) {
    // The crowd holds just the next few corners. Unless the last of them carries the end flag, the
    // rest of the way is unknown and the answer is no.
    if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return false;
    float length = 0;
    const float* from = ag.npos;
    for (int i = 0; i < ag.ncorners; ++i) {
      // Adds up the legs from the agent's position: corners 1 and then 0.5 further on make 1.5,
      // which is near the end for within = 2 but not for 1.
      length += dtVdist(from, &ag.cornerVerts[i * 3]);
      from = &ag.cornerVerts[i * 3];
      if (length > within) return false;
    }
    return length <= within;
  }

  // Runs for each placed agent before the crowd update, because stopping and the last stretch
  // depend on where the agent is now.
  void ApplyParams(NavMeshAgent& a) {
    const dtCrowdAgent* ag = crowd->getAgent(a.slot_);
    const bool walking = a.requested_ && ag->corridor.getPathCount() > 0 &&
                         ag->targetState != DT_CROWDAGENT_TARGET_NONE && ag->targetState != DT_CROWDAGENT_TARGET_FAILED;
    const bool stop = a.isStopped || (walking && a.stoppingDistance > 0 && NearEnd(*ag, a.stoppingDistance));
    dtCrowdAgentParams p = Params(a);
    // A top speed of 0 halts the agent but keeps its path, so it walks on once the reason to stop
    // is gone.
    if (stop) p.maxSpeed = 0;
    // The last stretch is walked straight: sampling for avoidance there, where the wanted speed
    // is small and the walls are close, only makes the agent shuffle short of the end.
    if (walking && NearEnd(*ag, std::max(a.stoppingDistance, p.radius))) p.updateFlags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;
    // The crowd is told only about changes. A setting newly used in Params needs a counterpart
    // here and in Remember, or changing it on a placed agent would have no effect.
    if (p.maxSpeed == a.appliedSpeed_ && p.updateFlags == a.appliedFlags_ && a.radius == a.appliedRadius_ &&
        a.height == a.appliedHeight_ && a.acceleration == a.appliedAcceleration_ &&
        a.avoidancePriority == a.appliedPriority_)
      return;
    crowd->updateAgentParameters(a.slot_, &p);
    Remember(a, p);
  }

  // Speed and flags are kept as sent, after the adjustments for stopping, and the others as set on
  // the agent, which matches what ApplyParams compares.
  static void Remember(NavMeshAgent& a, const dtCrowdAgentParams& p) {
    a.appliedSpeed_ = p.maxSpeed;
    a.appliedFlags_ = p.updateFlags;
    a.appliedRadius_ = a.radius;
    a.appliedHeight_ = a.height;
    a.appliedAcceleration_ = a.acceleration;
    a.appliedPriority_ = a.avoidancePriority;
  }

  // Whether the crowd's path for the agent stops short of the destination it was asked for.
  static bool Partial(const NavMeshAgent& a, const dtCrowdAgent& ag) {
    const dtPathCorridor& corridor = ag.corridor;
    const int count = corridor.getPathCount();
    if (ag.partial || count == 0 || corridor.getPath()[count - 1] != ag.targetRef) return true;
    // The crowd may keep the destination's polygon but pull the end inside the last one it reached.
    const float* end = corridor.getTarget();
    const float dx = end[0] - a.destination_.x, dz = end[2] - a.destination_.z;
    // Height is ignored and 0.1 is allowed: an offset of (0.06, 0.06) gives 0.0072, under 0.01 and
    // so complete, while (0.1, 0.1) gives 0.02 and is partial.
    return dx * dx + dz * dz > 0.1f * 0.1f;
  }

  // An agent that does not move its body takes the body's real position as its own.
  void FollowBody(NavMeshAgent& a) {
    dtCrowdAgent* ag = crowd->getEditableAgent(a.slot_);
    const Vector3 body = a.transform().Position();
    if (Vector3::Distance(body, FromDt(ag->npos)) > kTeleportDistance) {
      // Placing again asks for the held destination again.
      Unplace(a);
      Place(a);
      return;
    }
    float pos[3];
    ToDt(body, pos);
    // movePosition slides along the mesh towards the body, so the agent takes the corridor's
    // resulting position, which can differ from the body's when that is off the mesh.
    if (ag->corridor.movePosition(pos, query, &filter)) dtVcopy(ag->npos, ag->corridor.getPos());
  }

  // Works in three phases: settings and body positions go in, the whole crowd moves once, and the
  // results come out. Without a crowd or with no time passed nothing changes.
  void Step(float dt) {
    if (!crowd || dt <= 0) return;
    for (NavMeshAgent* a : agents) {
      // Agents that stood off the mesh are tried again on every step, so they join once they come
      // within reach.
      if (a->slot_ < 0) Place(*a);
      if (a->slot_ < 0) continue;
      if (!a->updatePosition) FollowBody(*a);
      // FollowBody may have taken the agent out without finding it a new place, hence the second
      // look at the slot.
      if (a->slot_ >= 0) ApplyParams(*a);
    }
    crowd->update(dt, nullptr);
    for (NavMeshAgent* a : agents) {
      if (a->slot_ < 0) continue;
      // A request counts as pending until the first crowd update after it.
      a->pendingRequest_ = false;
      const dtCrowdAgent* ag = crowd->getAgent(a->slot_);
      Transform& t = a->transform();
      // With updatePosition off the transform is left to whatever moves the body, and FollowBody
      // reads it back on the next step.
      if (a->updatePosition) t.SetPosition(FromDt(ag->npos));
      if (a->updateRotation) {
        // Dropping the vertical speed keeps the body upright. Below 0.01 units per second the
        // rotation is left alone, as so slow a motion gives no steady direction. An angularSpeed
        // of 120 with dt = 0.02 allows a turn of 2.4 per step.
        const Vector3 flat(ag->vel[0], 0, ag->vel[2]);
        if (flat.SqrMagnitude() > 1e-4f)
          t.SetRotation(Quaternion::RotateTowards(t.Rotation(), Quaternion::LookRotation(flat),
                                                  std::max(a->angularSpeed, 0.0f) * dt));
      }
    }
  }

  // Pulls the polygon corridor tight into corner points. Empty corners mean failure; otherwise the
  // status is set to complete, and the callers then correct it for partial paths.
  NavMeshPath Straight(const Vector3& start, const Vector3& end, const dtPolyRef* polys, int count) const {
    NavMeshPath path;
    if (count <= 0) return path;
    float s[3], e[3];
    ToDt(start, s);
    ToDt(end, e);
    std::vector<float> corners(kMaxCorners * 3);
    int n = 0;
    if (dtStatusFailed(query->findStraightPath(s, e, polys, count, corners.data(), nullptr, nullptr, &n, kMaxCorners)))
      return path;
    for (int i = 0; i < n; ++i) path.corners.push_back(FromDt(&corners[i * 3]));
    path.status = NavMeshPathStatus::PathComplete;
    return path;
  }
};

// Finds the world's navigation system or creates it on first use.
NavMesh& NavMesh::Of(World& world) {
  if (auto* system = world.GetSystem<NavMesh>()) return *system;
  auto system = std::make_unique<NavMesh>(world);
  // Taken before the move, which leaves system empty.
  NavMesh* raw = system.get();
  world.AddSystem(std::move(system));
  return *raw;
}

NavMesh::NavMesh(World& world) : impl_(std::make_unique<Impl>(world, settings_)) {
  // The callback captures this, so the token is kept for the destructor to end the subscription.
  impl_->sceneToken = world.Scenes().sceneLoaded.Subscribe([this](Scene&, LoadSceneMode) {
    if (settings_.buildOnSceneLoad) Build();
  });
  // Agents already awake join; from now on they register themselves.
  for (NavMeshAgent* agent : world.FindObjectsOfType<NavMeshAgent>())
    if (agent->IsActiveAndEnabled()) Add(*agent);
}

NavMesh::~NavMesh() {
  impl_->world.Scenes().sceneLoaded.Unsubscribe(impl_->sceneToken);
  for (NavMeshAgent* a : impl_->agents) a->slot_ = -1;
}

std::string NavMesh::CacheDirectory() const {
  if (!settings_.cacheDirectory.empty()) return settings_.cacheDirectory;
  if (const PreferenceStore* store = impl_->world.Preferences(); store && !store->Path().empty())
    return (std::filesystem::path(store->Path()).parent_path() / "navmesh").string();
  return {};
}

// True means that a mesh for the current geometry and settings is in place; false leaves the world
// without one.
bool NavMesh::Build() {
  Impl& m = *impl_;
  const NavGeometry geometry = NavGeometry::FromWorld(m.world);
  if (geometry.Empty()) {
    m.Free();
    m.source = Source::None;
    return false;
  }
  const uint64_t key = geometry.Key(settings_);
  // Nothing is replaced here, so agents keep their slots and paths.
  if (m.mesh && key == m.key) {
    m.source = Source::Unchanged;
    return true;
  }
  const std::string directory = CacheDirectory();
  const NavMeshCache cache(directory);
  if (!directory.empty()) {
    std::string problem;
    if (auto data = cache.Read(key, problem)) {
      // Data that reads well can still be refused by Detour. The build then falls through to
      // baking, and the new bake is written under the same key.
      if (m.Adopt(*data)) {
        m.key = key;
        m.source = Source::Cache;
        ++m.cacheLoads;
        LogDebug(Str("Navigation mesh read from ", cache.PathFor(key)));
        return true;
      }
      problem = "Detour refuses its data";
    }
    if (!problem.empty())
      LogWarning(Str("The navigation mesh cache file ", cache.PathFor(key), " is damaged (", problem,
                     "); baking it again"));
  }
  std::string error;
  const std::vector<unsigned char> data = NavMeshBaker::Bake(geometry, settings_, error);
  ++m.bakes;
  if (data.empty() || !m.Adopt(data)) {
    // An empty bake never reached Adopt, so the former mesh may still be there; it is dropped
    // rather than kept for geometry that has changed.
    m.Free();
    m.source = Source::None;
    LogWarning(Str("No navigation mesh for ", geometry.TriangleCount(), " triangles: ",
                   error.empty() ? "Detour refuses the baked data" : error));
    return false;
  }
  // Set after Adopt, which calls Free and so resets the key to 0.
  m.key = key;
  m.source = Source::Baked;
  LogInfo(Str("Navigation mesh baked: ", PolygonCount(), " polygons from ", geometry.TriangleCount(), " triangles"));
  if (!directory.empty()) {
    std::string problem;
    // A failed write costs only a new bake next time, so it is logged and the build still
    // succeeds.
    if (!cache.Write(key, data, problem)) LogWarning("The navigation mesh is not cached: " + problem);
  }
  return true;
}

bool NavMesh::HasMesh() const { return impl_->mesh != nullptr; }
NavMesh::Source NavMesh::LastSource() const { return impl_->source; }
uint64_t NavMesh::Key() const { return impl_->key; }
int NavMesh::Bakes() const { return impl_->bakes; }
int NavMesh::CacheLoads() const { return impl_->cacheLoads; }

int NavMesh::PolygonCount() const {
  if (!impl_->mesh) return 0;
  const dtNavMesh& mesh = *impl_->mesh;
  int count = 0;
  // The mesh has a fixed number of tile places, and those not in use have no header.
  for (int i = 0; i < mesh.getMaxTiles(); ++i)
    if (const dtMeshTile* tile = mesh.getTile(i); tile && tile->header) count += tile->header->polyCount;
  return count;
}

// hit is reset first, so a false return never leaves an earlier result in it.
bool NavMesh::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance) const {
  hit = NavMeshHit{};
  // The negated test turns away NaN along with negative distances.
  if (!(maxDistance >= 0)) return false;
  // The cap keeps the search box finite even when maxDistance is infinite.
  const float reach = std::min(maxDistance, 1e4f);
  const float extents[3] = {reach, reach, reach};
  dtPolyRef ref;
  Vector3 point;
  if (!impl_->Nearest(source, extents, ref, point)) return false;
  const float distance = Vector3::Distance(source, point);
  // The search covers a box, not a sphere: with a limit of 1, a point offset by (0.9, 0.9, 0) is
  // found but lies 1.27 away and is rejected.
  if (distance > maxDistance) return false;
  hit.hit = true;
  hit.position = point;
  hit.normal = Vector3::Up();
  hit.distance = distance;
  return true;
}

// Follows a straight walk over the mesh surface and is no physics ray. True means that an edge of
// the mesh blocks the way or that source is off the mesh; on a free way hit still receives the end
// position and the distance.
bool NavMesh::Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit) const {
  hit = NavMeshHit{};
  float extents[3];
  impl_->PlacementExtents(extents);
  dtPolyRef ref;
  Vector3 start;
  if (!impl_->Nearest(source, extents, ref, start)) {
    // Off the mesh the walk is over before it starts.
    hit.hit = true;
    hit.position = source;
    hit.distance = 0;
    return true;
  }
  float s[3], e[3], normal[3] = {0, 0, 0};
  ToDt(start, s);
  ToDt(target, e);
  dtRaycastHit ray{};
  dtPolyRef visited[kMaxPathPolys];
  ray.path = visited;
  ray.maxPath = kMaxPathPolys;
  if (dtStatusFailed(impl_->query->raycast(ref, s, e, &impl_->filter, 0, &ray))) return false;
  const Vector3 flatDelta(target.x - start.x, 0, target.z - start.z);
  // Detour reports FLT_MAX for an unobstructed ray, and otherwise the fraction of the way at which
  // it met an edge.
  if (ray.t >= 1.0f || ray.t == FLT_MAX) {
    hit.position = target;
    float h = start.y;
    // The ray ignores height, so the ground level comes from the last polygon crossed; if that
    // fails, the start's height is used.
    if (ray.pathCount > 0 && dtStatusSucceed(impl_->query->getPolyHeight(visited[ray.pathCount - 1], e, &h)))
      hit.position.y = h;
    hit.distance = flatDelta.Magnitude();
    return false;
  }
  std::copy(ray.hitNormal, ray.hitNormal + 3, normal);
  hit.hit = true;
  // For a target 10 away and t = 0.25 the hit lies 2.5 along the line; its height is then
  // corrected from the polygon.
  hit.position = start + (target - start) * ray.t;
  float h = hit.position.y;
  float at[3];
  ToDt(hit.position, at);
  if (ray.pathCount > 0 && dtStatusSucceed(impl_->query->getPolyHeight(visited[ray.pathCount - 1], at, &h)))
    hit.position.y = h;
  hit.normal = FromDt(normal);
  hit.distance = flatDelta.Magnitude() * ray.t;
  return true;
}

// False leaves path without corners. A partial path still returns true, so callers have to look at
// status.
bool NavMesh::CalculatePath(const Vector3& source, const Vector3& target, NavMeshPath& path) const {
  path = NavMeshPath{};
  Impl& m = *impl_;
  float extents[3];
  m.PlacementExtents(extents);
  dtPolyRef startRef, endRef;
  Vector3 start, end;
  if (!m.Nearest(source, extents, startRef, start) || !m.Nearest(target, extents, endRef, end)) return false;
  float s[3], e[3];
  ToDt(start, s);
  ToDt(end, e);
  dtPolyRef polys[kMaxPathPolys];
  int count = 0;
  const dtStatus status = m.query->findPath(startRef, endRef, s, e, &m.filter, polys, &count, kMaxPathPolys);
  if (dtStatusFailed(status) || count == 0) return false;
  // findPath also succeeds when it cannot reach the end or its buffer is full; the last polygon
  // shows whether it arrived.
  const bool partial = polys[count - 1] != endRef;
  if (partial) {
    // The end moves to where the last polygon comes closest to the destination.
    float closest[3];
    if (dtStatusSucceed(m.query->closestPointOnPoly(polys[count - 1], e, closest, nullptr))) end = FromDt(closest);
  }
  // Straight marks what it finds as complete, so the real status is set only afterwards.
  path = m.Straight(start, end, polys, count);
  if (path.corners.empty()) return false;
  path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
  return true;
}

bool NavMesh::RandomPoint(Vector3& out) const {
  if (!impl_->query) return false;
  // The pointer is set just for the duration of the call and cleared right after it. Each call
  // advances the world's generator.
  gRandom = &impl_->world.Rand();
  dtPolyRef ref = 0;
  float point[3];
  const dtStatus status = impl_->query->findRandomPoint(&impl_->filter, DrawFromWorld, &ref, point);
  gRandom = nullptr;
  if (dtStatusFailed(status) || !ref) return false;
  out = FromDt(point);
  return true;
}

void NavMesh::FixedStep(World& world) { impl_->Step(world.Time().FixedDeltaTime()); }

void NavMesh::Shutdown(World&) {
  // Free has to run before the list is cleared, since it goes through the list to reset the slots.
  impl_->Free();
  impl_->agents.clear();
}

void NavMesh::Add(NavMeshAgent& agent) {
  auto& agents = impl_->agents;
  // Joining twice has no effect, so the constructor's scan and an agent's own registration may
  // overlap.
  if (std::find(agents.begin(), agents.end(), &agent) != agents.end()) return;
  agents.push_back(&agent);
  impl_->Place(agent);
}

void NavMesh::Remove(NavMeshAgent& agent) {
  auto& agents = impl_->agents;
  auto it = std::find(agents.begin(), agents.end(), &agent);
  // An agent that never joined, or was dropped by Shutdown, is ignored.
  if (it == agents.end()) return;
  impl_->Unplace(agent);
  agents.erase(it);
}

// Null for an agent without a slot. The result belongs to the crowd and must not be kept across a
// build.
const dtCrowdAgent* NavMesh::CrowdAgentOf(const NavMeshAgent& agent) const {
  if (!impl_->crowd || agent.slot_ < 0) return nullptr;
  return impl_->crowd->getAgent(agent.slot_);
}

bool NavMesh::RequestDestination(NavMeshAgent& agent, const Vector3& target) { return impl_->Request(agent, target); }

void NavMesh::ResetPath(NavMeshAgent& agent) {
  // Once this is cleared, a later Place no longer repeats the request.
  agent.requested_ = false;
  agent.pendingRequest_ = false;
  if (impl_->crowd && agent.slot_ >= 0) impl_->crowd->resetMoveTarget(agent.slot_);
}

// The order matters: the old request is dropped first so that Place does not renew it, and the
// transform moves before Place reads it. If no mesh is near, the transform still stays at position
// and Step keeps trying to place the agent.
bool NavMesh::Warp(NavMeshAgent& agent, const Vector3& position) {
  ResetPath(agent);
  impl_->Unplace(agent);
  agent.transform().SetPosition(position);
  impl_->Place(agent);
  if (agent.slot_ < 0) return false;
  // The agent stands where the mesh is under the point asked for.
  agent.transform().SetPosition(FromDt(impl_->crowd->getAgent(agent.slot_)->npos));
  return true;
}

NavMeshPath NavMesh::AgentPath(const NavMeshAgent& agent) const {
  const dtCrowdAgent* ag = CrowdAgentOf(agent);
  if (!ag || !agent.HasPath()) return {};
  const dtPathCorridor& corridor = ag->corridor;
  // The corridor begins at the agent's present position, so the path shortens as it walks.
  NavMeshPath path =
      impl_->Straight(FromDt(corridor.getPos()), FromDt(corridor.getTarget()), corridor.getPath(), corridor.getPathCount());
  if (path.corners.empty()) return path;
  path.status = Impl::Partial(agent, *ag) ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
  return path;
}

void NavMesh::AppendDebugLines(std::vector<LineDraw>& out) const {
  const dtNavMesh* mesh = impl_->mesh;
  if (!mesh) return;
  const Vector3 lift(0, kDebugLift, 0);
  for (int t = 0; t < mesh->getMaxTiles(); ++t) {
    const dtMeshTile* tile = mesh->getTile(t);
    if (!tile || !tile->header) continue;
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& poly = tile->polys[i];
      if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
      for (int j = 0; j < poly.vertCount; ++j) {
        // neis holds the neighbour's index plus one, or 0 for none: on polygon 3 a value of 3
        // names polygon 2, which has drawn the edge already. Edges linked to another tile are not
        // skipped and get the inner colour.
        const int next = (j + 1) % poly.vertCount;
        // Each inner edge is shared by two polygons: drawn once, from the lower index.
        if (poly.neis[j] != 0 && (poly.neis[j] & DT_EXT_LINK) == 0 && poly.neis[j] - 1 < i) continue;
        const Vector3 a = FromDt(&tile->verts[poly.verts[j] * 3]) + lift;
        const Vector3 b = FromDt(&tile->verts[poly.verts[next] * 3]) + lift;
        out.push_back({a, b, poly.neis[j] == 0 ? kEdgeColor : kInnerColor});
      }
    }
  }
  for (const NavMeshAgent* a : impl_->agents) {
    const NavMeshPath path = AgentPath(*a);
    // Starting at 1 pairs each corner with the one before, so an agent without a path adds no
    // lines.
    for (size_t i = 1; i < path.corners.size(); ++i)
      out.push_back({path.corners[i - 1] + lift, path.corners[i] + lift, kPathColor});
  }
}

}  // namespace corvel
