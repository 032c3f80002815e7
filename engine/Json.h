// JSON of plain records: one mechanism for every record that lists its fields with TORVA_FIELDS.
//
// Writing gives one object whose keys are the field names in declaration order. Reading starts from
// a record holding its defaults, sets every field whose key is present and ignores unknown keys; a
// text that is not JSON, not an object, or has a field of the wrong type gives no record. An enum
// field is the number of its underlying type: any such number reads, named or not, so the code that
// uses it must handle values outside the enum.
#pragma once

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/FieldList.h"

namespace torva::json {

using Value = nlohmann::ordered_json;

template <class T>
concept Record = requires {
    T::JsonFields();
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// --- writing -------------------------------------------------------------------------------------

template <class T>
Value ToValue(const T& item);

template <class T>
Value FieldToValue(const T& field) {
    if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        return field ? Value(*field) : Value("");  // an absent string is written as ""
    } else if constexpr (IsVector<T>::value) {
        Value array = Value::array();
        for (const auto& element : field) array.push_back(FieldToValue(element));
        return array;
    } else if constexpr (Record<T>) {
        return ToValue(field);
    } else if constexpr (std::is_enum_v<T>) {
        return Value(static_cast<std::underlying_type_t<T>>(field));
    } else {
        return Value(field);
    }
}

template <class T>
Value ToValue(const T& item) {
    Value object = Value::object();
    // Room for every field at once: the entries of an object cannot be moved when it grows, so each
    // growth would copy the whole subtree written so far.
    object.get_ref<Value::object_t&>().reserve(std::tuple_size_v<decltype(T::JsonFields())>);
    std::apply(
        [&](const auto&... fields) {
            ((object[fields.name] = FieldToValue(item.*(fields.member))), ...);
        },
        T::JsonFields());
    return object;
}

// Text written straight from the fields, with no tree in between: the same text as dumping
// ToValue compactly (a game's state is written at every step, so this is on a hot path).
void AppendString(std::string& out, std::string_view text);

// What opens field I of a record in its object: `{"name":` for the first, `,"name":` for the
// others. Made once, when compiled: field names are identifiers of the code, so nothing in them
// needs escaping.
template <class T, size_t I>
constexpr auto MakeKeyText() {
    constexpr std::string_view name = std::get<I>(T::JsonFields()).name;
    std::array<char, name.size() + 4> text{};
    text[0] = I == 0 ? '{' : ',';
    text[1] = '"';
    for (size_t k = 0; k < name.size(); ++k) text[k + 2] = name[k];
    text[name.size() + 2] = '"';
    text[name.size() + 3] = ':';
    return text;
}
template <class T, size_t I>
inline constexpr auto kKeyText = MakeKeyText<T, I>();

template <class T>
void AppendField(std::string& out, const T& field);

template <class T, size_t... I>
void AppendRecord(std::string& out, const T& item, std::index_sequence<I...>) {
    constexpr auto fields = T::JsonFields();
    ((out.append(kKeyText<T, I>.data(), kKeyText<T, I>.size()),
      AppendField(out, item.*(std::get<I>(fields).member))),
     ...);
    out += '}';
}

template <class T>
void AppendField(std::string& out, const T& field) {
    if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        AppendString(out, field ? std::string_view(*field) : std::string_view());
    } else if constexpr (std::is_same_v<T, std::string>) {
        AppendString(out, field);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (field) {
            out.append("true", 4);
        } else {
            out.append("false", 5);
        }
    } else if constexpr (std::is_same_v<T, int>) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, field).ptr;
        out.append(digits, static_cast<size_t>(end - digits));
    } else if constexpr (std::is_enum_v<T>) {
        AppendField(out, static_cast<std::underlying_type_t<T>>(field));
    } else if constexpr (IsVector<T>::value) {
        out += '[';
        for (size_t i = 0; i < field.size(); ++i) {
            if (i > 0) out += ',';
            AppendField(out, field[i]);
        }
        out += ']';
    } else if constexpr (Record<T>) {
        AppendRecord(out, field,
                     std::make_index_sequence<std::tuple_size_v<decltype(T::JsonFields())>>{});
    } else {
        out += Value(field).dump();  // floats: the library's shortest form
    }
}

// The record as compact JSON text. Invalid UTF-8 in a string is replaced, so the text always reads
// back.
template <Record T>
std::string Write(const T& item) {
    std::string out;
    out.reserve(1024);
    AppendField(out, item);
    return out;
}

// --- reading -------------------------------------------------------------------------------------

template <class T>
bool FromValue(const Value& value, T& item);

template <class T>
bool FieldFromValue(const Value& value, T& field) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) return false;
        field = value.get<bool>();
        return true;
    } else if constexpr (std::is_same_v<T, int>) {
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
            field = static_cast<int>(number);
            return true;
        }
        if (!value.is_number_integer()) return false;
        const auto number = value.get<std::int64_t>();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
            return false;
        }
        field = static_cast<int>(number);
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> number{};
        if (!FieldFromValue(value, number)) return false;
        field = static_cast<T>(number);
        return true;
    } else if constexpr (std::is_same_v<T, float>) {
        if (!value.is_number()) return false;
        const double number = value.get<double>();
        if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max())
            return false;
        field = static_cast<float>(number);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string()) return false;
        field = value.get<std::string>();
        return true;
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        if (value.is_null()) {
            field.reset();
            return true;
        }
        if (!value.is_string()) return false;
        field = value.get<std::string>();
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!value.is_array()) return false;
        T list;
        list.reserve(value.size());
        for (const auto& element : value) {
            typename T::value_type entry{};
            if (!FieldFromValue(element, entry)) return false;
            list.push_back(std::move(entry));
        }
        field = std::move(list);
        return true;
    } else {
        static_assert(Record<T>, "a field type the JSON mechanism does not know");
        return FromValue(value, field);
    }
}

template <class T>
bool FromValue(const Value& value, T& item) {
    if (!value.is_object()) return false;
    bool ok = true;
    std::apply(
        [&](const auto&... fields) {
            ((ok = ok &&
                   [&] {
                       const auto found = value.find(fields.name);
                       return found == value.end() || FieldFromValue(*found, item.*(fields.member));
                   }()),
             ...);
        },
        T::JsonFields());
    return ok;
}

// Reads a record from text; none when the text is not a readable record. The caller's record stays
// untouched either way, so "keep the current record on failure" needs no extra care.
template <Record T>
std::optional<T> Read(std::string_view text) {
    Value value = Value::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    T item{};
    if (!FromValue(value, item)) return std::nullopt;
    return item;
}

}  // namespace torva::json
