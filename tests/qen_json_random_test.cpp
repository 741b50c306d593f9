// Tests of the random JSON generator. The process-wide device cannot be reset,
// so the tests find its position in a replica MT19937 and check every
// operation against a plain reference generator drawing from that replica.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "qen/json.h"
#include "test_support.h"

namespace qen {
namespace {

// How far into the device's output sequence the replica looks for its
// position: far more draws than all the tests of one run make together.
constexpr long max_device_position = 1L << 26;

// An MT19937 with the default seed standing at the same position as the
// process-wide device. The seeds of three fresh engines locate it: three
// 32-bit outputs in a row do not recur by chance within the search.
std::mt19937 device_replica() {
    const std::minstd_rand0 probes[] = {random_engine(), random_engine(), random_engine()};
    std::mt19937 replica;
    std::uint32_t last[3] = {0, 0, 0};
    for (long position = 0; position < max_device_position; ++position) {
        last[0] = last[1];
        last[1] = last[2];
        last[2] = static_cast<std::uint32_t>(replica());
        if (position >= 2 && std::minstd_rand0(last[0]) == probes[0] && std::minstd_rand0(last[1]) == probes[1] &&
            std::minstd_rand0(last[2]) == probes[2]) {
            return replica;
        }
    }
    ADD_FAILURE() << "the engines' seeds are not outputs of an MT19937 with seed 5489";
    return replica;
}

// A compact description of a value: kind letter and payload, containers in brackets.
std::string describe(const json_value& value) {
    char number[64];
    switch (value.type()) {
        case json_type::null:
            return "n";
        case json_type::boolean:
            return value.boolean() ? "T" : "F";
        case json_type::integer:
            return "i" + std::to_string(value.integer());
        case json_type::real:
            std::snprintf(number, sizeof number, "r%a", value.real());
            return number;
        case json_type::string:
            return "s'" + value.string() + "'";
        case json_type::object: {
            std::string text = "{";
            for (const auto& [key, member] : value.object()) text += key + "=" + describe(member) + ";";
            return text + "}";
        }
        case json_type::array: {
            std::string text = "[";
            for (const json_value& element : value.array()) text += describe(element) + ";";
            return text + "]";
        }
    }
    return "?";
}

// The generator as documented, written plainly and producing descriptions:
// one fresh engine per operation, values before keys, containers only while
// depth remains.
class reference_generator {
public:
    explicit reference_generator(std::mt19937& device) : device_(device) {}

    std::string string_text() {
        std::minstd_rand0 engine = next_engine();
        int length = draw(engine, 0, 8);
        std::string letters;
        for (int i = 0; i < length; ++i) letters.push_back(static_cast<char>(draw(engine, 'A', 'Z')));
        return letters;
    }
    std::string boolean() {
        std::minstd_rand0 engine = next_engine();
        return draw(engine, 0, 1) == 1 ? "T" : "F";
    }
    std::string integer() {
        std::minstd_rand0 engine = next_engine();
        return "i" + std::to_string(std::uniform_int_distribution<std::int32_t>(INT32_MIN, INT32_MAX)(engine));
    }
    std::string real() {
        std::minstd_rand0 engine = next_engine();
        char number[64];
        std::snprintf(number, sizeof number, "r%a", std::uniform_real_distribution<double>(DBL_MIN, DBL_MAX)(engine));
        return number;
    }
    std::string string_value() { return "s'" + string_text() + "'"; }
    std::string value(int depth) {
        std::minstd_rand0 engine = next_engine();
        switch (draw(engine, 0, 6)) {
            case 1:
                return boolean();
            case 2:
                return integer();
            case 3:
                return real();
            case 4:
                return string_value();
            case 5:
                return depth > 0 ? object(depth - 1) : "n";
            case 6:
                return depth > 0 ? array(depth - 1) : "n";
            default:
                return "n";
        }
    }
    std::string object(int depth) {
        std::minstd_rand0 engine = next_engine();
        int size = draw(engine, 0, 8);
        std::string text = "{";
        for (int i = 0; i < size; ++i) {
            std::string member = value(depth);
            text += string_text() + "=" + member + ";";
        }
        return text + "}";
    }
    std::string array(int depth) {
        std::minstd_rand0 engine = next_engine();
        int size = draw(engine, 0, 8);
        std::string text = "[";
        for (int i = 0; i < size; ++i) text += value(depth) + ";";
        return text + "]";
    }

private:
    std::minstd_rand0 next_engine() { return std::minstd_rand0(device_()); }
    static int draw(std::minstd_rand0& engine, int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(engine);
    }

    std::mt19937& device_;
};

// Levels of containers, the value itself included: 0 for a scalar.
int height(const json_value& value) {
    int below = 0;
    if (value.type() == json_type::object) {
        for (const auto& member : value.object()) below = std::max(below, height(member.second));
    } else if (value.type() == json_type::array) {
        for (const json_value& element : value.array()) below = std::max(below, height(element));
    } else {
        return 0;
    }
    return below + 1;
}

TEST(JsonRandom, EnginesAreSeededByOneDefaultMt19937) {
    std::mt19937 replica = device_replica();
    for (int i = 0; i < 5; ++i) {
        std::minstd_rand0 expected(replica());
        std::minstd_rand0 engine = random_engine();
        EXPECT_EQ(engine, expected);
        EXPECT_EQ(engine(), expected());
    }
}

TEST(JsonRandom, EveryOperationDrawsInTheDocumentedOrder) {
    std::mt19937 replica = device_replica();
    reference_generator reference(replica);
    EXPECT_EQ(random_string(), reference.string_text());
    EXPECT_EQ(describe(random_boolean()), reference.boolean());
    EXPECT_EQ(describe(random_integer()), reference.integer());
    EXPECT_EQ(describe(random_real()), reference.real());
    EXPECT_EQ(describe(random_string_value()), reference.string_value());
    for (int i = 0; i < 20; ++i) EXPECT_EQ(describe(random_value(2)), reference.value(2));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(describe(random_object(2)), reference.object(2));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(describe(random_array(1)), reference.array(1));
}

TEST(JsonRandom, ScalarsStayInTheirRanges) {
    bool seen[7] = {};
    bool empty_string_seen = false;
    for (int i = 0; i < 3000; ++i) {
        json_value value = random_value(0);
        seen[static_cast<int>(value.type())] = true;
        if (value.type() == json_type::real) {
            EXPECT_TRUE(std::isfinite(value.real()));
            EXPECT_GE(value.real(), DBL_MIN);
        }
        if (value.type() == json_type::string) {
            const std::string& text = value.string();
            EXPECT_LE(text.size(), 8u);
            EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) << text;
            empty_string_seen = empty_string_seen || text.empty();
        }
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3] && seen[4]);
    EXPECT_FALSE(seen[5] || seen[6]) << "depth 0 must turn container draws into null";
    EXPECT_TRUE(empty_string_seen);
}

TEST(JsonRandom, ContainersHoldZeroToEightEntries) {
    bool empty_seen = false;
    bool full_seen = false;
    for (int i = 0; i < 400; ++i) {
        json_value object = random_object(0);
        json_value array = random_array(0);
        for (std::size_t size : {object.object().size(), array.array().size()}) {
            EXPECT_LE(size, 8u);
            empty_seen = empty_seen || size == 0;
            full_seen = full_seen || size == 8;
        }
    }
    EXPECT_TRUE(empty_seen);
    EXPECT_TRUE(full_seen);
}

TEST(JsonRandom, ContainersNestNoDeeperThanTheDepth) {
    for (int depth = 0; depth <= 3; ++depth) {
        int deepest = 0;
        for (int i = 0; i < 60; ++i) {
            json_value document = random_object(depth);
            EXPECT_LE(height(document), depth + 1);
            deepest = std::max(deepest, height(document));
        }
        EXPECT_EQ(deepest, depth + 1) << "depth " << depth << " is never used to the full";
    }
}

TEST(JsonRandom, NegativeDepthOpensNoContainer) {
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(height(random_value(-1)), 0);
        EXPECT_EQ(height(random_object(-7)), 1);
        EXPECT_EQ(height(random_array(INT32_MIN)), 1);
    }
}

}  // namespace
}  // namespace qen
