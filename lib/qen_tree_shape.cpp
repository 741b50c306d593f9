// Shaping a parsed tree. In the token shape a solid definition entered from
// a definition that is not solid (or from the root) becomes one leaf of its
// name holding its whole span; the compact shape also leaves out the leaves
// of literals and puts in place of a node with a single child that child.
#include "qen_tree_shape.h"

#include "qen_tree_access.h"
#include "qen_tree_walk.h"

namespace qen::detail {

namespace {

class shaper {
public:
    shaper(const packed_tree& full, tree_shape shape, const std::vector<bool>& solid, std::string_view text)
        : full_(full),
          compact_(shape == tree_shape::compact),
          solid_(solid),
          text_(text),
          shaped_(make_packed_tree(full.names())) {
        shaped_->set_text(text);
    }

    packed_tree_reference run() {
        const node_ref root = tree_access::at(&full_, 0, full_.record(0).after());
        walk_tree(
            root, [&](const node_ref& current) { return enter(current, current == root); },
            [&](const node_ref& current, bool entered) { leave(current, entered); });
        shaped_->freeze();
        return std::move(shaped_);
    }

private:
    struct open_node {
        std::uint64_t at;  // its record in the shaped tree
        bool written;      // false for a node replaced by its only child
        bool solid;
    };

    std::uint32_t number_of(const node_ref& item) const { return full_.record(tree_access::index(item)).name; }
    bool is_solid(std::uint32_t name) const { return name < solid_.size() && solid_[name]; }
    bool is_literal_leaf(const node_ref& item) const {
        if (!item.is_leaf()) return false;
        const std::uint32_t name = number_of(item);
        return name == character_leaf || name == string_leaf;
    }
    bool dropped(const node_ref& item) const { return compact_ && is_literal_leaf(item); }

    // Whether exactly one child stays in the shaped tree.
    bool has_one_kept_child(const node_ref& item) const {
        int kept = 0;
        for (const node_ref child : item.children())
            if (!dropped(child) && ++kept > 1) return false;
        return kept == 1;
    }

    walk_step enter(const node_ref& current, bool is_root) {
        const std::uint32_t name = number_of(current);
        if (current.is_leaf()) {
            if (!dropped(current))
                shaped_->add_leaf(name, current.byte(), static_cast<std::uint32_t>(current.begin()),
                                  static_cast<std::uint32_t>(current.end() - current.begin()));
            return walk_step::pass;
        }
        const bool parent_solid = !open_.empty() && open_.back().solid;
        if (!is_root && is_solid(name) && !parent_solid && current.end() > current.begin()) {
            shaped_->add_leaf(name, text_[current.begin()], static_cast<std::uint32_t>(current.begin()),
                              static_cast<std::uint32_t>(current.end() - current.begin()));
            return walk_step::pass;
        }
        if (!is_root && compact_ && has_one_kept_child(current)) {
            open_.push_back({0, false, is_solid(name)});
            return walk_step::descend;
        }
        const std::uint64_t at = shaped_->open_definition(name, static_cast<std::uint32_t>(current.begin()));
        if (!current.has_children()) {
            shaped_->close_definition(at, static_cast<std::uint32_t>(current.begin()),
                                      static_cast<std::uint32_t>(current.end()));
            return walk_step::pass;
        }
        open_.push_back({at, true, is_solid(name)});
        return walk_step::descend;
    }

    void leave(const node_ref& current, bool entered) {
        if (!entered) return;
        const open_node closing = open_.back();
        open_.pop_back();
        if (closing.written)
            shaped_->close_definition(closing.at, static_cast<std::uint32_t>(current.begin()),
                                      static_cast<std::uint32_t>(current.end()));
    }

    const packed_tree& full_;
    bool compact_;
    const std::vector<bool>& solid_;
    std::string_view text_;
    packed_tree_reference shaped_;
    std::vector<open_node> open_;
};

}  // namespace

packed_tree_reference shape_tree(const packed_tree& full, tree_shape shape, const std::vector<bool>& solid,
                                 std::string_view text) {
    return shaper(full, shape, solid, text).run();
}

}  // namespace qen::detail
