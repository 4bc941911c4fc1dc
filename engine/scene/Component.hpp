#pragma once
// Base of everything that lives on a scene object. The world calls the hooks in the frame order:
// Awake when created (fields already set by a template), OnEnable/OnDisable whenever the
// component becomes enabled and active in the hierarchy or stops being so, Start before its
// first Update, then FixedUpdate, Update and LateUpdate; OnDestroy when it goes away.
#include "engine/scene/Ref.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Collider;
class SceneObject;
class World;
class Transform;
struct TypeInfo;

class Component {
  public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& Object() const { return *object_; }
    Transform& GetTransform() const;
    World& GetWorld() const;
    const std::string& Name() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    bool Destroyed() const { return !life_->alive; }

    // Registered type of this component, or null for unregistered ones.
    const TypeInfo* Type() const { return type_; }

    // Changes each time the component's object stops being active in the hierarchy or the
    // component is destroyed, so work started before (routines) can tell it should stop.
    uint32_t ActiveEpoch() const { return activeEpoch_; }

    const std::shared_ptr<LifeToken>& Life() const { return life_; }

    template <typename T> T* GetComponent() const;

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // A collider of this object and `other` began, go on, or stopped overlapping in a fixed
    // step, one of them a trigger; told to the active components of both objects.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}

  private:
    friend class World;
    friend class SceneObject;
    friend class Physics;

    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
    uint32_t worldIndex_ = 0;
    uint32_t activeEpoch_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false; // OnEnable ran without a matching OnDisable
    bool pendingStart_ = false;
    bool markedForDestroy_ = false;
};

} // namespace engine
