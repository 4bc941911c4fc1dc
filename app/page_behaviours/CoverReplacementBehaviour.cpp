/*
 * Swaps the textures of cover materials by key, and teaches the template reader to decode
 * key-value records. Decoding has two stages: FieldCodec checks the JSON and returns a Producer,
 * and that producer then builds a B for each InstanceContext it is given. The codec nests, because
 * the value of a StringTexturesBinding is itself a record read by the same template. SetCover
 * works on the filled lists and writes into the shared materials.
 */
#include "app/page_behaviours/CoverReplacementBehaviour.hpp"

#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/render/SceneCodecs.hpp"
#include "engine/scene/TypeRegistry.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace engine {

// {"key": K, "value": V}, each read by its own codec; a missing half stays empty.
template <typename B>
struct FieldCodec<B, std::enable_if_t<std::is_base_of_v<
                         app::KeyValueBinding<decltype(B::key), decltype(B::value)>, B>>> {
    using K = decltype(B::key);
    using V = decltype(B::value);
    // A failure in either half fails the whole record. Each level puts its half's name in front,
    // so a bad first texture of a cover reads "value: key: ...".
    static Result<Producer<B>> Decode(const nlohmann::json& j, DecodeContext& ctx) {
        if (!j.is_object()) {
            return Error{"expected an object with \"key\" and \"value\""};
        }
        auto half = [&ctx, &j]<typename T>(const char* name) -> Result<Producer<T>> {
            auto it = j.find(name);
            if (it == j.end()) {
                return Constant(T{});
            }
            auto p = FieldCodec<T>::Decode(*it, ctx);
            if (!p) {
                return Error{std::string(name) + ": " + p.ErrorText()};
            }
            return p;
        };
        auto key = half.template operator()<K>("key");
        if (!key) {
            return Error{key.ErrorText()};
        }
        auto value = half.template operator()<V>("value");
        if (!value) {
            return Error{value.ErrorText()};
        }
        // The closure takes both half producers by move, since the local results end with this
        // call while the producer is run later.
        return Producer<B>{[k = std::move(key.Value()),
                            v = std::move(value.Value())](const InstanceContext& inst) {
            B b;
            b.key = k(inst);
            b.value = v(inst);
            return b;
        }};
    }
};

} // namespace engine

namespace app {

void page_behaviours::RegisterCoverReplacementBehaviour() {
    using C = CoverReplacementBehaviour;
    engine::TypeRegistry::Register<C>("CoverReplacementBehaviour")
        .Field("coverBindings", &C::coverBindings)
        .Field("materials", &C::materials)
        .Method("SetCover", &C::SetCover);
}

namespace {

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

void CoverReplacementBehaviour::SetCover(std::string key) {
    const std::string wanted = Lower(std::move(key));
    // With two bindings whose keys differ only in case, the first in list order wins.
    auto found =
        std::find_if(coverBindings.begin(), coverBindings.end(),
                     [&](const StringTexturesBinding& b) { return Lower(b.key) == wanted; });
    if (found == coverBindings.end()) {
        return;
    }
    for (const MaterialsBinding& pair : materials) {
        if (pair.key) {
            // A null texture in the binding is assigned as well, so it replaces the texture the
            // material had.
            pair.key->mainTexture = found->value.key;
        }
        if (pair.value) {
            pair.value->mainTexture = found->value.value;
        }
    }
}

} // namespace app
