/*
 * Scales the sizes of a light or projector along with its object. ReInitialise divides the present
 * sizes by GlobalScale to get two ratios and records the kind of part in emmiterType; Update
 * multiplies the ratios by the current scale for that kind. activePrevious marks a set-up already
 * done, and awaitingScale_ makes Update repeat it until the scale is usable.
 */
#include "app/page_behaviours/LightCookieScaler.hpp"

#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"

#include <cmath>

namespace app {

void page_behaviours::RegisterLightCookieScaler() {
    using C = LightCookieScaler;
    engine::TypeRegistry::Register<C>("LightCookieScaler")
        .Field("active", &C::active)
        .Field("activePrevious", &C::activePrevious)
        .Field("emmiterType", &C::emmiterType)
        .Field("defaultGlobalScale", &C::defaultGlobalScale)
        .Field("defaultCookieSize", &C::defaultCookieSize)
        .Field("defaultRange", &C::defaultRange)
        .Field("defaultFarPlane", &C::defaultFarPlane)
        .Field("defaultProjectorSize", &C::defaultProjectorSize)
        .Field("ratio_1", &C::ratio_1)
        .Field("ratio_2", &C::ratio_2)
        .Method("ReInitialise", &C::ReInitialise);
}

namespace {
constexpr std::string_view Missing =
    "GetComponent (Light == NULL AND Projector == NULL) OR transform == NULL";
}

float LightCookieScaler::GlobalScale() const {
    // Only x is read: an own scale of 2 under a parent of 3 gives 2 * 2 * 3 = 12. Set-up and
    // Update must share this formula, or the sizes would jump on the first frame.
    float scale = GetTransform().localScale.x;
    for (const engine::SceneObject* o = &Object(); o; o = o->Parent()) {
        scale *= o->GetTransform().localScale.x;
    }
    return scale;
}

void LightCookieScaler::Awake() {
    ReInitialise();
}

void LightCookieScaler::ReInitialise() {
    awaitingScale_ = false;
    if (!active) {
        // Forgets the set-up, so a later call with `active` set measures the ratios afresh.
        activePrevious = false;
        return;
    }
    if (activePrevious) {
        // Already set up, possibly in the template: find the parts again, keep the values.
        thisLight = GetComponent<engine::Light>();
        thisProjector = GetComponent<engine::Projector>();
        return;
    }
    thisLight = GetComponent<engine::Light>();
    thisProjector = GetComponent<engine::Projector>();
    if (!thisLight && !thisProjector) {
        // emmiterType is left as it was; at 0, Update does nothing.
        activePrevious = true;
        engine::PlatformLog::Error(Missing);
        return;
    }
    const float s = GlobalScale();
    // Infinite, subnormal and not-a-number scales are turned away too. activePrevious stays false,
    // so the next try runs the full set-up.
    if (!std::isnormal(s)) {
        // NOTE: sizes per unit of scale taken at scale 0 would be infinite, and every size after
        // them not a number; the parts keep their own sizes until the object has one.
        awaitingScale_ = true;
        return;
    }
    activePrevious = true;
    defaultGlobalScale = s;
    // A projector wins when both parts exist. Size 10 at scale 2 gives a ratio of 5, so scale 6
    // later gives 30.
    if (engine::Projector* p = thisProjector.Get()) {
        emmiterType = 1;
        defaultFarPlane = p->farClipPlane;
        defaultProjectorSize = p->orthographicSize;
        ratio_1 = p->orthographicSize / s;
        ratio_2 = p->farClipPlane / s;
        return;
    }
    engine::Light* l = thisLight.Get();
    // Directional lights get their own type because Update leaves their range alone.
    emmiterType = l->type == engine::LightType::Directional ? 2 : 3;
    defaultRange = l->range;
    defaultCookieSize = l->cookieSize;
    ratio_1 = l->cookieSize / s;
    ratio_2 = l->range / s;
}

void LightCookieScaler::Update() {
    if (awaitingScale_) {
        ReInitialise();
        if (awaitingScale_) {
            return;
        }
    }
    if (!active || emmiterType == 0) {
        return;
    }
    engine::Light* l = thisLight.Get();
    engine::Projector* p = thisProjector.Get();
    if (!l && !p) {
        // NOTE: told once, not every frame, while the parts stay missing.
        if (!reported_) {
            engine::PlatformLog::Error(Missing);
            reported_ = true;
        }
        return;
    }
    // Cleared so that a later loss of the parts is logged again.
    reported_ = false;
    const float s = GlobalScale();
    currantGlobalScale = s;
    if (emmiterType == 1 && p) {
        p->orthographicSize = s * ratio_1;
        p->farClipPlane = s * ratio_2;
    } else if (emmiterType == 2 && l) {
        l->cookieSize = s * ratio_1;
    } else if (emmiterType == 3 && l) {
        l->cookieSize = s * ratio_1;
        l->range = s * ratio_2;
    }
}

} // namespace app
