/*
 * Reads a JSON template file into an ObjectTemplate, checking everything on the way and stopping
 * at the first mistake. It works in two phases: ReadNode and ReadComponent walk the document and
 * build the flat node list, setting each "fields" object aside, and then DecodeFields turns those
 * into setters. A field can therefore name an object or component that comes later in the file.
 * ObjectNode, ComponentOnNode and Asset resolve what fields refer to, against the finished tree.
 * Errors carry the file and a JSON pointer to the faulty place.
 */
#include "engine/assets/TemplateReader.hpp"

#include "engine/assets/Assets.hpp"
#include "engine/base/JsonText.hpp"
#include "engine/base/PlatformLog.hpp"

#include <nlohmann/json.hpp>

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// NOTE: objects are read recursively; a hostile file must not exhaust the stack.
constexpr int MaxDepth = 200;

// One step of a JSON pointer, with '~' and '/' escaped.
std::string Token(std::string_view key) {
    // Going character by character keeps the escapes from being escaped again: "a/b~c" becomes
    // "a~1b~0c".
    std::string out;
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

std::string At(const std::string& pointer, std::string_view key) {
    // At("/components/0", "type") gives "/components/0/type"; the document itself has the empty
    // pointer.
    return pointer + "/" + Token(key);
}

std::string At(const std::string& pointer, size_t index) {
    return pointer + "/" + std::to_string(index);
}

Result<Vec3> ReadVec3(const Json& j) {
    auto f = detail::Floats<3>(nlohmann::json(j));
    if (!f) {
        return Error{f.ErrorText()};
    }
    return Vec3{f->at(0), f->at(1), f->at(2)};
}

} // namespace

Result<std::shared_ptr<ObjectTemplate>> TemplateReader::Read(Assets& assets, std::string_view path,
                                                             const std::filesystem::path& file) {
    auto text = ReadOutsideFile(file, FileKinds::Template);
    if (!text) {
        return Error{text.ErrorText()};
    }
    auto parsed = ParseOrderedJson(*text, file.string());
    if (!parsed) {
        return Error{parsed.ErrorText()};
    }
    // Must outlive the decoding loop below, because the pending entries point at values inside it.
    Json doc = std::move(parsed.Value());
    auto result = std::make_shared<ObjectTemplate>();
    result->resourcePath_ = std::string(path);
    result->file_ = file;
    TemplateReader reader(assets, *result);
    if (Status s = reader.ReadNode(doc, -1, "", 0); !s) {
        return Error{s.ErrorText()};
    }
    // Starts only when the whole tree is read, so node and component indexes are final and each
    // name can be looked up.
    for (const PendingFields& p : reader.pending_) {
        if (Status s = reader.DecodeFields(p); !s) {
            return Error{s.ErrorText()};
        }
    }
    return result;
}

Error TemplateReader::Fail(const std::string& pointer, std::string_view what) const {
    // A fault in the root has no pointer, so the message is then just the file and the reason;
    // otherwise it reads like "HUD.json: /children/0/tag: expected a string, got number".
    std::string where = pointer.empty() ? "" : pointer + ": ";
    return Error{result_.file_.string() + ": " + where + std::string(what)};
}

Status TemplateReader::ReadNode(const Json& j, int parent, const std::string& pointer, int depth) {
    // The root is depth 0, so depth 200 is still read and 201 is refused.
    if (depth > MaxDepth) {
        return Fail(pointer, "objects nested more than " + std::to_string(MaxDepth) + " deep");
    }
    if (!j.is_object()) {
        return Fail(pointer, "expected an object, got " + std::string(j.type_name()));
    }
    // The node takes its place before its children are read, which gives the depth-first order
    // with parents first that ObjectNode and the copying code rely on. It is addressed by index,
    // since a reference would not survive the vector growing.
    const int index = static_cast<int>(result_.nodes_.size());
    result_.nodes_.emplace_back();
    result_.nodes_[index].parent = parent;
    // The name is handled ahead of the other keys because its absence needs an answer too: the
    // root falls back to the file name without extension ("HUD.json" gives "HUD"), and a child
    // without a name is an error.
    if (auto name = j.find("name"); name != j.end()) {
        if (!name->is_string()) {
            return Fail(At(pointer, "name"),
                        "expected a string, got " + std::string(name->type_name()));
        }
        result_.nodes_[index].name = name->get<std::string>();
    } else if (parent < 0) {
        result_.nodes_[index].name = result_.file_.stem().string();
    } else {
        return Fail(pointer, "missing \"name\"");
    }
    for (const auto& [key, value] : j.items()) {
        const std::string at = At(pointer, key);
        ObjectTemplate::Node& node = result_.nodes_[index]; // children move the vector
        // NOTE: the type name is taken here, as a structured binding cannot be captured by
        // every compiler we build with.
        const std::string got = value.type_name();
        auto wrong = [&](std::string_view expected) {
            return Fail(at, "expected " + std::string(expected) + ", got " + got);
        };
        if (key == "name") {
            continue;
        } else if (key == "active") {
            if (!value.is_boolean()) {
                return wrong("bool");
            }
            node.active = value.get<bool>();
        } else if (key == "tag") {
            if (!value.is_string()) {
                return wrong("a string");
            }
            node.tag = value.get<std::string>();
        } else if (key == "layer") {
            // A number written with a fraction, such as 2.0, is not an integer to the JSON library
            // and is refused.
            if (!value.is_number_integer()) {
                return wrong("an integer");
            }
            node.layer = value.get<int>();
        } else if (key == "position" || key == "rotation" || key == "scale") {
            auto v = ReadVec3(value);
            if (!v) {
                return Fail(at, v.ErrorText());
            }
            if (key == "position") {
                node.position = *v;
            } else if (key == "rotation") {
                // The file gives three Euler angles; the node keeps the quaternion made from them.
                node.rotation = Quat::Euler(*v);
            } else {
                node.scale = *v;
            }
        } else if (key == "components" || key == "children") {
            if (!value.is_array()) {
                return wrong("an array");
            }
            // Reading a child can move nodes_, so `node` must not be used from here on in this
            // pass; the calls get the index instead.
            for (size_t i = 0; i < value.size(); ++i) {
                Status s = key == "components" ? ReadComponent(value[i], index, At(at, i))
                                               : ReadNode(value[i], index, At(at, i), depth + 1);
                if (!s) {
                    return s;
                }
            }
        } else {
            // A misspelt key such as "postion" fails the load instead of being ignored.
            return Fail(at, "unknown key \"" + key + "\"");
        }
    }
    return {};
}

Status TemplateReader::ReadComponent(const Json& j, int node, const std::string& pointer) {
    if (!j.is_object()) {
        return Fail(pointer, "expected an object, got " + std::string(j.type_name()));
    }
    auto typeName = j.find("type");
    if (typeName == j.end()) {
        return Fail(pointer, "missing \"type\"");
    }
    if (!typeName->is_string()) {
        return Fail(At(pointer, "type"), "expected a type name");
    }
    // Null when no such type is registered, which is an error below unless the entry is marked
    // optional.
    const TypeInfo* type = TypeRegistry::Find(typeName->get<std::string>());
    auto optional = j.find("optional");
    // Checked even when the type is known, so a malformed mark does not pass in one build and fail
    // in another.
    if (optional != j.end() && !optional->is_boolean()) {
        return Fail(At(pointer, "optional"),
                    "expected bool, got " + std::string(optional->type_name()));
    }
    if (!type) {
        // NOTE: a page may name a behaviour another build has; it plays without that part.
        if (optional != j.end() && optional->get<bool>()) {
            PlatformLog::Warn(
                Fail(At(pointer, "type"), "component type \"" + typeName->get<std::string>() +
                                              "\" is not in this build; that part is left out")
                    .message);
            // Nothing is added to the node, so later components move up: with A, B, C listed and B
            // left out, C has index 1. Its other keys are not looked at either.
            result_.missing_.push_back(typeName->get<std::string>());
            return {};
        }
        return Fail(At(pointer, "type"),
                    "unknown component type \"" + typeName->get<std::string>() + "\"");
    }
    // NOTE: tried now so that making a copy later cannot fail.
    if (!type->create || !type->create()) {
        // Covers both a type with no create function and one whose create returns nothing.
        return Fail(At(pointer, "type"), "component type \"" + type->name + "\" cannot be created");
    }
    ObjectTemplate::ComponentNode component;
    component.type = type;
    for (const auto& [key, value] : j.items()) {
        const std::string at = At(pointer, key);
        if (key == "type" || key == "optional") {
            continue;
        } else if (key == "enabled") {
            if (!value.is_boolean()) {
                return Fail(at, "expected bool, got " + std::string(value.type_name()));
            }
            component.enabled = value.get<bool>();
        } else if (key == "fields") {
            if (!value.is_object()) {
                return Fail(at, "expected an object, got " + std::string(value.type_name()));
            }
            // The component is appended only after this loop, so the current size is the index it
            // will get: with two already on the node, the entry records 2. The value is kept by
            // address, not copied.
            pending_.push_back({node, result_.nodes_[node].components.size(), &value, at});
        } else {
            return Fail(at, "unknown key \"" + key + "\"");
        }
    }
    result_.nodes_[node].components.push_back(std::move(component));
    return {};
}

Status TemplateReader::DecodeFields(const PendingFields& p) {
    // This reference stays good through the loop, as neither vector grows once the tree has been
    // read.
    ObjectTemplate::ComponentNode& component = result_.nodes_[p.node].components[p.component];
    for (const auto& [name, value] : p.fields->items()) {
        const std::string at = At(p.pointer, name);
        const FieldInfo* field = component.type->FindField(name);
        if (!field) {
            return Fail(at, "unknown field \"" + name + "\" of " + component.type->name);
        }
        // The reader passes itself along so that decoding can resolve object paths, components and
        // assets.
        auto setter = field->decode(nlohmann::json(value), *this);
        if (!setter) {
            return Fail(at, setter.ErrorText());
        }
        // File order is kept, and copies run the setters in that order, so a later field is
        // applied after an earlier one.
        component.setters.push_back(std::move(setter.Value()));
    }
    return {};
}

std::string TemplateReader::NodePath(int node) const {
    std::string path;
    // Climbs to the root and puts each name in front, leaving out the root's own: a Title under
    // Panel gives "Panel/Title", and the root gives an empty string.
    for (int n = node; n > 0; n = result_.nodes_[n].parent) {
        path = result_.nodes_[n].name + (path.empty() ? "" : "/" + path);
    }
    return path;
}

// Follows a path of child names down from the root and returns the node's index. An empty path,
// "." and "./" mean the root. "Panel/Title" first finds Panel among the root's children, then
// Title among Panel's. A name that itself contains a slash cannot be reached this way.
Result<int> TemplateReader::ObjectNode(std::string_view path) {
    if (path == "." || path == "./") {
        path = {};
    }
    int current = 0;
    std::string_view rest = path;
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        // Without a slash the part is all that was left and the walk ends after it; a trailing
        // slash also leaves nothing, so "Panel/" equals "Panel".
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        int found = -1;
        // Children always come after their parent in nodes_, so earlier entries need no look. Only
        // direct children match, and of siblings with the same name the first wins.
        for (size_t i = current + 1; i < result_.nodes_.size(); ++i) {
            if (result_.nodes_[i].parent == current && result_.nodes_[i].name == part) {
                found = static_cast<int>(i);
                break;
            }
        }
        if (found < 0) {
            return Error{"no object \"" + std::string(path) + "\" in the template"};
        }
        current = found;
    }
    return current;
}

// Returns the index of the first component that matches the type; a copy looks its component up by
// the same index, so both lists must keep the same order.
Result<int> TemplateReader::ComponentOnNode(int node, std::type_index type) {
    const auto& components = result_.nodes_[node].components;
    for (size_t i = 0; i < components.size(); ++i) {
        if (components[i].type->IsA(type)) {
            return static_cast<int>(i);
        }
    }
    // Looked up only for the message; an unregistered type has no name to show.
    const TypeInfo* wanted = TypeRegistry::Find(type);
    std::string object = node == 0 ? "the template's root" : "\"" + NodePath(node) + "\"";
    return Error{"no component " + (wanted ? wanted->name : std::string("of that type")) + " on " +
                 object};
}

Result<std::shared_ptr<void>> TemplateReader::Asset(std::type_index kind, std::string_view path) {
    auto asset = assets_.Load(kind, path);
    if (asset) {
        // The template holds a reference of its own, so the asset lives as long as the template
        // does and is not dropped from the cache as unused meanwhile.
        result_.assets_.push_back(asset.Value());
    }
    return asset;
}

} // namespace engine
