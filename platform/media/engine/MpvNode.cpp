/*
 * Converts between QVariant and libmpv's mpv_node in both directions. fill recurses through lists
 * and maps, keeping each child array, key array, node list and string in the MpvNode's own
 * members, so every pointer under m_root stays valid until the MpvNode is destroyed. toVariant
 * reads a node libmpv owns and copies everything out into Qt containers.
 */
#include "media/engine/MpvNode.h"

#include <QVariantList>
#include <QVariantMap>

MpvNode::MpvNode(const QVariant& value)
{
    fill(m_root, value);
}

MpvNode::~MpvNode() = default;

void MpvNode::fill(mpv_node& node, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        node.format = MPV_FORMAT_FLAG;
        node.u.flag = value.toBool() ? 1 : 0;
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        node.format = MPV_FORMAT_INT64;
        node.u.int64 = value.toLongLong();
        return;
    case QMetaType::Double:
        node.format = MPV_FORMAT_DOUBLE;
        node.u.double_ = value.toDouble();
        return;
    case QMetaType::QVariantList:
    // A QStringList converts through toList into a list of strings, so it becomes an array of
    // string nodes.
    case QMetaType::QStringList:
    case QMetaType::QVariantMap: {
        const bool isMap = value.typeId() == QMetaType::QVariantMap;
        const QVariantMap map = isMap ? value.toMap() : QVariantMap();
        const QVariantList list = isMap ? QVariantList() : value.toList();
        const qsizetype count = isMap ? map.size() : list.size();
        // At least one element is allocated even for an empty list or map, so values and keys are
        // never null while num stays 0.
        auto values = std::make_unique<mpv_node[]>(size_t(std::max<qsizetype>(count, 1)));
        auto lists = std::make_unique<mpv_node_list>();
        lists->num = int(count);
        lists->values = values.get();
        if (isMap) {
            auto keys = std::make_unique<char*[]>(size_t(std::max<qsizetype>(count, 1)));
            qsizetype i = 0;
            for (auto it = map.constBegin(); it != map.constEnd(); ++it, ++i) {
                m_strings.append(it.key().toUtf8());
                // Later appends may move the QByteArray objects but not the bytes they share, so
                // this pointer stays valid.
                keys[i] = m_strings.last().data();
                fill(values[i], it.value());
            }
            lists->keys = keys.get();
            m_keys.push_back(std::move(keys));
        } else {
            for (qsizetype i = 0; i < count; ++i)
                fill(values[i], list[i]);
        }
        node.format = isMap ? MPV_FORMAT_NODE_MAP : MPV_FORMAT_NODE_ARRAY;
        node.u.list = lists.get();
        m_nodes.push_back(std::move(values));
        m_lists.push_back(std::move(lists));
        return;
    }
    // Any other type, QString included, is stored as its string form; an invalid QVariant becomes
    // an empty string.
    default:
        m_strings.append(value.toString().toUtf8());
        node.format = MPV_FORMAT_STRING;
        node.u.string = m_strings.last().data();
        return;
    }
}

QVariant MpvNode::toVariant(const mpv_node& node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING:
        return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
        return bool(node.u.flag);
    case MPV_FORMAT_INT64:
        return qlonglong(node.u.int64);
    case MPV_FORMAT_DOUBLE:
        return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        if (node.u.list) {
            list.reserve(node.u.list->num);
            for (int i = 0; i < node.u.list->num; ++i)
                list.append(toVariant(node.u.list->values[i]));
        }
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        if (node.u.list) {
            for (int i = 0; i < node.u.list->num; ++i)
                map.insert(QString::fromUtf8(node.u.list->keys[i]), toVariant(node.u.list->values[i]));
        }
        return map;
    }
    // Formats with no case here, such as MPV_FORMAT_NONE, give an invalid QVariant.
    default:
        return {};
    }
}
