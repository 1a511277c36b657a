/*
 * Defaulted memberwise equality: equal when all six optional fields match.
 */
#include "LiveListModel.h"

bool LiveListModel::operator==(const LiveListModel& other) const = default;
