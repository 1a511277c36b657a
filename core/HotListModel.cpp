/*
 * Defaulted equality compares all four fields, two absent values counting as equal.
 */
#include "HotListModel.h"

bool HotListModel::operator==(const HotListModel& other) const = default;
