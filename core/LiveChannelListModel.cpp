/*
 * Defaulted memberwise equality over every field, channelIdJson's QJsonValue included.
 */
#include "LiveChannelListModel.h"

bool LiveChannelListModel::operator==(const LiveChannelListModel& other) const = default;
