#pragma once
// Reads a template file into an ObjectTemplate, checking everything a copy will need: types,
// fields, references and assets. The first problem ends the read with one error that names the
// file and the JSON location ("/children/0/components/1/fields/label").
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/base/Result.hpp"
#include "engine/scene/TypeRegistry.hpp"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Assets;

class TemplateReader final : public DecodeContext {
  public:
    static Result<std::shared_ptr<ObjectTemplate>> Read(Assets& assets, std::string_view path,
                                                        const std::filesystem::path& file);

    Result<int> ObjectNode(std::string_view path) override;
    Result<int> ComponentOnNode(int node, std::type_index type) override;
    Result<std::shared_ptr<void>> Asset(std::type_index kind, std::string_view path) override;

  private:
    using Json = nlohmann::ordered_json;
    // A component whose fields are decoded once every object and component is known.
    struct PendingFields {
        int node;
        size_t component;
        const Json* fields;
        std::string pointer;
    };

    TemplateReader(Assets& assets, ObjectTemplate& result) : assets_(assets), result_(result) {}
    Status ReadNode(const Json& j, int parent, const std::string& pointer, int depth);
    Status ReadComponent(const Json& j, int node, const std::string& pointer);
    Status DecodeFields(const PendingFields& pending);
    std::string NodePath(int node) const;
    Error Fail(const std::string& pointer, std::string_view what) const;

    Assets& assets_;
    ObjectTemplate& result_;
    std::vector<PendingFields> pending_;
};

} // namespace engine
