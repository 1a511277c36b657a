#pragma once

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <mpv/client.h>

#include <memory>
#include <vector>

// A libmpv node built from a QVariant (string, bool, integer, double, list, map; anything else
// becomes a string), holding the storage the node points into for as long as it lives; and the
// way back from a node libmpv gives.
class MpvNode
{
public:
    explicit MpvNode(const QVariant& value);
    MpvNode(const MpvNode&) = delete;
    MpvNode& operator=(const MpvNode&) = delete;
    ~MpvNode();

    mpv_node* node() { return &m_root; }

    static QVariant toVariant(const mpv_node& node);

private:
    void fill(mpv_node& node, const QVariant& value);

    mpv_node m_root{};
    // Everything the nodes point at: strings, node arrays, key arrays and node lists.
    QList<QByteArray> m_strings;
    std::vector<std::unique_ptr<mpv_node[]>> m_nodes;
    std::vector<std::unique_ptr<char*[]>> m_keys;
    std::vector<std::unique_ptr<mpv_node_list>> m_lists;
};
