#include "engine/physics/Physics.hpp"

#include "engine/physics/Collider.hpp"
#include "engine/scene/SceneObject.hpp"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace engine {

// A collider's record in the collision world.
struct Physics::Body {
    Collider* collider = nullptr;
    uint64_t serial = 0;
    btCollisionObject object;
    std::unique_ptr<btCollisionShape> shape;
    ColliderShape made; // what `shape` was made for
    Vec3 scale{};
    Mat4 placed; // the transform it was last placed at
    int layer = 0;
    bool trigger = false;
    bool hasShape = false;
};

namespace {

Collider* ColliderOf(const btCollisionObject* o) {
    return static_cast<Collider*>(o->getUserPointer());
}

bool SameMatrix(const Mat4& a, const Mat4& b) {
    return a.m == b.m;
}

btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// A shape for the collider at the object's world scale `s`.
std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& c, Vec3 s) {
    Vec3 a{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    switch (c.kind) {
    case ColliderKind::Box: {
        Vec3 half{std::max(c.size.x * a.x, 1e-6f) / 2, std::max(c.size.y * a.y, 1e-6f) / 2,
                  std::max(c.size.z * a.z, 1e-6f) / 2};
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        // NOTE: Bullet's default margin (0.04) is large beside page-sized boxes.
        box->setMargin(std::min(0.04f, 0.1f * std::min({half.x, half.y, half.z})));
        return box;
    }
    case ColliderKind::Sphere:
        return std::make_unique<btSphereShape>(
            std::max(c.radius * std::max({a.x, a.y, a.z}), 1e-6f));
    case ColliderKind::Capsule: {
        int d = std::clamp(c.direction, 0, 2);
        float along = d == 0 ? a.x : d == 1 ? a.y : a.z;
        float across = d == 0   ? std::max(a.y, a.z)
                       : d == 1 ? std::max(a.x, a.z)
                                : std::max(a.x, a.y);
        float radius = std::max(c.radius * across, 1e-6f);
        float between = std::max(c.height * along - 2 * radius, 0.0f);
        if (d == 0) {
            return std::make_unique<btCapsuleShapeX>(radius, between);
        }
        if (d == 2) {
            return std::make_unique<btCapsuleShapeZ>(radius, between);
        }
        return std::make_unique<btCapsuleShape>(radius, between);
    }
    }
    return nullptr;
}

} // namespace

struct Physics::Impl {
    // Only pairs that can report reach the narrow phase.
    struct Filter : btOverlapFilterCallback {
        const Physics* physics = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return Weighs(ColliderOf(static_cast<btCollisionObject*>(p0->m_clientObject)),
                          ColliderOf(static_cast<btCollisionObject*>(p1->m_clientObject)));
        }
        bool Weighs(const Collider* a, const Collider* b) const {
            return a && b && (a->isTrigger || b->isTrigger) && &a->Object() != &b->Object() &&
                   physics->LayersCollide(a->Object().Layer(), b->Object().Layer());
        }
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    Filter filter;
};

Physics::Physics(World& world) : world_(world), impl_(std::make_unique<Impl>()) {
    impl_->filter.physics = this;
    impl_->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&impl_->filter);
    world_.AddSystem(this);
}

Physics::~Physics() {
    world_.RemoveSystem(this);
    for (const auto& b : bodies_) {
        impl_->world.removeCollisionObject(&b->object);
        b->collider->body_ = nullptr;
    }
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        return;
    }
    uint32_t bitA = 1u << a, bitB = 1u << b;
    ignored_[a] = ignore ? ignored_[a] | bitB : ignored_[a] & ~bitB;
    ignored_[b] = ignore ? ignored_[b] | bitA : ignored_[b] & ~bitA;
    refilter_ = true;
}

bool Physics::LayersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        return true;
    }
    return (ignored_[a] & (1u << b)) == 0;
}

size_t Physics::ColliderCount() const {
    return bodies_.size();
}

void Physics::Add(Collider* collider) {
    if (collider->body_) {
        return;
    }
    auto owned = std::make_unique<Body>();
    Body* b = owned.get();
    b->collider = collider;
    b->serial = nextSerial_++;
    b->object.setUserPointer(collider);
    b->object.setCollisionFlags(
        btCollisionObject::CF_KINEMATIC_OBJECT |
        (collider->isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    b->object.setActivationState(DISABLE_DEACTIVATION);
    collider->body_ = b;
    bodies_.push_back(std::move(owned));
    Place(*b, true);
}

void Physics::Remove(Collider* collider) {
    auto* b = static_cast<Body*>(collider->body_);
    if (!b) {
        return;
    }
    uint64_t serial = b->serial;
    if (b->hasShape) {
        impl_->world.removeCollisionObject(&b->object);
    }
    collider->body_ = nullptr;
    std::erase_if(bodies_, [b](const std::unique_ptr<Body>& owned) { return owned.get() == b; });
    // NOTE: its pairs go silently; nothing is told of a collider that has left.
    std::erase_if(overlapping_,
                  [serial](const Pair& p) { return p.first == serial || p.second == serial; });
}

void Physics::Place(Body& b, bool force) {
    const Transform& t = b.collider->GetTransform();
    Mat4 m = t.LocalToWorld();
    ColliderShape wanted = b.collider->Shape();
    int layer = b.collider->Object().Layer();
    bool trigger = b.collider->isTrigger;
    // NOTE: the broad phase weighs a pair once, when it first forms; what decides it (layer,
    // trigger) changing means the body enters the world again to be weighed anew.
    if (b.hasShape && (layer != b.layer || trigger != b.trigger || refilter_)) {
        impl_->world.removeCollisionObject(&b.object);
        b.hasShape = false;
    }
    b.layer = layer;
    b.trigger = trigger;
    b.object.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                               (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    if (!force && b.hasShape && SameMatrix(m, b.placed) && wanted == b.made) {
        // NOTE: told even when still: the broad phase moves a body it has not heard of for two
        // steps to its tree of resting bodies, and taking it back from there when it moves
        // again allocates. A scene animated per frame has steps between its frames.
        impl_->world.updateSingleAabb(&b.object);
        return;
    }
    b.placed = m;
    Vec3 cx = m.MultiplyVector({1, 0, 0}), cy = m.MultiplyVector({0, 1, 0}),
         cz = m.MultiplyVector({0, 0, 1});
    Vec3 scale{cx.Length(), cy.Length(), cz.Length()};
    Vec3 ux = scale.x > 1e-12f ? cx / scale.x : Vec3{1, 0, 0};
    Vec3 uy = scale.y > 1e-12f ? cy / scale.y : Vec3{0, 1, 0};
    Vec3 uz = scale.z > 1e-12f ? cz / scale.z : Vec3{0, 0, 1};
    // NOTE: a turning object's scale wobbles in the last bits of its matrix; a shape is made
    // anew only for a change of scale one can see, not every step.
    bool rescaled = Vec3::Distance(scale, b.scale) > 1e-4f * std::max(1e-3f, b.scale.Length());
    if (!b.hasShape || !(wanted == b.made) || rescaled) {
        if (b.hasShape) {
            impl_->world.removeCollisionObject(&b.object);
        }
        b.shape = MakeShape(wanted, scale);
        b.made = wanted;
        b.scale = scale;
        b.object.setCollisionShape(b.shape.get());
        b.object.setWorldTransform(
            btTransform(btMatrix3x3(ux.x, uy.x, uz.x, ux.y, uy.y, uz.y, ux.z, uy.z, uz.z),
                        ToBt(m.MultiplyPoint(wanted.center))));
        impl_->world.addCollisionObject(&b.object);
        b.hasShape = true;
        return;
    }
    b.object.setWorldTransform(
        btTransform(btMatrix3x3(ux.x, uy.x, uz.x, ux.y, uy.y, uz.y, ux.z, uy.z, uz.z),
                    ToBt(m.MultiplyPoint(wanted.center))));
    impl_->world.updateSingleAabb(&b.object);
}

void Physics::SyncTransforms() {
    // Colliders of objects marked for destruction leave now, not at the end of the frame.
    leaving_.clear();
    for (const auto& b : bodies_) {
        if (b->collider->Object().MarkedForDestroy()) {
            leaving_.push_back(b.get());
        }
    }
    for (Body* b : leaving_) {
        Remove(b->collider);
    }
    for (const auto& b : bodies_) {
        Place(*b, false);
    }
    refilter_ = false;
}

Physics::Body* Physics::Live(uint64_t serial) const {
    auto it =
        std::lower_bound(bodies_.begin(), bodies_.end(), serial,
                         [](const std::unique_ptr<Body>& b, uint64_t s) { return b->serial < s; });
    if (it == bodies_.end() || (*it)->serial != serial) {
        return nullptr;
    }
    Collider* c = (*it)->collider;
    return c->Destroyed() || c->Object().MarkedForDestroy() ? nullptr : it->get();
}

namespace {

// Whether two bodies' shapes meet. Only a yes or no is wanted, so no contact points and no
// depth: spheres by their centres, the rest by the distance between their shapes' cores less
// their margins (GJK alone; it stops early once the cores meet).
bool Touching(const btCollisionObject& a, const btCollisionObject& b) {
    const auto* sa = static_cast<const btConvexShape*>(a.getCollisionShape());
    const auto* sb = static_cast<const btConvexShape*>(b.getCollisionShape());
    const btTransform& ta = a.getWorldTransform();
    const btTransform& tb = b.getWorldTransform();
    if (sa->getShapeType() == SPHERE_SHAPE_PROXYTYPE &&
        sb->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        btScalar reach = static_cast<const btSphereShape*>(sa)->getRadius() +
                         static_cast<const btSphereShape*>(sb)->getRadius();
        return (ta.getOrigin() - tb.getOrigin()).length2() <= reach * reach;
    }
    btGjkEpaSolver2::sResults r;
    btVector3 guess = tb.getOrigin() - ta.getOrigin();
    if (guess.fuzzyZero()) {
        return true;
    }
    if (!btGjkEpaSolver2::Distance(sa, ta, sb, tb, guess, r)) {
        return true; // the cores overlap
    }
    return r.distance <= sa->getMargin() + sb->getMargin();
}

} // namespace

void Physics::Step() {
    SyncTransforms();
    // NOTE: the broad phase gives the pairs whose bounds meet (only pairs that can report, by
    // the filter); each is then tested exactly. Bullet's contact manifolds are not used: they
    // keep old contacts that can read as touching after the bodies have parted.
    impl_->world.computeOverlappingPairs();
    current_.clear();
    btBroadphasePairArray& pairs =
        impl_->broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        const auto* oa = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
        const auto* ob = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
        auto* a = static_cast<Body*>(ColliderOf(oa)->body_);
        auto* b = static_cast<Body*>(ColliderOf(ob)->body_);
        if (a && b && impl_->filter.Weighs(a->collider, b->collider) && Touching(*oa, *ob)) {
            current_.push_back({std::min(a->serial, b->serial), std::max(a->serial, b->serial)});
        }
    }
    auto bySerial = [](const Pair& x, const Pair& y) {
        return x.first != y.first ? x.first < y.first : x.second < y.second;
    };
    std::sort(current_.begin(), current_.end(), bySerial);
    current_.erase(std::unique(current_.begin(), current_.end()), current_.end());

    // Enter, stay and exit by walking the two sorted lists together.
    told_.clear();
    size_t i = 0, j = 0;
    while (i < current_.size() || j < overlapping_.size()) {
        if (j == overlapping_.size() ||
            (i < current_.size() && bySerial(current_[i], overlapping_[j]))) {
            told_.push_back({current_[i++], Event::Enter});
        } else if (i == current_.size() || bySerial(overlapping_[j], current_[i])) {
            told_.push_back({overlapping_[j++], Event::Exit});
        } else {
            told_.push_back({current_[i++], Event::Stay});
            ++j;
        }
    }
    std::swap(overlapping_, current_);
    for (const Told& t : told_) {
        Tell(t);
    }
}

void Physics::Tell(const Told& t) {
    // A handler may remove either collider (or its object) from the world: checked before each.
    for (int side = 0; side < 2; ++side) {
        Body* self = Live(side == 0 ? t.pair.first : t.pair.second);
        Body* other = Live(side == 0 ? t.pair.second : t.pair.first);
        if (!self || !other) {
            return;
        }
        SceneObject& object = self->collider->Object();
        const auto& components = object.Components();
        for (size_t k = 0; k < components.size(); ++k) {
            if (!Live(t.pair.first) || !Live(t.pair.second)) {
                return;
            }
            Component* c = components[k].get();
            if (!c->IsActiveAndEnabled()) {
                continue;
            }
            Collider& with = *other->collider;
            switch (t.event) {
            case Event::Enter:
                c->OnTriggerEnter(with);
                break;
            case Event::Stay:
                c->OnTriggerStay(with);
                break;
            case Event::Exit:
                c->OnTriggerExit(with);
                break;
            }
        }
    }
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) const {
    struct Nearest : btCollisionWorld::ClosestRayResultCallback {
        Nearest(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
        int mask = AllLayers;
        bool triggers = true;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const Collider* c = ColliderOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
            if (!c || (!triggers && c->isTrigger)) {
                return false;
            }
            int layer = c->Object().Layer();
            return layer < 0 || layer > 31 || ((mask >> layer) & 1);
        }
    };
    Vec3 dir = ray.direction.Normalized();
    if (bodies_.empty() || !(maxDistance > 0) || dir.Length() == 0) {
        return false;
    }
    // NOTE: the ray stops just past the world's farthest collider, so a ray "to infinity"
    // keeps its precision.
    btVector3 lo, hi;
    impl_->broadphase.getBroadphaseAabb(lo, hi);
    float reach = 0;
    for (int k = 0; k < 8; ++k) {
        Vec3 corner{(k & 1) ? hi.x() : lo.x(), (k & 2) ? hi.y() : lo.y(),
                    (k & 4) ? hi.z() : lo.z()};
        reach = std::max(reach, Vec3::Distance(corner, ray.origin));
    }
    float length = std::min(maxDistance, reach + 1);
    Nearest cb(ToBt(ray.origin), ToBt(ray.origin + dir * length));
    cb.mask = layerMask;
    cb.triggers = queriesHitTriggers;
    impl_->world.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
    if (!cb.hasHit()) {
        return false;
    }
    float distance = cb.m_closestHitFraction * length;
    if (distance > maxDistance) {
        return false;
    }
    hit.collider = ColliderOf(cb.m_collisionObject);
    hit.object = hit.collider ? &hit.collider->Object() : nullptr;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld).Normalized();
    hit.distance = distance;
    return hit.collider != nullptr;
}

void Physics::RunPhase(FramePhase phase) {
    if (phase == FramePhase::Physics) {
        Step();
    }
}

} // namespace engine
