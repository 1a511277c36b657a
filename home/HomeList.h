/*
 * Holds one record type's list for HomeListFeed, which drives the paging and calls these
 * overrides. readPage parses a reply into a pending page, and appendPage moves that page onto the
 * items. storedPage turns the page's first records into JSON for the cache, and appendFillers pads
 * the items. Because of the pending page, the feed can check a page's count before the shown items
 * change.
 */
#pragma once

#include "HomeListFeed.h"
#include "HomeRecords.h"

#include <QJsonArray>
#include <QList>

#include <algorithm>
#include <utility>

// A home poster list of one record type, fillers included, with its loading (HomeListFeed).
template <class Record>
class HomeList : public HomeListFeed
{
public:
    HomeList(YRORootVC* screen, Rules rules, QueryMaker maker)
        : HomeListFeed(screen, std::move(rules), std::move(maker))
    {
    }

    const QList<Record>& items() const { return m_items; }
    qsizetype count() const override { return m_items.size(); }
    // The record at index; an empty one out of range.
    Record item(qsizetype index) const { return m_items.value(index); }
    void fillCell(TuijianCollectionViewCell* cell, qsizetype index, const QString& placeholder) const override
    {
        if (!contains(index))
            return;
        const Record record = item(index);
        fillPosterCell(cell, HomeRecords::title(record), HomeRecords::posterUrl(record), placeholder);
    }

protected:
    void clearRecords() override { m_items.clear(); }
    // Replaces the pending page and returns its size; the shown items stay untouched until
    // appendPage.
    int readPage(const QJsonValue& reply, const QString& key, qsizetype most) override
    {
        m_page = HomeRecords::read<Record>(reply, key, most);
        return int(m_page.size());
    }
    // std::exchange leaves m_page empty, so a second appendPage adds nothing.
    void appendPage() override { m_items.append(std::exchange(m_page, {})); }
    QJsonArray storedPage(qsizetype most) const override
    {
        QJsonArray stored;
        // most is clamped to the page: asking for 20 from a 12-record page stores 12, and a
        // negative most stores none.
        for (const Record& record : m_page.first(std::clamp<qsizetype>(most, 0, m_page.size())))
            stored.append(HomeRecords::stored(record));
        return stored;
    }
    void appendFillers(int count) override
    {
        for (int i = 0; i < count; ++i)
            m_items.append(HomeRecords::filler<Record>());
    }

private:
    QList<Record> m_items;
    QList<Record> m_page; // the page read last, until it is appended
};
