#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// One live channel; channelType is "south" or "zhujiang", the live source that serves it.
// A list record: every field an optional text, absent until set; copied by value.
struct LiveChannelListModel
{
    std::optional<QString> channelId;
    std::optional<QString> channelImageLink;
    std::optional<QString> channelName;
    std::optional<QString> channelPosterLink;
    std::optional<QString> channelType;
    // The id as the reply held it (a text or a number; undefined when it had none): the id goes
    // back to the portal in this type.
    QJsonValue channelIdJson = QJsonValue(QJsonValue::Undefined);

    bool operator==(const LiveChannelListModel& other) const;
};
