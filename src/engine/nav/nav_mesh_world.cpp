#include "engine/nav/nav_mesh_world.h"

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/data_error.h"
#include "engine/nav/nav_build_cache.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/nav_obstacle.h"
#include "engine/nav/nav_walkable.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace ff {

// ===== Constants ===========================================================

namespace {
constexpr float kArrivalTolerance = 0.05f;  // m: "at the destination" when the stopping distance is smaller
constexpr float kRejoinSlack = 0.1f;        // m: an arrived agent asked again walks back when pushed further
constexpr float kMovedSq = 1e-8f;           // m²: a transform moved by someone else (1e-4 m)
constexpr float kTurnSpeed = 1e-3f;         // m/s: slower than this, the agent does not turn
constexpr int kQueryNodes = 2048;
constexpr int kMaxStraightPath = 256;
constexpr unsigned kVisibilityEvery = 4;  // steps between line-of-sight path straightenings of one agent
// m: more than anyone moves in a step, walking and pushed by others together.
constexpr float kStepReach = 1.0f;
// m: added to neighbour ranges when parking, for rounding between our
// distances and the crowd's.
constexpr float kRangeSlack = 0.01f;
// m: taken off every clearance the parking check works out, and added to the
// distance it covers, for rounding (far more than a float loses over a level).
constexpr float kClearSlack = 0.02f;

constexpr unsigned char kUpdateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE |
                                       DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;

const float* ptr(const glm::vec3& v) { return &v.x; }
glm::vec3 vec(const float* p) { return {p[0], p[1], p[2]}; }
}  // namespace

// ===== Backend =============================================================

struct NavMeshWorld::Backend {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtCrowdAgent* agents = nullptr;  // the crowd's agent slots (one array, indexed like getAgent)
    int capacity = 0;
    int polygons = 0;
    glm::vec3 bmin{0}, bmax{0};
    dtQueryFilter filter;
    unsigned steps = 0;  // navigation steps taken; staggers the path straightening
    // Scratch for parking.
    // Agents that may move this step, one array per value (the parking
    // check runs through them once per standing agent), the first `count`
    // of each in use.
    struct Movers {
        std::vector<float> x, z, touch, range;  // touch: radius plus kStepReach
        std::vector<float> stride;              // radius plus the farthest it can walk this step
        std::vector<int> slot;
        size_t count = 0;
        size_t size() const { return count; }
        // Empty, with room for `most` (no agent is added twice in a check).
        void clear(size_t most) {
            count = 0;
            if (slot.size() >= most) return;
            x.resize(most), z.resize(most), touch.resize(most), range.resize(most), slot.resize(most);
            stride.resize(most);
        }
        // `walk`: how far it can get this step by itself (before anyone pushes).
        void add(const dtCrowdAgent& ag, int index, float walk = kStepReach) {
            slot[count] = index;
            x[count] = ag.npos[0];
            z[count] = ag.npos[2];
            touch[count] = ag.params.radius + kStepReach;
            range[count] = ag.params.collisionQueryRange;
            stride[count] = ag.params.radius + walk;
            ++count;
        }
    };
    Movers movers;
    std::vector<std::pair<NavMeshAgent*, dtCrowdAgent*>> standing;
    std::vector<unsigned char> kind;  // by crowd slot: still, walks or may be pushed this step
    std::vector<unsigned char> near;
    std::vector<size_t> may_push;  // by place in `standing`: within a walker's touch
    // Clearances, by crowd slot, as of the last parking check: how much
    // farther every walker (and every overlapping agent) then was from a
    // still agent than the distance at which the check would count it
    // (negative: not known); and where each agent stood, its touch and range
    // as in `Movers`, and whether it walked or overlapped. A still agent
    // whose clearances are left after taking off how far those have moved
    // since is out of their reach without looking at each
    // (docs/navigation.md, Parking).
    struct Clearance {
        float walkers = -1, overlapping = -1, x = 0, z = 0, touch = -1, range = -1;
        unsigned char was = 0;  // kind at the last check
    };
    std::vector<Clearance> clearance;
    // In `movers`: of another kind, touch or range at the last check.
    std::vector<size_t> new_walkers, new_overlapping;
    std::vector<int> was_moving;  // slots of the walkers and overlapping ones of the last check
    int cleared = 0;              // still agents the last check passed on their clearances
    bool lists_stale = false;     // a radius or height changed: every neighbour list changes
    // Scratch for whole-path lengths (no allocation per call).
    mutable float straight[kMaxStraightPath * 3];
    mutable unsigned char straight_flags[kMaxStraightPath];
    mutable dtPolyRef straight_refs[kMaxStraightPath];

    ~Backend() { drop(); }

    dtCrowdAgent& agent(int index) const { return agents[index]; }

    void drop_crowd() {
        if (crowd) dtFreeCrowd(crowd);
        crowd = nullptr;
        agents = nullptr;
        capacity = 0;
    }
    void drop() {
        drop_crowd();
        if (query) dtFreeNavMeshQuery(query);
        if (mesh) dtFreeNavMesh(mesh);
        query = nullptr;
        mesh = nullptr;
        polygons = 0;
    }

    // The polygon nearest `p` and the nearest point on it: first close by,
    // then, for a point far off the mesh, over the whole mesh.
    dtPolyRef find_poly(glm::vec3 p, glm::vec3& nearest, float agent_height) const {
        if (!query) return 0;
        dtPolyRef ref = 0;
        const glm::vec3 near_extents{2.0f, std::max(4.0f, 2 * agent_height), 2.0f};
        query->findNearestPoly(ptr(p), ptr(near_extents), &filter, &ref, &nearest.x);
        if (ref) return ref;
        const glm::vec3 far_extents = glm::max(glm::abs(p - bmin), glm::abs(p - bmax)) + 1.0f;
        query->findNearestPoly(ptr(p), ptr(far_extents), &filter, &ref, &nearest.x);
        return ref;
    }
};

namespace {
using nav_detail::CrowdParams;

float max_speed_of(const NavMeshAgent& a) { return a.is_stopped ? 0.0f : std::max(a.speed, 0.0f); }

CrowdParams wanted_params(const NavMeshAgent& a, unsigned char flags) {
    return {std::max(a.radius, 0.01f), std::max(a.height, 0.01f), std::max(a.acceleration, 0.0f),
            max_speed_of(a), flags};
}

dtCrowdAgentParams crowd_params(const CrowdParams& c) {
    dtCrowdAgentParams p;
    std::memset(&p, 0, sizeof p);
    p.radius = c.radius;
    p.height = c.height;
    p.maxAcceleration = c.acceleration;
    p.maxSpeed = c.max_speed;
    p.collisionQueryRange = p.radius * 8.0f;     // neighbours and walls it steers around
    p.pathOptimizationRange = p.radius * 15.0f;  // how far ahead it straightens its path
    p.separationWeight = 2.0f;
    p.updateFlags = c.flags;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
}

// On the way an agent avoids the others and keeps apart from them. On the
// last two radii of its way, and while it stands, it steers straight (overlaps
// are still pushed apart): velocity sampling treats the mesh's border like a
// wall a radius away and the separation pushes from neighbours several metres
// off, so either would hold it short of a destination beside a border or
// among units already standing.
//
// Two savings that change nothing visible: an agent that had nobody and no
// wall within its query range at the last step samples no velocities (there
// is nothing to avoid; the crowd finds neighbours and walls for every agent
// each step whatever its flags), and the path is straightened by line of
// sight on one step in kVisibilityEvery per agent (the corners it steers by
// are string-pulled every step anyway).
unsigned char flags_of(const NavMeshAgent& a, float remaining, bool crowded, bool straighten) {
    const bool far = remaining > 2 * std::max(a.radius, 0.01f);
    unsigned char flags = kUpdateFlags;
    if (!far) flags &= ~(DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION);
    if (!crowded) flags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;
    if (!straighten) flags &= ~DT_CROWD_OPTIMIZE_VIS;
    return flags;
}
unsigned char flags_of(const NavMeshAgent& a, float remaining) { return flags_of(a, remaining, true, true); }

// Turns `from` towards the heading of `velocity` (yaw only) by at most
// `max_degrees`.
glm::quat turn_towards(glm::quat from, glm::vec3 velocity, float max_degrees) {
    const float yaw = std::atan2(velocity.x, velocity.z);  // +z forward; +x is a yaw of +90
    const glm::quat to = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
    const float cos_half = std::min(std::abs(glm::dot(from, to)), 1.0f);
    const float angle = glm::degrees(2.0f * std::acos(cos_half));
    if (angle <= max_degrees || angle < 1e-4f) return to;
    return glm::normalize(glm::slerp(from, to, max_degrees / angle));
}
}  // namespace

// ===== Life ================================================================

NavMeshWorld::NavMeshWorld(World& world) : System(world), backend_(std::make_unique<Backend>()) {
    const auto file = nav_settings_file();
    try {
        settings = load_nav_settings(file);
    } catch (const DataError& e) {
        log::error(std::string("navigation: ") + e.what() + "; using the default build settings");
    }
}

NavMeshWorld::~NavMeshWorld() = default;

bool NavMeshWorld::has_mesh() const { return backend_->mesh != nullptr; }
int NavMeshWorld::polygon_count() const { return backend_->polygons; }
int NavMeshWorld::crowd_capacity() const { return backend_->capacity; }
int NavMeshWorld::parked_count() const {
    return static_cast<int>(
        std::count_if(agents_.begin(), agents_.end(), [](const NavMeshAgent* a) { return a->parked_; }));
}
int NavMeshWorld::frozen_count() const {
    return static_cast<int>(
        std::count_if(agents_.begin(), agents_.end(), [](const NavMeshAgent* a) { return a->frozen_; }));
}

int NavMeshWorld::cleared_count() const { return backend_->cleared; }

void NavMeshWorld::scene_loaded() {
    // A scene without ground and agents (a menu) needs no mesh and no message.
    if (world().find_objects_of_type<NavWalkable>().empty() && agents_.empty()) {
        backend_->drop();
        return;
    }
    build();
}

// ===== Building ============================================================

bool NavMeshWorld::build() {
    NavBuildInput input;
    for (NavWalkable* w : world().find_objects_of_type<NavWalkable>())
        input.walkables.push_back({w->transform().local_to_world(), w->size});
    for (NavObstacle* o : world().find_objects_of_type<NavObstacle>())
        input.obstacles.push_back({o->transform().local_to_world(), o->size});
    const NavMeshData data = cached_nav_mesh_data(input, settings);

    // The old mesh goes first: agents keep their destinations for the new one.
    Backend& b = *backend_;
    b.drop();
    for (NavMeshAgent* a : agents_) a->crowd_index_ = -1, a->velocity_ = glm::vec3(0), a->parked_ = false;
    if (data.tile.empty()) {
        log::error("navigation: no nav mesh: " + data.error);
        return false;
    }

    const int size = static_cast<int>(data.tile.size());
    auto* bytes = static_cast<unsigned char*>(dtAlloc(data.tile.size(), DT_ALLOC_PERM));
    std::memcpy(bytes, data.tile.data(), data.tile.size());
    b.mesh = dtAllocNavMesh();
    if (!b.mesh || dtStatusFailed(b.mesh->init(bytes, size, DT_TILE_FREE_DATA))) {
        dtFree(bytes);  // a mesh that refused the tile does not own it
        b.drop();
        log::error("navigation: no nav mesh: Detour refused the tile");
        return false;
    }
    b.query = dtAllocNavMeshQuery();
    if (!b.query || dtStatusFailed(b.query->init(b.mesh, kQueryNodes))) {
        b.drop();
        log::error("navigation: no nav mesh: out of memory for path queries");
        return false;
    }
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(b.mesh)->getTile(0);
    b.bmin = vec(tile->header->bmin);
    b.bmax = vec(tile->header->bmax);
    b.polygons = data.polygons;

    make_crowd(std::max(settings.crowd_capacity, static_cast<int>(agents_.size())));
    for (NavMeshAgent* a : agents_) {
        const bool had_destination = a->goal_ != NavMeshAgent::Goal::None || a->asked_;
        place(*a, a->transform().position());
        if (had_destination && a->crowd_index_ >= 0) {
            a->goal_ = NavMeshAgent::Goal::None;
            a->asked_ = b.find_poly(a->requested_, a->destination_, settings.agent_height) != 0;
        }
    }
    return true;
}

void NavMeshWorld::make_crowd(int capacity) {
    Backend& b = *backend_;
    b.drop_crowd();
    float max_radius = settings.agent_radius;
    for (const NavMeshAgent* a : agents_) max_radius = std::max(max_radius, a->radius);
    b.crowd = dtAllocCrowd();
    // The crowd sizes its neighbour grid from the largest radius (cells of 3
    // radii); doubling it halves the cells each neighbour search visits.
    if (!b.crowd || !b.crowd->init(capacity, max_radius * 2, b.mesh)) {
        b.drop_crowd();
        log::error("navigation: out of memory for a crowd of " + std::to_string(capacity));
        return;
    }
    b.agents = b.crowd->getEditableAgent(0);
    b.capacity = capacity;
    // One avoidance setting for everyone: 7 directions x 2 rings, one pass
    // (15 velocity samples per agent and frame).
    dtObstacleAvoidanceParams p;
    std::memcpy(&p, b.crowd->getObstacleAvoidanceParams(0), sizeof p);
    p.velBias = 0.5f;
    p.adaptiveDivs = 7;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 1;
    b.crowd->setObstacleAvoidanceParams(0, &p);
}

// A full crowd is replaced by one twice its size; every agent keeps its
// place, velocity and destination.
void NavMeshWorld::grow_crowd() {
    Backend& b = *backend_;
    wake_parked_agents();
    struct Kept {
        NavMeshAgent* agent;
        glm::vec3 velocity;
    };
    std::vector<Kept> kept;
    for (NavMeshAgent* a : agents_)
        if (a->crowd_index_ >= 0) kept.push_back({a, vec(b.crowd->getAgent(a->crowd_index_)->vel)});
    make_crowd(std::max(1, b.capacity) * 2);
    for (NavMeshAgent* a : agents_) a->crowd_index_ = -1;
    if (!b.crowd) return;
    for (const Kept& k : kept) {
        NavMeshAgent& a = *k.agent;
        a.settled_ = false;
        a.shifted_ = a.hidden_ = a.refresh_ = a.stale_list_ = false;
        const CrowdParams wanted = wanted_params(a, flags_of(a, 0));
        const dtCrowdAgentParams params = crowd_params(wanted);
        a.crowd_index_ = b.crowd->addAgent(ptr(a.position_), &params);
        if (a.crowd_index_ < 0) continue;
        a.applied_ = wanted;
        dtVcopy(b.crowd->getEditableAgent(a.crowd_index_)->vel, ptr(k.velocity));
        if (a.goal_ == NavMeshAgent::Goal::Walking) {
            glm::vec3 at;
            if (const dtPolyRef ref = b.find_poly(a.target_, at, settings.agent_height))
                b.crowd->requestMoveTarget(a.crowd_index_, ref, ptr(at));
        } else {
            b.crowd->getEditableAgent(a.crowd_index_)->desiredSpeed = 0;
        }
    }
}

// ===== Agents joining and leaving ==========================================

void NavMeshWorld::join(NavMeshAgent& a) {
    if (std::find(agents_.begin(), agents_.end(), &a) != agents_.end()) return;
    agents_.push_back(&a);
    a.nav_ = this;
    a.goal_ = NavMeshAgent::Goal::None;
    a.asked_ = false;
    a.velocity_ = glm::vec3(0);
    a.destination_ = a.transform().position();
    if (has_mesh()) place(a, a.transform().position());
}

void NavMeshWorld::leave(NavMeshAgent& a) {
    if (a.crowd_index_ >= 0 && backend_->crowd) {
        note_neighbour_gone(a.crowd_index_);
        backend_->crowd->removeAgent(a.crowd_index_);
    }
    a.crowd_index_ = -1;
    a.parked_ = false;
    a.goal_ = NavMeshAgent::Goal::None;
    a.asked_ = false;
    a.velocity_ = glm::vec3(0);
    a.nav_ = nullptr;
    std::erase(agents_, &a);
}

void NavMeshWorld::place(NavMeshAgent& a, glm::vec3 position) {
    Backend& b = *backend_;
    wake_parked_agents();  // a parked agent's slot looks free to the crowd
    if (a.crowd_index_ >= 0 && b.crowd) {
        note_neighbour_gone(a.crowd_index_);
        b.crowd->removeAgent(a.crowd_index_);
    }
    a.crowd_index_ = -1;
    a.settled_ = false;
    a.shifted_ = a.hidden_ = a.refresh_ = a.stale_list_ = false;
    glm::vec3 at;
    if (!b.crowd || !b.find_poly(position, at, settings.agent_height)) return;
    const CrowdParams wanted = wanted_params(a, flags_of(a, 0));
    const dtCrowdAgentParams params = crowd_params(wanted);
    int index = b.crowd->addAgent(ptr(at), &params);
    if (index < 0) {
        grow_crowd();
        if (!b.crowd) return;
        index = b.crowd->addAgent(ptr(at), &params);
    }
    if (index < 0) return;
    a.crowd_index_ = index;
    a.applied_ = wanted;
    a.position_ = vec(b.agent(index).npos);
    a.velocity_ = glm::vec3(0);
    b.agent(index).desiredSpeed = 0;
    if (a.goal_ == NavMeshAgent::Goal::None && !a.asked_) a.destination_ = a.position_;
    write_position(a, a.position_);
}

// The transform's world position, read afresh only when it (or a parent)
// changed since the agent last read or wrote it.
glm::vec3 NavMeshWorld::read_position(NavMeshAgent& a) {
    const Transform& t = a.transform();
    if (a.seen_at_ == 0 || t.moved_since(a.seen_at_)) {
        a.seen_position_ = t.position();
        a.seen_at_ = Transform::pose_clock();
    }
    return a.seen_position_;
}

void NavMeshWorld::write_position(NavMeshAgent& a, glm::vec3 position) {
    Transform& t = a.transform();
    t.set_position(position);
    // A root's world position is exactly the value set; a child's goes
    // through its parent's matrices, so it is read afresh next time.
    a.seen_at_ = t.parent() ? 0 : Transform::pose_clock();
    a.seen_position_ = position;
}

void NavMeshWorld::halt(NavMeshAgent& a) {
    if (a.crowd_index_ < 0 || !backend_->crowd) return;
    backend_->crowd->resetMoveTarget(a.crowd_index_);
    backend_->crowd->getEditableAgent(a.crowd_index_)->desiredSpeed = 0;
}

bool NavMeshWorld::nearest_point(glm::vec3 point, glm::vec3& on_mesh) const {
    glm::vec3 at;
    if (!backend_->find_poly(point, at, settings.agent_height)) return false;
    on_mesh = at;
    return true;
}

// ===== Frame ===============================================================

void NavMeshWorld::navigation_step(float dt) {
    Backend& b = *backend_;
    if (!b.crowd) return;
    // Parked agents are woken as they come (a placing on the way wakes them all).
    for (NavMeshAgent* a : agents_) {
        a->held_apart_ = a->frozen_;
        const bool was_parked = wake(*a);
        if (a->crowd_index_ >= 0) apply_requests(*a, was_parked);
    }
    if (dt > 0) {
        b.cleared = 0;
        if (parking) park_standing_agents(dt);
        b.lists_stale = false;
        b.crowd->update(dt, nullptr);
        for (NavMeshAgent* a : agents_)
            if (a->frozen_) b.agent(a->crowd_index_).state = DT_CROWDAGENT_STATE_WALKING;
    }
    ++b.steps;
    for (NavMeshAgent* a : agents_)
        if (a->crowd_index_ >= 0 && !a->parked_ && !a->frozen_) read_back(*a, dt);
}

// Leaves out of the coming crowd step every agent for which the step is a
// fixed point and which no other agent could notice (docs/navigation.md,
// Parking). Walkers are the agents that move by themselves: with a target, a
// velocity or a desired velocity, just placed, or moved by the last step.
// Standing agents that overlap a listed neighbour (or may overlap an unlisted
// one, their list being full) are pushed this step; so, in turn, may be those
// within both radii plus kStepReach of anyone who moves. A standing agent
// parks when
//  - nothing moves it: it is none of those, and everyone who may move is
//    farther than both radii plus kStepReach;
//  - its neighbour list (kept while parked) is what a step would find: no
//    listed agent has moved since the list was made (none is a walker), it
//    names nobody who left, and no radius or height changed;
//  - no walker would list it and it would list no walker: each is farther
//    than the larger of the two neighbour ranges.
// Walkers find it again as a neighbour the step they come within their range,
// as they would have. Standing agents beside it miss it from their lists; they
// note that (hidden_) for the step they set off, when their list decides
// whether they sample velocities.
void NavMeshWorld::park_standing_agents(float dt) {
    Backend& b = *backend_;
    enum : unsigned char { kStill = 0, kWalks = 1, kPushed = 2 };
    Backend::Movers& movers = b.movers;  // walkers first, then the pushed
    std::vector<std::pair<NavMeshAgent*, dtCrowdAgent*>>& standing = b.standing;
    std::vector<unsigned char>& kind = b.kind;  // by crowd slot
    movers.clear(agents_.size());
    standing.clear();
    kind.assign(static_cast<size_t>(b.capacity), kStill);
    const auto dist_sq = [&movers](const dtCrowdAgent* ag, size_t m) {
        const float dx = ag->npos[0] - movers.x[m], dz = ag->npos[2] - movers.z[m];
        return dx * dx + dz * dz;
    };
    float longest = 0;  // the farthest any walker can walk this step
    for (NavMeshAgent* a : agents_) {
        if (a->crowd_index_ < 0) continue;
        dtCrowdAgent* ag = &b.agent(a->crowd_index_);
        const bool stands = a->settled_ && !a->shifted_ && ag->state == DT_CROWDAGENT_STATE_WALKING &&
                            ag->targetState == DT_CROWDAGENT_TARGET_NONE && dtVlenSqr(ag->vel) == 0 &&
                            dtVlenSqr(ag->dvel) == 0;
        if (!stands) {
            // Its speed grows by at most its acceleration over the step.
            const float walk =
                (dtVlen(ag->vel) + std::max(ag->params.maxAcceleration, 0.0f) * dt) * dt + kRangeSlack;
            longest = std::max(longest, walk);
            movers.add(*ag, a->crowd_index_, walk);
            kind[static_cast<size_t>(a->crowd_index_)] = kWalks;
            a->hidden_ = false;  // see below
        } else {
            standing.emplace_back(a, ag);
        }
    }
    const size_t walkers = movers.size();
    // The pushed: overlapping ones (a full list may leave one out, so then
    // everyone is looked at), then those a walker or an overlapping one may reach.
    for (auto [a, ag] : standing) {
        bool apart = true;
        if (ag->nneis < DT_CROWDAGENT_MAX_NEIGHBOURS && !a->stale_list_) {
            for (int j = 0; apart && j < ag->nneis; ++j) {
                const float touch = ag->params.radius + b.agent(ag->neis[j].idx).params.radius;
                apart = ag->neis[j].dist > touch * touch;
            }
        } else if (a->held_apart_ && !b.lists_stale) {
            // Held still at the last step, it was apart from everyone then and
            // nobody could reach its touch; no size changed since. (Anyone
            // placed since is a walker, whose touch the walkers' look below
            // finds.)
        } else {
            for (const NavMeshAgent* o : agents_) {
                if (o == a || o->crowd_index_ < 0) continue;
                const dtCrowdAgent& og = b.agent(o->crowd_index_);
                const float touch = ag->params.radius + og.params.radius;
                const float dx = ag->npos[0] - og.npos[0], dz = ag->npos[2] - og.npos[2];
                if (dx * dx + dz * dz <= touch * touch) apart = false;
            }
        }
        if (apart) continue;
        movers.add(*ag, a->crowd_index_);
        kind[static_cast<size_t>(a->crowd_index_)] = kPushed;
    }
    // One look from each standing agent at the walkers and the overlapping
    // ones finds both whom they may push and who is within a walker's reach.
    // Neither is farther than `reach`; a still agent whose clearance from the
    // last check outlasts how far they moved since, and that is farther than
    // it from each new one, is out of reach of all without a look at each.
    const size_t overlapping = movers.size();
    // How far the crowd's collision pass can push anyone this step
    // (docs/navigation.md, Parking): not at all when no two walkers can come
    // within touch by walking and no standing agent overlaps another;
    // otherwise it grows from the deepest overlap the walkers can reach.
    // While a walker's stride plus twice that push stays within kStepReach,
    // a standing agent is pushed only when a walker's stride plus twice the
    // push reaches it. A walker's stride alone reaching a standing agent adds
    // that overlap to the push; then everyone within kStepReach is pushed as
    // before. That is known only once all are measured, so those that only
    // kStepReach would push wait in `may_push`.
    float shove = 0;
    bool strides = parking_strides && overlapping == walkers;
    if (strides) {
        float deepest = 0;
        for (size_t m = 0; m < walkers; ++m)
            for (size_t n = m + 1; n < walkers; ++n) {
                const float dx = movers.x[m] - movers.x[n], dz = movers.z[m] - movers.z[n];
                const float d = dx * dx + dz * dz, touch = movers.stride[m] + movers.stride[n];
                if (d < touch * touch) deepest = std::max(deepest, touch - std::sqrt(d));
            }
        float nudge = 0;  // 0.01 of the fastest desired speed, for two on top of each other
        for (size_t m = 0; deepest > 0 && m < walkers; ++m) {
            const dtCrowdAgent& ag = b.agent(movers.slot[m]);
            nudge = std::max(nudge, 0.01f * std::max(dtVlen(ag.dvel), ag.params.maxSpeed) + 1e-4f);
        }
        // Four passes; each moves an agent by at most 0.35 of its deepest
        // overlap (or, for two on top of each other, 0.01 of its desired
        // speed), and deepens any overlap by at most twice that.
        for (int pass = 0; deepest > 0 && pass < 4; ++pass) {
            const float most = std::max(0.35f * deepest, nudge);
            shove += most;
            deepest += 2 * most;
        }
        shove = shove > 0 ? shove * 1.001f + kRangeSlack : 0.0f;
        strides = longest + 2 * shove <= kStepReach;
    }
    bool stride_reaches = !strides;  // kStepReach decides for everyone
    b.may_push.clear();
    std::vector<Backend::Clearance>& clearance = b.clearance;
    if (clearance.size() != static_cast<size_t>(b.capacity)) {
        clearance.assign(static_cast<size_t>(b.capacity), {});
        b.was_moving.clear();
    }
    const auto moved_since = [&clearance](int slot, float x, float z) {
        const Backend::Clearance& c = clearance[static_cast<size_t>(slot)];
        return std::sqrt((x - c.x) * (x - c.x) + (z - c.z) * (z - c.z));
    };
    // The farthest any walker (overlapping one) of the last check has moved
    // since, and those that were not one then.
    float walked = 0, shoved = 0;
    b.new_walkers.clear();
    b.new_overlapping.clear();
    for (size_t m = 0; m < overlapping; ++m) {
        const int slot = movers.slot[m];
        const Backend::Clearance& c = clearance[static_cast<size_t>(slot)];
        const bool walks = m < walkers;
        if (c.was != (walks ? kWalks : kPushed) || c.touch != movers.touch[m] || c.range != movers.range[m])
            (walks ? b.new_walkers : b.new_overlapping).push_back(m);
        else
            (walks ? walked : shoved) =
                std::max(walks ? walked : shoved, moved_since(slot, movers.x[m], movers.z[m]));
    }
    // How much farther than the check's distance each is: within its touch,
    // and for a walker also within either neighbour range.
    const auto beyond_walker = [&](const dtCrowdAgent* ag, size_t m, float d) {
        const float touch = ag->params.radius + movers.touch[m];
        const float reach = std::max(ag->params.collisionQueryRange, movers.range[m]) + kRangeSlack;
        return std::sqrt(d) - std::max(touch, reach) - kClearSlack;
    };
    const auto beyond_overlapping = [&](const dtCrowdAgent* ag, size_t m, float d) {
        return std::sqrt(d) - (ag->params.radius + movers.touch[m]) - kClearSlack;
    };
    std::vector<unsigned char>& near = b.near;  // by place in `standing`: within a walker's reach
    near.assign(standing.size(), 0);
    for (size_t i = 0; i < standing.size(); ++i) {
        auto [a, ag] = standing[i];
        unsigned char& k = kind[static_cast<size_t>(a->crowd_index_)];
        Backend::Clearance& c = clearance[static_cast<size_t>(a->crowd_index_)];
        if (k != kStill || c.touch != ag->params.radius + kStepReach ||
            c.range != ag->params.collisionQueryRange)
            c.walkers = c.overlapping = -1;
        if (k != kStill) continue;
        if (parking_clearances && c.walkers > 0 && c.overlapping > 0) {
            const float own_move = moved_since(a->crowd_index_, ag->npos[0], ag->npos[2]);
            c.walkers -= walked + own_move;
            c.overlapping -= shoved + own_move;
            for (size_t j = 0; c.walkers > 0 && j < b.new_walkers.size(); ++j) {
                const size_t m = b.new_walkers[j];
                c.walkers = std::min(c.walkers, beyond_walker(ag, m, dist_sq(ag, m)));
            }
            for (size_t j = 0; c.overlapping > 0 && j < b.new_overlapping.size(); ++j) {
                const size_t m = b.new_overlapping[j];
                c.overlapping = std::min(c.overlapping, beyond_overlapping(ag, m, dist_sq(ag, m)));
            }
            if (c.walkers > 0 && c.overlapping > 0) {
                ++b.cleared;
                continue;  // neither pushed nor within a walker's reach
            }
        }
        const float own = ag->params.collisionQueryRange, radius = ag->params.radius;
        bool pushed = false, in_reach = false, by_stride = false;
        c.walkers = c.overlapping = std::numeric_limits<float>::infinity();
        c.x = ag->npos[0], c.z = ag->npos[2];  // measured from here
        c.touch = radius + kStepReach, c.range = own;
        for (size_t m = 0; m < walkers; ++m) {
            const float d = dist_sq(ag, m);
            const float touch = radius + movers.touch[m];
            const float reach = std::max(own, movers.range[m]) + kRangeSlack;
            const bool touches = d <= touch * touch;
            pushed |= touches;
            if (touches && !stride_reaches) {
                const float stride = radius + movers.stride[m];
                const float reach_pushed = stride + 2 * shove;
                stride_reaches = d <= stride * stride;
                by_stride |= d <= reach_pushed * reach_pushed;
            }
            in_reach |= d <= reach * reach;
            c.walkers = std::min(c.walkers, beyond_walker(ag, m, d));
        }
        for (size_t m = walkers; m < overlapping; ++m) {
            const float d = dist_sq(ag, m);
            const float touch = radius + movers.touch[m];
            pushed |= d <= touch * touch;
            c.overlapping = std::min(c.overlapping, beyond_overlapping(ag, m, d));
        }
        near[i] = in_reach;
        if (!pushed) continue;
        if (!stride_reaches && !by_stride) {
            b.may_push.push_back(i);
            continue;
        }
        c.walkers = c.overlapping = -1;
        movers.add(*ag, a->crowd_index_);
        k = kPushed;
    }
    // A stride reached someone: all within kStepReach of a walker are pushed.
    if (stride_reaches) {
        for (const size_t i : b.may_push) {
            auto [a, ag] = standing[i];
            const size_t slot = static_cast<size_t>(a->crowd_index_);
            clearance[slot].walkers = clearance[slot].overlapping = -1;
            movers.add(*ag, a->crowd_index_);
            kind[slot] = kPushed;
        }
    }
    // Who walks or overlaps, where and how wide, for the next check (a
    // still agent's own place and size are kept from when it was measured).
    for (const int slot : b.was_moving) clearance[static_cast<size_t>(slot)].was = kStill;
    b.was_moving.clear();
    for (size_t m = 0; m < overlapping; ++m) {
        Backend::Clearance& c = clearance[static_cast<size_t>(movers.slot[m])];
        c.x = movers.x[m], c.z = movers.z[m];
        c.touch = movers.touch[m], c.range = movers.range[m];
        c.was = m < walkers ? kWalks : kPushed;
        c.walkers = c.overlapping = -1;
        b.was_moving.push_back(movers.slot[m]);
    }
    int parked = 0, frozen = 0;
    for (size_t i = 0; i < standing.size(); ++i) {
        auto [a, ag] = standing[i];
        const bool hidden = a->hidden_;
        a->hidden_ = false;  // see below
        if (kind[static_cast<size_t>(a->crowd_index_)] != kStill) continue;
        // The pushed ones (walkers and overlapping ones were looked at above).
        bool untouched = true;
        for (size_t m = overlapping; untouched && m < movers.size(); ++m) {
            const float touch = ag->params.radius + movers.touch[m];
            untouched = dist_sq(ag, m) > touch * touch;
        }
        if (!untouched) continue;
        // Out of every walker's reach and its list current: it parks. Out of
        // reach but its list out of date: it takes a step to bring the list
        // up to date. Within a walker's reach: others see it where it stands,
        // and since nothing can move it, it is held still.
        bool current = !a->refresh_ && !a->stale_list_ && !b.lists_stale &&
                       ag->nneis < DT_CROWDAGENT_MAX_NEIGHBOURS;  // a full list may miss someone
        for (int j = 0; current && j < ag->nneis; ++j)
            current = kind[static_cast<size_t>(ag->neis[j].idx)] != kWalks;
        if (!near[i] && current) {
            ag->active = false;
            a->parked_ = true;
            a->hidden_ = hidden;
            ++parked;
        } else if (near[i]) {
            ag->state = DT_CROWDAGENT_STATE_INVALID;
            a->frozen_ = a->stale_list_ = true;
            ++frozen;
        }
    }
    // Those taking part note a parked agent their neighbour search would
    // have found (the crowd's test: within range across, heights overlapping);
    // walkers have none within their range. Parked agents keep theirs (the
    // others' notes were cleared above). A frozen one notes whether a step
    // would have listed anyone at all.
    const auto lists = [](const dtCrowdAgent* t, const dtCrowdAgent* s) {
        float diff[3];
        dtVsub(diff, t->npos, s->npos);
        if (std::fabs(diff[1]) >= (t->params.height + s->params.height) / 2.0f) return false;
        diff[1] = 0;
        return dtVlenSqr(diff) <= dtSqr(t->params.collisionQueryRange);
    };
    if (parked == 0 && frozen == 0) return;
    for (auto [t, tg] : standing) {
        if (t->parked_) continue;
        if (t->frozen_) {
            // The walkers first: a walker near it is most often the one listed.
            for (size_t m = 0; !t->hidden_ && m < walkers; ++m)
                t->hidden_ = lists(tg, &b.agent(movers.slot[m]));
            for (const NavMeshAgent* o : agents_)
                if (!t->hidden_ && o != t && o->crowd_index_ >= 0 && lists(tg, &b.agent(o->crowd_index_))) {
                    t->hidden_ = true;
                    break;
                }
            continue;
        }
        if (parked == 0) continue;
        for (auto [s, sg] : standing)
            if (s->parked_ && lists(tg, sg)) {
                t->hidden_ = true;
                break;
            }
    }
}

// The agent in crowd slot `index` leaves it (or is placed anew): neighbour
// lists naming it are out of date, so their owners take part in the next step.
void NavMeshWorld::note_neighbour_gone(int index) {
    const Backend& b = *backend_;
    for (NavMeshAgent* o : agents_) {
        if (o->crowd_index_ < 0) continue;
        const dtCrowdAgent& og = b.agent(o->crowd_index_);
        for (int j = 0; j < og.nneis; ++j)
            if (og.neis[j].idx == index) o->refresh_ = true;
    }
}

bool NavMeshWorld::wake(NavMeshAgent& a) {
    a.frozen_ = false;  // its state is back to walking since the step
    if (!a.parked_) return false;
    a.parked_ = false;
    if (backend_->crowd && a.crowd_index_ >= 0) backend_->agent(a.crowd_index_).active = true;
    return true;
}

void NavMeshWorld::wake_parked_agents() {
    for (NavMeshAgent* a : agents_) wake(*a);
}

// Before the crowd moves: moves of the transform by others, this frame's
// destination, and changed settings.
//
// An agent the last step left out that was not moved, not asked again and
// whose settings and goal are those of the last full look is skipped: that
// look ended on a fixed point (the arrival check cannot fire right after it,
// and the parameters it pushed are the ones it would push again), and
// nothing the look reads has changed since, the crowd having left the agent
// alone and no read-back having run for it.
void NavMeshWorld::apply_requests(NavMeshAgent& a, bool was_parked) {
    using Goal = NavMeshAgent::Goal;
    const glm::vec3 at = read_position(a);
    const glm::vec3 moved = at - a.position_;
    if (glm::dot(moved, moved) > kMovedSq) {
        // Someone moved the object: the agent follows it and finds its way on from there.
        const bool had_destination = a.goal_ != Goal::None;
        place(a, at);
        if (a.crowd_index_ < 0) return;
        if (had_destination) a.goal_ = Goal::None, a.asked_ = true;
        was_parked = false;
    }
    if (was_parked && !a.asked_ && a.goal_ != Goal::Walking && a.held() == a.held_) return;
    // An arrived agent holds its place: pushed off it, once at rest, it walks back.
    if (a.goal_ == Goal::Arrived && a.velocity_ == glm::vec3(0) &&
        glm::distance(a.position_, a.target_) >
            std::max(a.stopping_distance, kArrivalTolerance) + kRejoinSlack)
        a.asked_ = true;
    if (a.asked_) start_walk(a);
    sync_params(a);
    a.held_ = a.held();
}

void NavMeshWorld::start_walk(NavMeshAgent& a) {
    using Goal = NavMeshAgent::Goal;
    a.asked_ = false;
    const float stop = std::max(a.stopping_distance, kArrivalTolerance);
    const bool same =
        a.goal_ != Goal::None && glm::distance(a.destination_, a.target_) < NavMeshAgent::kSamePoint;
    if (same && a.goal_ == Goal::Walking) return;
    if (same && glm::distance(a.position_, a.target_) <= stop + kRejoinSlack) return;  // still there
    a.target_ = a.destination_;
    a.remaining_ = glm::distance(a.position_, a.target_);
    a.remaining_known_ = true;
    glm::vec3 on_mesh;
    const dtPolyRef ref =
        a.remaining_ <= stop ? 0 : backend_->find_poly(a.target_, on_mesh, settings.agent_height);
    if (!ref || !backend_->crowd->requestMoveTarget(a.crowd_index_, ref, ptr(on_mesh))) {
        a.goal_ = a.remaining_ <= stop ? Goal::Arrived : Goal::Failed;  // no path, no movement
        halt(a);
        return;
    }
    a.goal_ = Goal::Walking;
}

void NavMeshWorld::sync_params(NavMeshAgent& a) {
    Backend& b = *backend_;
    const dtCrowdAgent& ag = b.agent(a.crowd_index_);
    // The crowd looks at the straightening flag only while finding the
    // corners of a path; an agent without a target keeps the flag it has, so
    // a standing agent's parameters stay as they are.
    const bool straighten = ag.targetState == DT_CROWDAGENT_TARGET_NONE
                                ? (a.applied_.flags & DT_CROWD_OPTIMIZE_VIS) != 0
                                : (b.steps + static_cast<unsigned>(a.crowd_index_)) % kVisibilityEvery == 0;
    const float remaining = a.goal_ == NavMeshAgent::Goal::Walking ? a.remaining_ : 0.0f;
    // A parked agent is missing from the neighbour lists of those standing
    // beside it; a step without parking would have listed it. Without a way
    // to go an agent steers straight whatever is around it (flags_of), so a
    // standing agent's neighbours and walls are not read.
    const bool crowded =
        remaining > 0 && ((!a.stale_list_ && ag.nneis > 0) || ag.boundary.getSegmentCount() > 0 || a.hidden_);
    const unsigned char flags = flags_of(a, remaining, crowded, straighten);
    const CrowdParams wanted = wanted_params(a, flags);
    if (wanted == a.applied_) return;
    if (wanted.radius != a.applied_.radius || wanted.height != a.applied_.height) b.lists_stale = true;
    const dtCrowdAgentParams p = crowd_params(wanted);
    b.crowd->updateAgentParameters(a.crowd_index_, &p);
    a.applied_ = wanted;
}

// After the crowd moved: position, velocity, remaining distance, arrival,
// and the transform.
void NavMeshWorld::read_back(NavMeshAgent& a, float dt) {
    using Goal = NavMeshAgent::Goal;
    const dtCrowdAgent* ag = &backend_->agent(a.crowd_index_);
    if (dt > 0) {
        a.shifted_ = vec(ag->npos) != a.position_;
        a.settled_ = true;
        a.refresh_ = a.stale_list_ = false;  // its neighbour list is fresh
    }
    a.position_ = vec(ag->npos);
    a.velocity_ = vec(ag->vel);

    if (a.goal_ == Goal::Walking) {
        if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
            a.goal_ = Goal::Failed;  // unreachable: it stays where it is
            halt(a);
        } else {
            // Along the corners the crowd steers by; the path's end is among
            // them when the last carries the end flag (or none is left).
            float d = 0;
            glm::vec3 from = a.position_;
            for (int i = 0; i < ag->ncorners; ++i) {
                const glm::vec3 c = vec(&ag->cornerVerts[static_cast<size_t>(i) * 3]);
                d += glm::distance(from, c);
                from = c;
            }
            const bool end_seen =
                ag->ncorners == 0 || (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
            if (ag->ncorners == 0) d = glm::distance(a.position_, vec(ag->corridor.getTarget()));
            // While the full path is still being searched, the corridor ends short of the target.
            if (ag->targetState != DT_CROWDAGENT_TARGET_VALID)
                d += glm::distance(vec(ag->corridor.getTarget()), a.target_);
            a.remaining_ = d;
            a.remaining_known_ = end_seen;
            // Brake in time to come to rest at the stopping distance.
            const float speed = glm::length(a.velocity_);
            const float braking = a.acceleration > 0 ? speed * speed / (2 * a.acceleration) : 0.0f;
            const float stop = std::max(a.stopping_distance, kArrivalTolerance) + braking;
            if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && d <= stop &&
                (end_seen || a.remaining_distance() <= stop)) {
                // A path that could only come near: its end was the destination.
                if (ag->partial) a.target_ = a.destination_ = vec(ag->corridor.getTarget());
                a.goal_ = Goal::Arrived;
                halt(a);
            }
        }
    }

    if (read_position(a) != a.position_) write_position(a, a.position_);
    // Turning starts from the transform's rotation as it is, so a rotation a
    // behaviour set stays while the agent stands and is turned from gradually.
    const glm::vec3 flat{a.velocity_.x, 0, a.velocity_.z};
    if (a.update_rotation && glm::dot(flat, flat) > kTurnSpeed * kTurnSpeed) {
        Transform& t = a.transform();
        t.set_rotation(turn_towards(t.rotation(), flat, std::max(a.angular_speed, 0.0f) * dt));
        // Its own rotation leaves its world position as it was.
        if (a.seen_at_ != 0) a.seen_at_ = Transform::pose_clock();
    }
}

// The remaining length of the whole path, for when its end lies beyond the
// corners the crowd looks at.
float NavMeshWorld::path_length(const NavMeshAgent& a) const {
    const Backend& b = *backend_;
    if (a.crowd_index_ < 0 || !b.crowd) return glm::distance(a.position_, a.target_);
    const dtCrowdAgent* ag = b.crowd->getAgent(a.crowd_index_);
    const glm::vec3 end = vec(ag->corridor.getTarget());
    int count = 0;
    b.query->findStraightPath(ptr(a.position_), ptr(end), ag->corridor.getPath(), ag->corridor.getPathCount(),
                              b.straight, b.straight_flags, b.straight_refs, &count, kMaxStraightPath);
    float d = 0;
    glm::vec3 from = a.position_;
    for (int i = 0; i < count; ++i) {
        const glm::vec3 c = vec(&b.straight[static_cast<size_t>(i) * 3]);
        d += glm::distance(from, c);
        from = c;
    }
    if (count == kMaxStraightPath) d += glm::distance(from, end);  // a path longer than the buffer
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) d += glm::distance(end, a.target_);
    return d;
}

}  // namespace ff
