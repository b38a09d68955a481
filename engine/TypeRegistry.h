#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Content;
struct Template;
using TemplateRef = const Template*;

// The values content may give a numeric field, both ends included; for a vector or a list,
// every number in it.
struct Range {
    double min = 0.0;
    double max = 0.0;
};

// Where a field is read, for error messages and for references that resolve once the whole
// tree exists.
class ReadContext {
public:
    std::string_view file;
    std::string_view objectPath;
    std::string_view field;
    Content* content = nullptr;

    // While content is checked at load time there is no object yet: references are checked
    // against the document's tree instead. `has` is empty when any object will do.
    bool validating = false;
    std::function<bool(std::string_view path, const std::function<bool(const Behaviour&)>& has)>
        checkPath;
    // While building: finds an object of the document and queues work until the tree is done.
    std::function<Object*(std::string_view path)> findObject;
    std::vector<std::function<void()>>* fixups = nullptr;
    // The designer's range of the field being read; none for a field that is not a number.
    const Range* range = nullptr;

    [[noreturn]] void Fail(const std::string& reason) const;
    // Fails naming the range when `value` lies outside it.
    void CheckRange(double value) const;
};

// Names of an enumeration's members as written in content: specialise with
// `static constexpr std::array<std::pair<std::string_view, E>, N> members{...}`.
template <typename E>
struct EnumNames;

template <typename T>
struct FieldReader;

struct FieldInfo {
    std::string name;
    std::function<void(Behaviour&, const nlohmann::json&, ReadContext&)> read;
    std::optional<Range> range;  // set for every field that holds numbers
};

// An operation of a behaviour that content can call, without an argument or with an int.
struct MethodInfo {
    std::string name;
    std::function<void(Behaviour&)> call;
    std::function<void(Behaviour&, int)> callWithInt;
    Range argumentRange;  // for an int argument
};

// Fields whose values are numbers: designers' values for them are checked against a range.
template <typename M>
struct HoldsNumbers : std::bool_constant<std::is_arithmetic_v<M> && !std::is_same_v<M, bool>> {};
template <>
struct HoldsNumbers<Vec2> : std::true_type {};
template <>
struct HoldsNumbers<Vec3> : std::true_type {};
template <typename M>
struct HoldsNumbers<std::vector<M>> : HoldsNumbers<M> {};

struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Behaviour>()> create;
    // The first behaviour of this type on an object, or null.
    std::function<Behaviour*(const Object&)> find;
    std::function<bool(const Behaviour&)> is;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    // Templates a behaviour of this type loads by path while it runs; a scene or template that
    // holds one is only sound if they all load.
    std::vector<std::string> templates;

    const FieldInfo* FindField(std::string_view fieldName) const;
    const MethodInfo* FindMethod(std::string_view methodName) const;
};

// A call set up in content, such as a button's click calling GameManager.RestartMap: the target
// object, the type of its behaviour and the operation, with an int argument when it takes one.
struct SceneCall {
    Ref<Object> target;
    const TypeInfo* type = nullptr;
    const MethodInfo* method = nullptr;
    bool hasArgument = false;
    int argument = 0;

    // Does nothing when the target has gone.
    void Invoke() const;
};

template <typename T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // The member may belong to a base class of T.
    template <typename M, typename C>
    requires std::is_base_of_v<C, T> TypeBuilder& Field(std::string name, M C::*member) {
        static_assert(!HoldsNumbers<M>::value,
                      "a field of numbers needs the range designers may use: "
                      "Field(name, member, engine::Range{min, max})");
        info_.fields.push_back(
            {std::move(name), [member](Behaviour& b, const nlohmann::json& v, ReadContext& ctx) {
                 FieldReader<M>::Read(static_cast<T&>(b).*member, v, ctx);
             }});
        return *this;
    }
    template <typename M, typename C>
    requires std::is_base_of_v<C, T> TypeBuilder& Field(std::string name, M C::*member,
                                                        Range range) {
        static_assert(HoldsNumbers<M>::value, "only a field of numbers takes a range");
        info_.fields.push_back(
            {std::move(name),
             [member, range](Behaviour& b, const nlohmann::json& v, ReadContext& ctx) {
                 ctx.range = &range;
                 FieldReader<M>::Read(static_cast<T&>(b).*member, v, ctx);
             },
             range});
        return *this;
    }

    TypeBuilder& Method(std::string name, void (T::*method)()) {
        info_.methods.push_back(
            {std::move(name), [method](Behaviour& b) { (static_cast<T&>(b).*method)(); }, nullptr});
        return *this;
    }
    TypeBuilder& Method(std::string name, void (T::*method)(int), Range argumentRange) {
        info_.methods.push_back(
            {std::move(name), nullptr,
             [method](Behaviour& b, int argument) { (static_cast<T&>(b).*method)(argument); },
             argumentRange});
        return *this;
    }

    TypeBuilder& Loads(std::string templatePath) {
        info_.templates.push_back(std::move(templatePath));
        return *this;
    }

private:
    TypeInfo& info_;
};

// Maps the behaviour type names used in content to factories and field readers.
class TypeRegistry {
public:
    static TypeRegistry& Global();

    template <typename T>
    TypeBuilder<T> Add(std::string name) {
        TypeInfo& info = Emplace(std::move(name));
        info.create = [] { return std::make_unique<T>(); };
        info.find = [](const Object& o) -> Behaviour* { return o.Get<T>(); };
        info.is = [](const Behaviour& b) { return dynamic_cast<const T*>(&b) != nullptr; };
        info.fields.clear();
        info.methods.clear();
        info.templates.clear();
        return TypeBuilder<T>(info);
    }
    const TypeInfo* Find(std::string_view name) const;
    const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

private:
    TypeInfo& Emplace(std::string name);
    std::vector<std::unique_ptr<TypeInfo>> types_;
};

// ---- Field readers ----

namespace detail {
double ReadNumber(const nlohmann::json& v, ReadContext& ctx);
long long ReadInteger(const nlohmann::json& v, ReadContext& ctx);
bool ReadBool(const nlohmann::json& v, ReadContext& ctx);
std::string ReadString(const nlohmann::json& v, ReadContext& ctx);
void ReadFloats(const nlohmann::json& v, ReadContext& ctx, float* out, size_t minCount,
                size_t maxCount);
// A reference path, or empty for null.
std::string ReadPath(const nlohmann::json& v, ReadContext& ctx);
TemplateRef ReadTemplate(const nlohmann::json& v, ReadContext& ctx);
size_t ArraySize(const nlohmann::json& v, ReadContext& ctx);
const nlohmann::json& ArrayItem(const nlohmann::json& v, size_t i);
}  // namespace detail

template <>
struct FieldReader<bool> {
    static void Read(bool& out, const nlohmann::json& v, ReadContext& ctx) {
        out = detail::ReadBool(v, ctx);
    }
};
template <>
struct FieldReader<int> {
    static void Read(int& out, const nlohmann::json& v, ReadContext& ctx) {
        const long long n = detail::ReadInteger(v, ctx);
        ctx.CheckRange(static_cast<double>(n));
        out = static_cast<int>(n);
    }
};
template <>
struct FieldReader<float> {
    static void Read(float& out, const nlohmann::json& v, ReadContext& ctx) {
        const double n = detail::ReadNumber(v, ctx);
        ctx.CheckRange(n);
        out = static_cast<float>(n);
    }
};
template <>
struct FieldReader<std::string> {
    static void Read(std::string& out, const nlohmann::json& v, ReadContext& ctx) {
        out = detail::ReadString(v, ctx);
    }
};
template <>
struct FieldReader<Vec2> {
    static void Read(Vec2& out, const nlohmann::json& v, ReadContext& ctx) {
        detail::ReadFloats(v, ctx, &out.x, 2, 2);
    }
};
template <>
struct FieldReader<Vec3> {
    static void Read(Vec3& out, const nlohmann::json& v, ReadContext& ctx) {
        detail::ReadFloats(v, ctx, &out.x, 3, 3);
    }
};
template <>
struct FieldReader<Color> {
    static void Read(Color& out, const nlohmann::json& v, ReadContext& ctx);
};
template <>
struct FieldReader<TemplateRef> {
    static void Read(TemplateRef& out, const nlohmann::json& v, ReadContext& ctx) {
        out = detail::ReadTemplate(v, ctx);
    }
};

// {"target": "GameManager", "type": "GameManager", "method": "RestartMap", "argument": 1}
template <>
struct FieldReader<SceneCall> {
    static void Read(SceneCall& out, const nlohmann::json& v, ReadContext& ctx);
};

template <typename E>
requires std::is_enum_v<E>
struct FieldReader<E> {
    static void Read(E& out, const nlohmann::json& v, ReadContext& ctx) {
        const std::string name = detail::ReadString(v, ctx);
        for (const auto& [memberName, value] : EnumNames<E>::members) {
            if (memberName == name) {
                out = value;
                return;
            }
        }
        ctx.Fail("\"" + name + "\" is not one of the names this field takes");
    }
};

// A reference to another object of the same document by path, or null.
template <typename T>
struct FieldReader<Ref<T>> {
    static void Read(Ref<T>& out, const nlohmann::json& v, ReadContext& ctx) {
        const std::string path = detail::ReadPath(v, ctx);
        if (path.empty()) {
            out = nullptr;
            return;
        }
        if (ctx.validating) {
            std::function<bool(const Behaviour&)> has;
            if constexpr (!std::is_same_v<T, Object>) {
                has = [](const Behaviour& b) { return dynamic_cast<const T*>(&b) != nullptr; };
            }
            if (!ctx.checkPath(path, has)) {
                ctx.Fail("\"" + path + "\" names no object with what this field needs");
            }
            return;
        }
        auto find = ctx.findObject;
        ctx.fixups->push_back([&out, path, find] {
            Object* target = find(path);
            if constexpr (std::is_same_v<T, Object>) {
                out = target;
            } else {
                out = target ? target->Get<T>() : nullptr;
            }
        });
    }
};

template <typename T>
struct FieldReader<std::vector<T>> {
    static void Read(std::vector<T>& out, const nlohmann::json& v, ReadContext& ctx) {
        const size_t n = detail::ArraySize(v, ctx);
        out.clear();
        out.resize(n);
        for (size_t i = 0; i < n; ++i) {
            FieldReader<T>::Read(out[i], detail::ArrayItem(v, i), ctx);
        }
    }
};

}  // namespace engine
