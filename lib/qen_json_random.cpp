// The random JSON generator. The caller's json_random is the only source of
// randomness, so a fresh one makes the same documents in every run; each
// operation draws from its own minimal-standard engine seeded by that device.
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "qen/json.h"

namespace qen {

namespace {

// Most letters in a string and most members or elements in a container.
constexpr int max_string_length = 8;
constexpr int max_container_size = 8;

// Strings hold capital letters only, so no written document ever needs an escape.
constexpr int first_letter = 'A';
constexpr int last_letter = 'Z';

// The kinds random_value draws from, in the order of their draw values.
enum value_draw : int { draw_null, draw_boolean, draw_integer, draw_real, draw_string, draw_object, draw_array };

int uniform_int(std::minstd_rand0& engine, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(engine);
}

// Depths up to this one open a container at every container draw.
constexpr int full_branching_depth = 8;

// A container draw opens a level only while levels remain; a negative depth
// counts as none left, so generation ends whatever the caller passes.
//
// A container holds four values on average and two draws in seven are
// containers, so each container opens 8/7 more on average: left so at every
// level, the expected size of a document grows exponentially with its depth
// (depth 200 took gigabytes within a few documents). Where more than
// full_branching_depth levels remain, a container draw therefore opens one
// only on a second, even draw from the same engine, which halves the rate to
// 4/7: from the top down to depth 8 the expected count of containers per
// level shrinks geometrically (at most 7/3 of them in all), and the last 8
// levels multiply each by at most (8/7)^8, so the expected size is bounded
// at any depth. Documents of depth 8 or less (json_check's 8, json_sample's
// default 5) never make the second draw, and every engine is seeded from the
// caller's device in the same order as before, so their bytes are unchanged.
bool may_open_container(std::minstd_rand0& engine, int depth) {
    if (depth <= 0) return false;
    return depth <= full_branching_depth || uniform_int(engine, 0, 1) == 1;
}

}  // namespace

std::string random_string(json_random& random) {
    std::minstd_rand0 engine = random.engine();
    int length = uniform_int(engine, 0, max_string_length);
    std::string letters;
    for (int i = 0; i < length; ++i)
        letters.push_back(static_cast<char>(uniform_int(engine, first_letter, last_letter)));
    return letters;
}

json_value random_value(json_random& random, int depth) {
    std::minstd_rand0 engine = random.engine();
    switch (uniform_int(engine, draw_null, draw_array)) {
        case draw_boolean:
            return random_boolean(random);
        case draw_integer:
            return random_integer(random);
        case draw_real:
            return random_real(random);
        case draw_string:
            return random_string_value(random);
        case draw_object:
            return may_open_container(engine, depth) ? random_object(random, depth - 1) : json_value();
        case draw_array:
            return may_open_container(engine, depth) ? random_array(random, depth - 1) : json_value();
        default:
            return json_value();
    }
}

json_value random_boolean(json_random& random) {
    std::minstd_rand0 engine = random.engine();
    return json_value(uniform_int(engine, 0, 1) == 1);
}

json_value random_integer(json_random& random) {
    std::minstd_rand0 engine = random.engine();
    std::uniform_int_distribution<std::int32_t> whole_range(std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max());
    return json_value(whole_range(engine));
}

// From the smallest positive normal double up to (not including) the largest
// finite one: every real is positive and finite.
json_value random_real(json_random& random) {
    std::minstd_rand0 engine = random.engine();
    std::uniform_real_distribution<double> positive_range(std::numeric_limits<double>::min(),
                                                          std::numeric_limits<double>::max());
    return json_value(positive_range(engine));
}

json_value random_string_value(json_random& random) {
    return json_value(new std::string(random_string(random)));
}

// Each member's value is made before its key, which fixes the order in which
// the device is used.
json_value random_object(json_random& random, int depth) {
    std::minstd_rand0 engine = random.engine();
    int size = uniform_int(engine, 0, max_container_size);
    auto members = std::make_unique<json_object>();
    for (int i = 0; i < size; ++i) {
        json_value value = random_value(random, depth);
        std::string key = random_string(random);
        members->emplace_back(std::move(key), std::move(value));
    }
    return json_value(members.release());
}

json_value random_array(json_random& random, int depth) {
    std::minstd_rand0 engine = random.engine();
    int size = uniform_int(engine, 0, max_container_size);
    auto elements = std::make_unique<json_array>();
    for (int i = 0; i < size; ++i) elements->push_back(random_value(random, depth));
    return json_value(elements.release());
}

}  // namespace qen
