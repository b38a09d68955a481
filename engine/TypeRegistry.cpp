/*
 * Turns JSON values from content into typed fields of behaviours, and finds behaviour types, their
 * fields and their operations by name. The field readers declared in the header call the detail
 * functions here, which check the JSON's shape first and convert afterwards. Each rejection goes
 * through ReadContext::Fail, which throws, so code after a failed check does not run. A SceneCall
 * is resolved against the global registry while it is read, so the type it names must be
 * registered by then; Invoke later uses the stored pointers without another lookup.
 */
#include "engine/TypeRegistry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/Content.h"
#include "engine/FileRead.h"

namespace engine {

using nlohmann::json;

void ReadContext::Fail(const std::string& reason) const {
    throw ContentError(std::string(file), std::string(objectPath), std::string(field), reason);
}

void ReadContext::CheckRange(double value) const {
    // Written as a negated "inside" test so that a NaN, which compares false with everything,
    // fails too. Without a range every value passes.
    if (range && !(value >= range->min && value <= range->max)) {
        Fail(fmt::format("{} is outside the range {} to {}", value, range->min, range->max));
    }
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    auto it = std::find_if(fields.begin(), fields.end(),
                           [&](const FieldInfo& f) { return f.name == fieldName; });
    // The result points into the vector, so adding another field to the type may invalidate it.
    return it == fields.end() ? nullptr : &*it;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
    auto it = std::find_if(methods.begin(), methods.end(),
                           [&](const MethodInfo& m) { return m.name == methodName; });
    return it == methods.end() ? nullptr : &*it;
}

void SceneCall::Invoke() const {
    if (!target || !type || !method) {
        return;
    }
    // The object may exist and yet no longer carry such a behaviour.
    Behaviour* b = type->find(*target);
    if (!b) {
        return;
    }
    // TypeBuilder::Method fills one of the two functions and leaves the other empty, so which one
    // is set tells whether the operation takes an int.
    if (method->callWithInt) {
        method->callWithInt(*b, argument);
    } else if (method->call) {
        method->call(*b);
    }
}

TypeRegistry& TypeRegistry::Global() {
    // Built on the first call, so registration may run from static initialisers in other source
    // files.
    static TypeRegistry registry;
    return registry;
}

// Registering a name twice reuses its entry, and Add then refills it. TypeInfo pointers stay valid
// as the registry grows, because the vector moves only the owning pointers; pointers to an entry's
// fields or methods do not outlast its refilling.
TypeInfo& TypeRegistry::Emplace(std::string name) {
    for (auto& t : types_) {
        if (t->name == name) {
            return *t;
        }
    }
    types_.push_back(std::make_unique<TypeInfo>());
    types_.back()->name = std::move(name);
    return *types_.back();
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    for (const auto& t : types_) {
        if (t->name == name) {
            return t.get();
        }
    }
    return nullptr;
}

namespace detail {

double ReadNumber(const json& v, ReadContext& ctx) {
    if (!v.is_number()) {
        ctx.Fail(fmt::format("expected a number, found {}", v.dump()));
    }
    return v.get<double>();
}

long long ReadInteger(const json& v, ReadContext& ctx) {
    // 2.0 is refused as well: the parser stores it as floating point, not as an integer.
    if (!v.is_number_integer()) {
        ctx.Fail(fmt::format("expected a whole number, found {}", v.dump()));
    }
    // Above INT64_MAX a value is only readable unsigned; read signed it would wrap.
    if (v.is_number_unsigned() && v.get<unsigned long long>() > INT32_MAX) {
        ctx.Fail(fmt::format("{} is out of range", v.get<unsigned long long>()));
    }
    const long long n = v.get<long long>();
    // Text such as 3000000000 parses as unsigned and was caught above; -3000000000 parses as
    // signed and is caught here.
    if (n < INT32_MIN || n > INT32_MAX) {
        ctx.Fail(fmt::format("{} is out of range", n));
    }
    return n;
}

bool ReadBool(const json& v, ReadContext& ctx) {
    if (!v.is_boolean()) {
        ctx.Fail(fmt::format("expected true or false, found {}", v.dump()));
    }
    return v.get<bool>();
}

std::string ReadString(const json& v, ReadContext& ctx) {
    if (!v.is_string()) {
        ctx.Fail(fmt::format("expected a text, found {}", v.dump()));
    }
    return v.get<std::string>();
}

// Writes consecutive floats from `out`, which must have room for maxCount of them. Entries beyond
// the array's length keep their values, so a caller can preset defaults. A failure midway leaves
// the earlier entries written.
void ReadFloats(const json& v, ReadContext& ctx, float* out, size_t minCount, size_t maxCount) {
    const bool ok = v.is_array() && v.size() >= minCount && v.size() <= maxCount &&
                    std::all_of(v.begin(), v.end(), [](const json& n) { return n.is_number(); });
    if (!ok) {
        ctx.Fail(minCount == maxCount
                     ? fmt::format("expected an array of {} numbers, found {}", minCount, v.dump())
                     : fmt::format("expected an array of {} to {} numbers, found {}", minCount,
                                   maxCount, v.dump()));
    }
    // Checked as doubles: a double beyond float range does not convert.
    for (size_t i = 0; i < v.size(); ++i) {
        const double n = v[i].get<double>();
        ctx.CheckRange(n);
        // With no range nothing has bounded the number yet: 1e39 is a fine double but exceeds
        // FLT_MAX, about 3.4e38.
        if (!ctx.range && std::fabs(n) > FLT_MAX) {
            ctx.Fail(fmt::format("{} is beyond the range of a float", n));
        }
        out[i] = static_cast<float>(n);
    }
}

std::string ReadPath(const json& v, ReadContext& ctx) {
    if (v.is_null()) {
        return {};
    }
    if (!v.is_string()) {
        ctx.Fail(fmt::format("expected an object path or null, found {}", v.dump()));
    }
    return v.get<std::string>();
}

TemplateRef ReadTemplate(const json& v, ReadContext& ctx) {
    if (v.is_null()) {
        return nullptr;
    }
    if (!v.is_string()) {
        ctx.Fail(fmt::format("expected a template path or null, found {}", v.dump()));
    }
    if (!ctx.content) {
        ctx.Fail("templates can only be read from a content folder");
    }
    const std::string path = v.get<std::string>();
    if (auto problem = ctx.content->CheckPath(path)) {
        ctx.Fail(fmt::format("the template \"{}\" {}", Shorten(path, 100), *problem));
    }
    // The field keeps a plain pointer, so the template has to outlive whatever holds it.
    return &ctx.content->GetTemplate(path);
}

size_t ArraySize(const json& v, ReadContext& ctx) {
    if (!v.is_array()) {
        ctx.Fail(fmt::format("expected an array, found {}", v.dump()));
    }
    return v.size();
}

// Together with ArraySize this lets the vector reader in the header work with json only forward
// declared. The index is not checked and must be below ArraySize.
const json& ArrayItem(const json& v, size_t i) {
    return v[i];
}

}  // namespace detail

void FieldReader<SceneCall>::Read(SceneCall& out, const json& v, ReadContext& ctx) {
    if (!v.is_object()) {
        ctx.Fail("expected a call {\"target\", \"type\", \"method\"}");
    }
    // Unknown keys are refused so that a misspelt "argument" is reported by name.
    for (const auto& [key, value] : v.items()) {
        if (key != "target" && key != "type" && key != "method" && key != "argument") {
            ctx.Fail(fmt::format("a call has no field \"{}\"", key));
        }
    }
    // A missing key becomes null, which ReadString rejects, so "type" and "method" are both
    // required.
    const std::string typeName = detail::ReadString(v.value("type", json()), ctx);
    out.type = TypeRegistry::Global().Find(typeName);
    if (!out.type) {
        ctx.Fail(fmt::format("unknown behaviour type \"{}\" in a call", typeName));
    }
    const std::string methodName = detail::ReadString(v.value("method", json()), ctx);
    out.method = out.type->FindMethod(methodName);
    if (!out.method) {
        ctx.Fail(
            fmt::format("{} has no operation \"{}\" that content can call", typeName, methodName));
    }
    out.hasArgument = v.contains("argument");
    if (out.hasArgument) {
        out.argument = static_cast<int>(detail::ReadInteger(v["argument"], ctx));
        if (out.method->callWithInt) {
            // CheckRange looks at ctx.range, so the argument's range stands in for the field's
            // during this one check.
            const Range* fieldRange = std::exchange(ctx.range, &out.method->argumentRange);
            ctx.CheckRange(out.argument);
            ctx.range = fieldRange;
        }
    }
    // Catches both mismatches: an argument for an operation without one, and an int operation
    // called without its argument.
    if (out.hasArgument != static_cast<bool>(out.method->callWithInt)) {
        ctx.Fail(fmt::format("{}.{} {}", typeName, methodName,
                             out.hasArgument ? "takes no argument" : "needs an int \"argument\""));
    }
    const json target = v.value("target", json());
    if (!ctx.validating) {
        // This queues work that writes to out.target once the tree is built, so the SceneCall must
        // stay at its address until then. The vector reader resizes before it reads any element
        // for the same reason.
        FieldReader<Ref<Object>>::Read(out.target, target, ctx);
        return;
    }
    const std::string path = detail::ReadPath(target, ctx);
    const TypeInfo* type = out.type;
    // An ordinary reference may be null, but a call needs a target, and that target must carry a
    // behaviour of the named type.
    if (path.empty() || !ctx.checkPath(path, [type](const Behaviour& b) { return type->is(b); })) {
        ctx.Fail(fmt::format("\"{}\" names no object with a {}", path, typeName));
    }
}

void FieldReader<Color>::Read(Color& out, const json& v, ReadContext& ctx) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        // Checking each digit first matters because stoul accepts signs and leading spaces, and
        // throws its own exceptions rather than a ContentError.
        const bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                        std::all_of(s.begin() + 1, s.end(), [](char c) {
                            return std::isxdigit(static_cast<unsigned char>(c));
                        });
        if (!ok) {
            ctx.Fail(
                fmt::format("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found {}", v.dump()));
        }
        r = std::stoul(s.substr(1, 2), nullptr, 16);
        g = std::stoul(s.substr(3, 2), nullptr, 16);
        b = std::stoul(s.substr(5, 2), nullptr, 16);
        if (s.size() == 9) {
            a = std::stoul(s.substr(7, 2), nullptr, 16);
        }
        // "#ff8000" gives 255, 128 and 0 with alpha left at 255, so the colour is 1, about 0.502,
        // 0 and 1.
        out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return;
    }
    // Alpha stays 1 when the array has only three numbers.
    float c[4] = {1, 1, 1, 1};
    static constexpr Range kChannel{0.0, 1.0};
    // Channels are held to 0 to 1 whatever range the context carries, and the field's own range is
    // put back afterwards.
    const Range* fieldRange = std::exchange(ctx.range, &kChannel);
    detail::ReadFloats(v, ctx, c, 3, 4);
    ctx.range = fieldRange;
    out = {c[0], c[1], c[2], c[3]};
}

}  // namespace engine
