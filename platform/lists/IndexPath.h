#pragma once

#include <QHashFunctions>
#include <QMetaType>

#include <compare>
#include <cstddef>
#include <functional>

// The place of one item in a sectioned list: a section and an item (or row) within it.
// A default-made path is invalid (-1, -1).
struct IndexPath
{
    int section = -1;
    int item = -1;

    constexpr IndexPath() = default;
    constexpr IndexPath(int itemOrRow, int inSection) : section(inSection), item(itemOrRow) {}

    // The same place named the way table views name it.
    static constexpr IndexPath forRow(int row, int inSection) { return IndexPath(row, inSection); }
    static constexpr IndexPath forItem(int item, int inSection) { return IndexPath(item, inSection); }

    constexpr int row() const { return item; }
    constexpr bool isValid() const { return section >= 0 && item >= 0; }

    // Ordered by section, then item.
    constexpr auto operator<=>(const IndexPath&) const = default;
};

inline size_t qHash(const IndexPath& path, size_t seed = 0) noexcept
{
    return qHashMulti(seed, path.section, path.item);
}

template <>
struct std::hash<IndexPath>
{
    size_t operator()(const IndexPath& path) const noexcept { return qHash(path); }
};

Q_DECLARE_METATYPE(IndexPath)
