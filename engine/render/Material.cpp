/*
 * Keeps a material's values under integer ids. Names turn into ids through one table shared by all
 * materials, and each setter or getter then routes the id either to a public field (colour, main
 * texture, emission colour, cutoff) or to an entry in the material's own property list. An entry
 * remembers which kind was written last, and the getters fall back to a default when the kind does
 * not fit. Negative ids are never stored.
 */
#include "engine/render/Material.hpp"

#include <unordered_map>

namespace engine {
namespace {

// The first ids name the fields, so a name-based writer reaches them like any property.
enum BuiltIn { ColorId, MainTexId, EmissionColorId, CutoffId };

// An id is the index of its name in `names`, so both members must start with the same four names
// in the order of BuiltIn. The first new name gets id 4.
struct PropertyNames {
    std::vector<std::string> names{"_Color", "_MainTex", "_EmissionColor", "_Cutoff"};
    std::unordered_map<std::string, int> ids{{"_Color", ColorId},
                                             {"_MainTex", MainTexId},
                                             {"_EmissionColor", EmissionColorId},
                                             {"_Cutoff", CutoffId}};
};

// Built on the first call, so ids can be taken even while other files' statics are being
// initialised.
PropertyNames& Names() {
    static PropertyNames names;
    return names;
}

Vec4 ToVec4(Color c) {
    return {c.r, c.g, c.b, c.a};
}
Color ToColor(Vec4 v) {
    return {v.x, v.y, v.z, v.w};
}

// GetTexture returns a reference, so its "none" result needs an object that outlives the call.
const std::shared_ptr<Texture> NoTexture;

} // namespace

// Asking for an unknown name registers it, even from a query such as HasProperty(name). Ids are
// never freed or reused.
int Material::PropertyToId(std::string_view name) {
    PropertyNames& n = Names();
    auto it = n.ids.find(std::string(name));
    if (it != n.ids.end()) {
        return it->second;
    }
    int id = static_cast<int>(n.names.size());
    n.names.emplace_back(name);
    n.ids.emplace(std::string(name), id);
    return id;
}

// The result refers into the table: copy it before registering further names, which may move the
// strings.
const std::string& Material::PropertyName(int id) {
    static const std::string none;
    const PropertyNames& n = Names();
    return id >= 0 && id < static_cast<int>(n.names.size()) ? n.names[static_cast<size_t>(id)]
                                                            : none;
}

// A linear search. The pointer holds only until Slot adds another entry, since that may reallocate
// the list.
Material::Property* Material::Find(int id) {
    for (Property& p : properties_) {
        if (p.id == id) {
            return &p;
        }
    }
    return nullptr;
}

const Material::Property* Material::Find(int id) const {
    return const_cast<Material*>(this)->Find(id);
}

// An id has one entry whatever its kind, so writing another kind converts it. The old value stays:
// SetFloat on a former vector replaces x and leaves y, z and w.
Material::Property& Material::Slot(int id, Kind kind) {
    if (Property* p = Find(id)) {
        p->kind = kind;
        return *p;
    }
    properties_.push_back({id, kind, {}, nullptr});
    return properties_.back();
}

bool Material::HasProperty(int id) const {
    return (id >= ColorId && id <= CutoffId) || Find(id) != nullptr;
}

void Material::SetFloat(int id, float value) {
    if (id == CutoffId) {
        alphaCutoff = value;
    } else if (id >= 0) {
        Slot(id, Kind::Float).value.x = value;
    }
}

float Material::GetFloat(int id, float otherwise) const {
    if (id == CutoffId) {
        return alphaCutoff;
    }
    const Property* p = Find(id);
    return p && p->kind == Kind::Float ? p->value.x : otherwise;
}

void Material::SetColor(int id, Color value) {
    if (id == ColorId) {
        color = value;
    } else if (id == EmissionColorId) {
        emissionColor = value;
    } else if (id >= 0) {
        Slot(id, Kind::Color).value = ToVec4(value);
    }
}

Color Material::GetColor(int id, Color otherwise) const {
    if (id == ColorId) {
        return color;
    }
    if (id == EmissionColorId) {
        return emissionColor;
    }
    const Property* p = Find(id);
    // Colours and vectors read as each other, but a float entry gives `otherwise`.
    return p && (p->kind == Kind::Color || p->kind == Kind::Vector) ? ToColor(p->value) : otherwise;
}

void Material::SetVector(int id, Vec4 value) {
    if (id == ColorId || id == EmissionColorId) {
        SetColor(id, ToColor(value));
    } else if (id >= 0) {
        Slot(id, Kind::Vector).value = value;
    }
}

Vec4 Material::GetVector(int id, Vec4 otherwise) const {
    if (id == ColorId || id == EmissionColorId) {
        return ToVec4(GetColor(id));
    }
    const Property* p = Find(id);
    return p && (p->kind == Kind::Vector || p->kind == Kind::Color) ? p->value : otherwise;
}

void Material::SetTexture(int id, std::shared_ptr<Texture> texture) {
    if (id == MainTexId) {
        mainTexture = std::move(texture);
    } else if (Property* p = TextureSlot(id)) {
        p->texture = std::move(texture);
    }
}

const std::shared_ptr<Texture>& Material::GetTexture(int id) const {
    if (id == MainTexId) {
        return mainTexture;
    }
    const Property* p = Find(id);
    return p && p->kind == Kind::Texture ? p->texture : NoTexture;
}

// Offset and scale may be set before the texture: the entry is then made with a null texture,
// which SetTexture fills later without touching them.
Material::Property* Material::TextureSlot(int id) {
    if (id < 0) {
        return nullptr;
    }
    Property* p = Find(id);
    return p && p->kind == Kind::Texture ? p : &Slot(id, Kind::Texture);
}

void Material::SetTextureOffset(int id, Vec2 offset) {
    if (id == MainTexId) {
        mainTextureOffset = offset;
    } else if (Property* p = TextureSlot(id)) {
        p->offset = offset;
    }
}

Vec2 Material::GetTextureOffset(int id) const {
    if (id == MainTexId) {
        return mainTextureOffset;
    }
    const Property* p = Find(id);
    return p && p->kind == Kind::Texture ? p->offset : Vec2{};
}

void Material::SetTextureScale(int id, Vec2 scale) {
    if (id == MainTexId) {
        mainTextureScale = scale;
    } else if (Property* p = TextureSlot(id)) {
        p->scale = scale;
    }
}

Vec2 Material::GetTextureScale(int id) const {
    if (id == MainTexId) {
        return mainTextureScale;
    }
    const Property* p = Find(id);
    return p && p->kind == Kind::Texture ? p->scale : Vec2{1, 1};
}

// A scale property that was never set reads as 0, so the surface stays dark until something writes
// it. Emission (1, 0.8, 0.2) at scale 0.5 gives (0.5, 0.4, 0.1); alpha is not scaled.
Color Material::Emission() const {
    if (emissionScaleProperty < 0) {
        return emissionColor;
    }
    float k = GetFloat(emissionScaleProperty, 0);
    return {emissionColor.r * k, emissionColor.g * k, emissionColor.b * k, emissionColor.a};
}

} // namespace engine
