/*
 * Defaulted memberwise equality: equal when all seven optional fields match.
 */
#include "LiveIfoListModel.h"

bool LiveIfoListModel::operator==(const LiveIfoListModel& other) const = default;
