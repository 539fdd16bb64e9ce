// The tree view: keyed nodes under roots, checks, expansion and the selected node.
#include "platform/ui/tree_view.h"

#include <algorithm>

#include "platform/ui/form.h"
#include "platform/ui/item_actions.h"

namespace tds::ui {

namespace {

// Keeps a tree of nodes in which nodes_ owns each node and the root list, child lists, parent
// links and selection are plain pointers into it. Adding a node links it among its siblings and
// then stores it in nodes_, so tree order and order of addition are separate. Removal has to clear
// those pointers before the node is destroyed. The user actions check that a node belongs to this
// view, then update its state and raise events.
vb::VbError keyNotUnique() {
    return vb::VbError(kKeyNotUnique, "Key is not unique in collection");
}
vb::VbError elementNotFound() {
    return vb::VbError(kElementNotFound, "Element not found");
}

// A root has no parent to hold its siblings, so the view's root list stands in.
const std::vector<Node*>& siblingsOf(const Node* node, const std::vector<Node*>& roots) {
    return node->Parent() ? node->Parent()->children() : roots;
}

}  // namespace

Node* Node::Next() const {
    const auto& siblings = siblingsOf(this, owner_->roots_);
    auto it = std::find(siblings.begin(), siblings.end(), this);
    // The first test must come first, since stepping past the end iterator is undefined.
    return it == siblings.end() || it + 1 == siblings.end() ? nullptr : *(it + 1);
}

Node* Node::Previous() const {
    const auto& siblings = siblingsOf(this, owner_->roots_);
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() || it == siblings.begin() ? nullptr : *(it - 1);
}

Node* Node::Root() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return const_cast<Node*>(n);
}

std::string Node::FullPath() const {
    std::string path = text_;
    // Builds the path from the leaf upwards: for c under b under a, it goes "c", "b\c", "a\b\c".
    for (const Node* n = parent_; n; n = n->parent_) path = n->text_ + "\\" + path;
    return path;
}

bool Node::Selected() const {
    return owner_ && owner_->selected_ == this;
}

void Node::Selected(bool v) {
    if (v) {
        owner_->selected_ = this;
    } else if (owner_->selected_ == this) {
        owner_->selected_ = nullptr;
    }
}

TreeView::TreeView(Form* form, std::string name, int index)
    : Control(form, std::move(name), index) {
    BackColor(vbWindowBackground);
    ForeColor(vbWindowText);
}

Node* TreeView::findKey(const std::string& key) {
    // An empty key never matches, which lets many nodes go without a key.
    if (key.empty()) return nullptr;
    for (auto& n : nodes_) {
        if (n->key_ == key) return n.get();
    }
    return nullptr;
}

Node& TreeView::node(const std::string& key) {
    Node* found = findKey(key);
    if (!found) throw elementNotFound();
    return *found;
}

Node& TreeView::add(const std::string& relativeKey, int relationship, std::string key,
                    std::string text) {
    Node* relative = nullptr;
    if (!relativeKey.empty()) {
        relative = findKey(relativeKey);
        if (!relative) throw elementNotFound();
    }
    return add(relative, relationship, std::move(key), std::move(text));
}

Node& TreeView::add(Node* relative, int relationship, std::string key, std::string text) {
    // All checks come before the node is created, so a refused add leaves the tree unchanged.
    if (relative && relative->owner_ != this) throw elementNotFound();
    if (relationship < tvwFirst || relationship > tvwChild) {
        throw vb::VbError(vb::kInvalidProcedureCall, "Invalid procedure call or argument");
    }
    if (findKey(key)) throw keyNotUnique();
    auto owned = std::make_unique<Node>();
    Node* node = owned.get();
    node->owner_ = this;
    node->key_ = std::move(key);
    node->text_ = std::move(text);

    // Where it goes: under the relative (child) or beside it.
    Node* parent = nullptr;
    // Without a relative the node becomes a root, placed last unless tvwFirst is asked for.
    std::vector<Node*>* siblings = &roots_;
    std::size_t position = roots_.size();
    if (relative) {
        if (relationship == tvwChild) {
            parent = relative;
            siblings = &relative->children_;
            position = siblings->size();
        } else {
            parent = relative->parent_;
            siblings = parent ? &parent->children_ : &roots_;
            auto at = static_cast<std::size_t>(
                std::find(siblings->begin(), siblings->end(), relative) - siblings->begin());
            // With siblings A, B, C and B as the relative, `at` is 1: tvwNext inserts at 2,
            // between B and C, and tvwPrevious at 1, before B.
            switch (relationship) {
                case tvwFirst:
                    position = 0;
                    break;
                case tvwLast:
                    position = siblings->size();
                    break;
                case tvwNext:
                    position = at + 1;
                    break;
                default:
                    position = at;
                    break;  // tvwPrevious
            }
        }
    } else if (relationship == tvwFirst) {
        position = 0;
    }
    node->parent_ = parent;
    siblings->insert(siblings->begin() + static_cast<std::ptrdiff_t>(position), node);
    // The vector holds pointers, so its growth does not move the nodes and references returned
    // earlier stay valid.
    nodes_.push_back(std::move(owned));
    return *node;
}

std::vector<Node*> TreeView::nodes() const {
    std::vector<Node*> all;
    all.reserve(nodes_.size());
    for (const auto& n : nodes_) all.push_back(n.get());
    return all;
}

void TreeView::removeSubtree(Node* node) {
    // Walks a copy, because each recursive call erases the child from node->children_.
    for (Node* child : std::vector<Node*>(node->children_)) removeSubtree(child);
    if (selected_ == node) selected_ = nullptr;
    auto& siblings = node->parent_ ? node->parent_->children_ : roots_;
    // Unlinked before the erase below, which destroys the node and with it the parent link used
    // here.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
    nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(),
                                [node](const std::unique_ptr<Node>& n) { return n.get() == node; }),
                 nodes_.end());
}

void TreeView::remove(const std::string& key) {
    removeSubtree(&node(key));
}

void TreeView::clear() {
    // The plain pointers go before their owner; no event is raised.
    selected_ = nullptr;
    roots_.clear();
    nodes_.clear();
}

void TreeView::SelectedItem(Node* node) {
    if (node) requireOwn(*node);
    selected_ = node;
}

Node& TreeView::requireOwn(Node& node) {
    // Compares the owner only, so the node must still exist when it is passed in.
    if (node.owner_ != this) throw ScriptError("the node is not a node of tree view " + Name());
    return node;
}

using Actions = detail::ItemActions<TreeView, Node>;

void TreeView::userSelect(Node& node) {
    Actions::select(*this, node, "click a node of", onNodeClick);
}

void TreeView::userMoveTo(Node& node) {
    requireOwn(node);
    userAction("move the highlight in", [this, &node] {
        if (!parentForm()->moveFocus(this)) return;
        // Set before the event, so a handler that reads SelectedItem gets the new node.
        selected_ = &node;
        raise(onNodeClick, node);
    });
}

void TreeView::userDblClick(Node& node) {
    Actions::dblClick(*this, node, "double-click a node of");
}

void TreeView::userCheck(Node& node, bool checked) {
    Actions::check(*this, node, checked, "tick a node of", "tree view", onNodeCheck);
}

void TreeView::userExpand(Node& node, bool expanded) {
    requireOwn(node);
    userAction("expand a node of", [this, &node, expanded] {
        // A node already in the requested state raises neither Expand nor Collapse.
        if (node.expanded_ == expanded) return;
        node.expanded_ = expanded;
        raise(expanded ? onExpand : onCollapse, node);
    });
}

void TreeView::saveDesign() {
    Control::saveDesign();
    // Copies the view's settings only; nodes are not part of the design.
    designed_ = properties_;
}

void TreeView::restoreDesign() {
    Control::restoreDesign();
    properties_ = designed_;
    // Nodes added since are dropped, so the restored view starts empty.
    clear();
}

}  // namespace tds::ui
