#pragma once
// The depth-first order of a tree kept as a vector of nodes, each with the
// indexes of its children (`std::vector<int> children`), and a list of top
// nodes: every node before its children, children in their order. Walks
// with a stack of its own, so no depth of tree can exhaust the call stack.
#include <utility>
#include <vector>

namespace corvane {

template <class Node>
void depth_first_order(const std::vector<int>& top, const std::vector<Node>& nodes, std::vector<int>& out)
{
    out.reserve(out.size() + nodes.size());
    std::vector<std::pair<const std::vector<int>*, size_t>> stack;
    stack.emplace_back(&top, 0);
    while (!stack.empty()) {
        auto& [list, at] = stack.back();
        if (at >= list->size()) {
            stack.pop_back();
            continue;
        }
        const int n = (*list)[at++];
        out.push_back(n);
        if (!nodes[size_t(n)].children.empty())
            stack.emplace_back(&nodes[size_t(n)].children, 0);
    }
}

}  // namespace corvane
