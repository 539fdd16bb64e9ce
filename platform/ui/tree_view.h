#pragma once
// A tree view of keyed nodes. Keys are unique in the whole tree: adding a key
// that is already used fails with error 35602 "Key is not unique in collection".
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace tds::ui {

// Where a new node goes relative to the node named (VB's Relationship).
enum TreeRelationship : int {
    tvwFirst = 0,
    tvwLast = 1,
    tvwNext = 2,
    tvwPrevious = 3,
    tvwChild = 4
};

class TreeView;
namespace detail {
template <class View, class Item>
struct ItemActions;
}  // namespace detail

class Node {
  public:
    const std::string& Key() const { return key_; }
    const std::string& Text() const { return text_; }
    void Text(std::string v) { text_ = std::move(v); }
    Node* Parent() const { return parent_; }
    const std::vector<Node*>& children() const { return children_; }
    int Children() const { return static_cast<int>(children_.size()); }
    Node* Child() const { return children_.empty() ? nullptr : children_.front(); }
    Node* Next() const;      // the next sibling, nullptr at the end
    Node* Previous() const;  // the previous sibling
    Node* Root() const;
    // The keys or texts of the ancestors and the node, joined by "\" (VB FullPath uses texts).
    std::string FullPath() const;
    bool Expanded() const { return expanded_; }
    void Expanded(bool v) { expanded_ = v; }
    bool Checked() const { return checked_; }
    void Checked(bool v) { checked_ = v; }  // in code: no NodeCheck
    bool Selected() const;
    void Selected(bool v);
    const std::string& Tag() const { return tag_; }
    void Tag(std::string v) { tag_ = std::move(v); }
    long ForeColor() const { return foreColor_; }
    void ForeColor(long v) { foreColor_ = v; }
    bool Bold() const { return bold_; }
    void Bold(bool v) { bold_ = v; }
    const std::string& Image() const { return image_; }
    void Image(std::string v) { image_ = std::move(v); }

  private:
    friend class TreeView;
    friend struct detail::ItemActions<TreeView, Node>;
    TreeView* owner_ = nullptr;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    std::string key_;
    std::string text_;
    bool expanded_ = false;
    bool checked_ = false;
    std::string tag_;
    long foreColor_ = vbWindowText;
    bool bold_ = false;
    std::string image_;
};

class TreeView : public Control {
  public:
    TreeView(Form* form, std::string name, int index = -1);
    std::string typeName() const override { return "TreeView"; }

    // VB Nodes.Add(Relative, Relationship, Key, Text): without a relative the
    // node is a new root. Error 35601 when the relative key is unknown, 35602
    // when `key` is already used (an empty key is never a duplicate).
    Node& add(const std::string& relativeKey, int relationship, std::string key, std::string text);
    Node& add(Node* relative, int relationship, std::string key, std::string text);
    Node& addRoot(std::string key, std::string text) {
        return add(nullptr, tvwLast, std::move(key), std::move(text));
    }
    int count() const { return static_cast<int>(nodes_.size()); }
    Node& node(const std::string& key);  // error 35601 when unknown
    Node* findKey(const std::string& key);
    // All nodes in the order they were added (VB Nodes(1..Count)).
    std::vector<Node*> nodes() const;
    std::vector<Node*> roots() const { return roots_; }
    // Removes a node and everything under it.
    void remove(const std::string& key);
    void clear();

    Node* SelectedItem() const { return selected_; }
    void SelectedItem(Node* node);
    bool Checkboxes() const { return properties_.checkboxes; }
    void Checkboxes(bool v) { properties_.checkboxes = v; }
    int LineStyle() const { return properties_.lineStyle; }
    void LineStyle(int v) { properties_.lineStyle = v; }
    bool HideSelection() const { return properties_.hideSelection; }
    void HideSelection(bool v) { properties_.hideSelection = v; }

    std::function<void(Node& node)> onNodeClick;
    std::function<void(Node& node)> onNodeCheck;  // a person's tick only
    std::function<void(Node& node)> onExpand;
    std::function<void(Node& node)> onCollapse;

    // A person clicks a node (it becomes selected; NodeClick, then Click).
    void userSelect(Node& node);
    // A person's arrow key brings the highlight onto a node: it becomes
    // selected and NodeClick fires, as a click's would, without Click.
    void userMoveTo(Node& node);
    void userDblClick(Node& node);
    void userCheck(Node& node, bool checked);
    void userExpand(Node& node, bool expanded);

    void saveDesign() override;
    void restoreDesign() override;

  private:
    struct Data {
        bool checkboxes = false;
        int lineStyle = 0;
        bool hideSelection = true;
    };
    Node& requireOwn(Node& node);
    void removeSubtree(Node* node);
    friend class Node;
    friend struct detail::ItemActions<TreeView, Node>;
    Data properties_, designed_;
    std::vector<std::unique_ptr<Node>> nodes_;
    std::vector<Node*> roots_;
    Node* selected_ = nullptr;
};

}  // namespace tds::ui
