/*
 * Defaulted memberwise equality: equal when all eight optional fields match.
 */
#include "LiveSouthChannelListModel.h"

bool LiveSouthChannelListModel::operator==(const LiveSouthChannelListModel& other) const = default;
