/*
 * Memberwise equality: each field must match, and an absent field equals only an absent one.
 */
#include "TVListModel.h"

bool TVListModel::operator==(const TVListModel& other) const = default;
