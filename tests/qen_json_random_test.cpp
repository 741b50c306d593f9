// Tests of the random JSON generator. Each test owns a fresh json_random and
// a replica MT19937 with the same seed, and checks every operation against a
// plain reference generator drawing from that replica.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "qen/json.h"
#include "test_support.h"

namespace qen {
namespace {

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

// The first output of an MT19937 with seed 5489, which every run starts from.
constexpr std::uint32_t first_default_output = 3499211612u;

TEST(JsonRandom, EnginesAreSeededByTheCallersMt19937) {
    json_random random;
    std::mt19937 replica(json_random::default_seed);
    EXPECT_EQ(random.engine(), std::minstd_rand0(first_default_output));
    EXPECT_EQ(replica(), first_default_output);
    for (int i = 0; i < 5; ++i) {
        std::minstd_rand0 expected(replica());
        std::minstd_rand0 engine = random.engine();
        EXPECT_EQ(engine, expected);
        EXPECT_EQ(engine(), expected());
    }
    json_random seeded(42);
    std::mt19937 seeded_replica(42);
    EXPECT_EQ(seeded.engine(), std::minstd_rand0(seeded_replica()));
}

TEST(JsonRandom, EveryOperationDrawsInTheDocumentedOrder) {
    json_random random;
    std::mt19937 replica(json_random::default_seed);
    reference_generator reference(replica);
    EXPECT_EQ(random_string(random), reference.string_text());
    EXPECT_EQ(describe(random_boolean(random)), reference.boolean());
    EXPECT_EQ(describe(random_integer(random)), reference.integer());
    EXPECT_EQ(describe(random_real(random)), reference.real());
    EXPECT_EQ(describe(random_string_value(random)), reference.string_value());
    for (int i = 0; i < 20; ++i) EXPECT_EQ(describe(random_value(random, 2)), reference.value(2));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(describe(random_object(random, 2)), reference.object(2));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(describe(random_array(random, 1)), reference.array(1));
}

// The next `count` objects of depth 3 that the source makes, as descriptions.
std::vector<std::string> documents_of(json_random& random, int count) {
    std::vector<std::string> documents;
    for (int i = 0; i < count; ++i) documents.push_back(describe(random_object(random, 3)));
    return documents;
}

// Each json_random is the whole state of its sequence: using one does not
// move another, in one thread or in two at once.
TEST(JsonRandom, SourcesAreIndependentOfEachOther) {
    json_random alone;
    const std::vector<std::string> expected = documents_of(alone, 40);

    json_random first;
    json_random second;
    std::vector<std::string> interleaved_first;
    std::vector<std::string> interleaved_second;
    for (int i = 0; i < 40; ++i) {
        interleaved_first.push_back(describe(random_object(first, 3)));
        interleaved_second.push_back(describe(random_object(second, 3)));
    }
    EXPECT_EQ(interleaved_first, expected);
    EXPECT_EQ(interleaved_second, expected);

    std::vector<std::string> threaded[2];
    std::vector<std::thread> threads;
    for (std::vector<std::string>& out : threaded) {
        threads.emplace_back([&out] {
            json_random own;
            out = documents_of(own, 40);
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(threaded[0], expected);
    EXPECT_EQ(threaded[1], expected);
}

TEST(JsonRandom, ScalarsStayInTheirRanges) {
    json_random random;
    bool seen[7] = {};
    bool empty_string_seen = false;
    for (int i = 0; i < 3000; ++i) {
        json_value value = random_value(random, 0);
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
    json_random random;
    bool empty_seen = false;
    bool full_seen = false;
    for (int i = 0; i < 400; ++i) {
        json_value object = random_object(random, 0);
        json_value array = random_array(random, 0);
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
    json_random random;
    for (int depth = 0; depth <= 3; ++depth) {
        int deepest = 0;
        for (int i = 0; i < 60; ++i) {
            json_value document = random_object(random, depth);
            EXPECT_LE(height(document), depth + 1);
            deepest = std::max(deepest, height(document));
        }
        EXPECT_EQ(deepest, depth + 1) << "depth " << depth << " is never used to the full";
    }
}

// Values and containers of the documents below, the documents counted.
std::size_t values_in(const json_value& value) {
    std::size_t count = 1;
    if (value.type() == json_type::object) {
        for (const auto& member : value.object()) count += values_in(member.second);
    } else if (value.type() == json_type::array) {
        for (const json_value& element : value.array()) count += values_in(element);
    }
    return count;
}

// Up to depth 8 every container draw opens a container, as it always did: the
// documents of json_check (depth 8) and json_sample (5) keep their bytes.
TEST(JsonRandom, DocumentsUpToDepthEightDrawAsTheyAlwaysDid) {
    json_random random;
    std::mt19937 replica(json_random::default_seed);
    reference_generator reference(replica);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(describe(random_object(random, 8)), reference.object(8)) << i;
    for (int i = 0; i < 30; ++i) EXPECT_EQ(describe(random_value(random, 5)), reference.value(5)) << i;
}

// Deeper documents stay small on average however deep they may go (left to
// branch as at the bottom, depth 200 took gigabytes within five documents),
// and still nest beyond depth 8 at times. The seed is fixed, so the figures
// are the same in every run.
TEST(JsonRandom, TheExpectedSizeIsBoundedAtAnyDepth) {
    for (const int depth : {20, 200, std::numeric_limits<int>::max()}) {
        json_random random;
        std::size_t values = 0;
        int deepest = 0;
        constexpr int documents = 400;
        for (int i = 0; i < documents; ++i) {
            const json_value document = random_object(random, depth);
            values += values_in(document);
            deepest = std::max(deepest, height(document));
        }
        EXPECT_LT(values / documents, 1000u) << "depth " << depth;
        EXPECT_GT(deepest, 9) << "depth " << depth;  // deeper than depth 8 allows
    }
}

TEST(JsonRandom, NegativeDepthOpensNoContainer) {
    json_random random;
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(height(random_value(random, -1)), 0);
        EXPECT_EQ(height(random_object(random, -7)), 1);
        EXPECT_EQ(height(random_array(random, INT32_MIN)), 1);
    }
}

}  // namespace
}  // namespace qen
