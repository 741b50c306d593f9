// The peer parser: the JSON grammar that ships with the peer library, run as
// a sequence of padded JSON texts up to the end of the input, with its parse
// tree either of every rule or of the JSON values alone.
#include "peer_pegtl.h"

#include <tao/pegtl.hpp>
#include <tao/pegtl/contrib/json.hpp>
#include <tao/pegtl/contrib/parse_tree.hpp>

namespace qen_bench::peer {

namespace {

namespace pegtl = tao::pegtl;
namespace json = pegtl::json;

// The documents one after another, each padded with white space.
struct documents : pegtl::seq<pegtl::star<json::text>, pegtl::eof> {};

// The tree of values only: strings, keys and scalars keep their text; arrays,
// objects and members keep only their children.
template <typename Rule>
using value_selector = pegtl::parse_tree::selector<
    Rule,
    pegtl::parse_tree::store_content::on<json::string, json::key, json::number, json::true_, json::false_, json::null>,
    pegtl::parse_tree::remove_content::on<json::array, json::object, json::member>>;

std::size_t count_nodes(const pegtl::parse_tree::node& root) {
    std::size_t count = 1;
    for (const auto& child : root.children) count += count_nodes(*child);
    return count;
}

template <template <typename...> class Selector>
bool parse_with(const std::string& text, std::size_t* node_count) {
    pegtl::memory_input<> input(text.data(), text.size(), "documents");
    auto root = pegtl::parse_tree::parse<documents, Selector>(input);
    if (root != nullptr && node_count != nullptr) *node_count = count_nodes(*root);
    return root != nullptr;
}

}  // namespace

bool parse_every_rule(const std::string& text, std::size_t* node_count) {
    return parse_with<pegtl::parse_tree::internal::store_all>(text, node_count);
}

bool parse_values_only(const std::string& text, std::size_t* node_count) {
    return parse_with<value_selector>(text, node_count);
}

}  // namespace qen_bench::peer
