// JSON test data: a move-only value model, its writer in one fixed layout,
// and a reproducible random generator of bounded depth.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "qen/export.h"

namespace qen {

enum class json_type : std::uint32_t {
    null = 0,
    boolean = 1,
    integer = 2,
    real = 3,
    string = 4,
    object = 5,
    array = 6
};

class json_value;
using json_member = std::pair<std::string, json_value>;
using json_object = std::vector<json_member>;  // members in the order appended; keys may repeat
using json_array = std::vector<json_value>;

// A value owns exactly the payload its tag names. Move-only: a moved-from
// value is null and owns nothing.
class QEN_API json_value {
public:
    json_value() = default;
    explicit json_value(bool value);
    explicit json_value(std::int32_t value);
    explicit json_value(double value);
    explicit json_value(std::string* value);  // takes ownership
    explicit json_value(json_object* value);  // takes ownership
    explicit json_value(json_array* value);   // takes ownership
    json_value(json_value&& other) noexcept;
    json_value& operator=(json_value&& other) noexcept;
    json_value(const json_value&) = delete;
    json_value& operator=(const json_value&) = delete;
    ~json_value() { release(); }

    void release();  // frees the payload; the value becomes null

    json_type type() const { return type_; }
    bool boolean() const { return payload_.boolean != 0; }
    std::int32_t integer() const { return payload_.integer; }
    double real() const { return payload_.real; }
    const std::string& string() const { return *payload_.string; }
    const json_object& object() const { return *payload_.object; }
    const json_array& array() const { return *payload_.array; }
    json_object& object() { return *payload_.object; }
    json_array& array() { return *payload_.array; }

private:
    json_type type_ = json_type::null;
    union payload {
        std::uint8_t boolean;
        std::int32_t integer;
        double real;
        std::string* string;
        json_object* object;
        json_array* array;
    } payload_{};
};

// Writes the value in the fixed layout: 4-space steps, containers' opening
// brackets written by their parent, no line end after the last bracket.
// Strings and keys are written with JSON escapes where a byte needs one.
QEN_API void write_json(const json_value& value, bool open_bracket, int indent, std::FILE* stream);

// The generator's source of randomness: an MT19937 that starts from a fixed
// seed (5489, its standard default), so the same calls on a fresh json_random
// make the same documents in every run. Every operation but
// random_string_value draws from a fresh minimal-standard engine seeded by the
// next output of this device.
//
// The caller owns the json_random and passes it to every operation, which
// advances it; the library keeps no random state of its own. A json_random is
// not synchronized: two threads must not use one at the same time without a
// lock of their own. Threads that each hold their own json_random need none.
class json_random {
public:
    static constexpr std::uint32_t default_seed = 5489;
    explicit json_random(std::uint32_t seed = default_seed) : device_(seed) {}
    std::minstd_rand0 engine() { return std::minstd_rand0(device_()); }  // seeded by the next device output

private:
    std::mt19937 device_;
};

QEN_API std::string random_string(json_random& random);  // 0 to 8 letters 'A'..'Z'
// Any kind; containers only while depth > 0, and where more than 8 levels
// remain only on a second, even draw, so that the expected size of a
// document stays bounded at any depth.
QEN_API json_value random_value(json_random& random, int depth);
QEN_API json_value random_boolean(json_random& random);
QEN_API json_value random_integer(json_random& random);
QEN_API json_value random_real(json_random& random);
QEN_API json_value random_string_value(json_random& random);
QEN_API json_value random_object(json_random& random, int depth);  // 0 to 8 members, value made before key
QEN_API json_value random_array(json_random& random, int depth);   // 0 to 8 elements

}  // namespace qen
