// The field list of a record: TORVA_FIELDS(Type, a, b, c) declares, inside the record, the names
// and member pointers of its fields in declaration order, for the JSON mechanism to walk.
#pragma once

#include <string_view>
#include <tuple>

namespace torva::json {

// Turns a list of field names into a static function that returns a tuple of descriptors, each
// pairing a field's name with its member pointer. TORVA_FIELDS hands the names to TORVA_FE, which
// counts them by argument position and picks the TORVA_FE_n macro of that number. That macro
// applies TORVA_FIELD_DESC to one name after another, separated by commas.
template <class C, class M>
struct FieldDesc {
    // Views the string literal that #name makes, so it stays valid for the whole program.
    std::string_view name;
    // The field's type is part of the descriptor's type, so descriptors of different fields can
    // differ in type and need a tuple, not an array.
    M C::*member;
};

// Spelled out for compilers without class template argument deduction for aggregates (clang < 17).
template <class C, class M>
FieldDesc(std::string_view, M C::*) -> FieldDesc<C, M>;

}  // namespace torva::json

// Up to 30 fields a record.
#define TORVA_FIELD_DESC(Type, name) \
    ::torva::json::FieldDesc {       \
#name, &Type::name           \
    }

// Ends the chain without a comma, as a trailing one would break the make_tuple call.
#define TORVA_FE_1(M, T, x) M(T, x)
// Handles one name and leaves the rest to the macro one lower. Each length needs its own macro
// because a macro does not expand again inside itself.
#define TORVA_FE_2(M, T, x, ...) M(T, x), TORVA_FE_1(M, T, __VA_ARGS__)
#define TORVA_FE_3(M, T, x, ...) M(T, x), TORVA_FE_2(M, T, __VA_ARGS__)
#define TORVA_FE_4(M, T, x, ...) M(T, x), TORVA_FE_3(M, T, __VA_ARGS__)
#define TORVA_FE_5(M, T, x, ...) M(T, x), TORVA_FE_4(M, T, __VA_ARGS__)
#define TORVA_FE_6(M, T, x, ...) M(T, x), TORVA_FE_5(M, T, __VA_ARGS__)
#define TORVA_FE_7(M, T, x, ...) M(T, x), TORVA_FE_6(M, T, __VA_ARGS__)
#define TORVA_FE_8(M, T, x, ...) M(T, x), TORVA_FE_7(M, T, __VA_ARGS__)
#define TORVA_FE_9(M, T, x, ...) M(T, x), TORVA_FE_8(M, T, __VA_ARGS__)
#define TORVA_FE_10(M, T, x, ...) M(T, x), TORVA_FE_9(M, T, __VA_ARGS__)
#define TORVA_FE_11(M, T, x, ...) M(T, x), TORVA_FE_10(M, T, __VA_ARGS__)
#define TORVA_FE_12(M, T, x, ...) M(T, x), TORVA_FE_11(M, T, __VA_ARGS__)
#define TORVA_FE_13(M, T, x, ...) M(T, x), TORVA_FE_12(M, T, __VA_ARGS__)
#define TORVA_FE_14(M, T, x, ...) M(T, x), TORVA_FE_13(M, T, __VA_ARGS__)
#define TORVA_FE_15(M, T, x, ...) M(T, x), TORVA_FE_14(M, T, __VA_ARGS__)
#define TORVA_FE_16(M, T, x, ...) M(T, x), TORVA_FE_15(M, T, __VA_ARGS__)
#define TORVA_FE_17(M, T, x, ...) M(T, x), TORVA_FE_16(M, T, __VA_ARGS__)
#define TORVA_FE_18(M, T, x, ...) M(T, x), TORVA_FE_17(M, T, __VA_ARGS__)
#define TORVA_FE_19(M, T, x, ...) M(T, x), TORVA_FE_18(M, T, __VA_ARGS__)
#define TORVA_FE_20(M, T, x, ...) M(T, x), TORVA_FE_19(M, T, __VA_ARGS__)
#define TORVA_FE_21(M, T, x, ...) M(T, x), TORVA_FE_20(M, T, __VA_ARGS__)
#define TORVA_FE_22(M, T, x, ...) M(T, x), TORVA_FE_21(M, T, __VA_ARGS__)
#define TORVA_FE_23(M, T, x, ...) M(T, x), TORVA_FE_22(M, T, __VA_ARGS__)
#define TORVA_FE_24(M, T, x, ...) M(T, x), TORVA_FE_23(M, T, __VA_ARGS__)
#define TORVA_FE_25(M, T, x, ...) M(T, x), TORVA_FE_24(M, T, __VA_ARGS__)
#define TORVA_FE_26(M, T, x, ...) M(T, x), TORVA_FE_25(M, T, __VA_ARGS__)
#define TORVA_FE_27(M, T, x, ...) M(T, x), TORVA_FE_26(M, T, __VA_ARGS__)
#define TORVA_FE_28(M, T, x, ...) M(T, x), TORVA_FE_27(M, T, __VA_ARGS__)
#define TORVA_FE_29(M, T, x, ...) M(T, x), TORVA_FE_28(M, T, __VA_ARGS__)
#define TORVA_FE_30(M, T, x, ...) M(T, x), TORVA_FE_29(M, T, __VA_ARGS__)
// Yields its 31st argument. With the fields a, b, c these take _1 to _3, TORVA_FE_30 down to
// TORVA_FE_4 take _4 to _30, and NAME is TORVA_FE_3.
#define TORVA_FE_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, \
                      _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, NAME, ...) \
    NAME
// The names must run downwards without a gap, or the count picks the wrong macro. A higher limit
// needs a new TORVA_FE_n, one more parameter in TORVA_FE_PICK and one more name at the front here.
#define TORVA_FE(M, T, ...)                                                                     \
    TORVA_FE_PICK(__VA_ARGS__, TORVA_FE_30, TORVA_FE_29, TORVA_FE_28, TORVA_FE_27, TORVA_FE_26, \
                  TORVA_FE_25, TORVA_FE_24, TORVA_FE_23, TORVA_FE_22, TORVA_FE_21, TORVA_FE_20, \
                  TORVA_FE_19, TORVA_FE_18, TORVA_FE_17, TORVA_FE_16, TORVA_FE_15, TORVA_FE_14, \
                  TORVA_FE_13, TORVA_FE_12, TORVA_FE_11, TORVA_FE_10, TORVA_FE_9, TORVA_FE_8,   \
                  TORVA_FE_7, TORVA_FE_6, TORVA_FE_5, TORVA_FE_4, TORVA_FE_3, TORVA_FE_2,       \
                  TORVA_FE_1)                                                                   \
    (M, T, __VA_ARGS__)

// Needs at least one field. It expands inside the record, so private fields can be listed too, and
// being static it can be called without a record at hand.
#define TORVA_FIELDS(Type, ...)                                                \
    static constexpr auto JsonFields() {                                       \
        return std::make_tuple(TORVA_FE(TORVA_FIELD_DESC, Type, __VA_ARGS__)); \
    }
