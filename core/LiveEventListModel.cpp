/*
 * Defaulted memberwise equality: equal when all six optional fields match.
 */
#include "LiveEventListModel.h"

bool LiveEventListModel::operator==(const LiveEventListModel& other) const = default;
