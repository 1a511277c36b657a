/*
 * Defaulted equality over all seven optional fields, compared one by one.
 */
#include "TVPlayUrlModel.h"

bool TVPlayUrlModel::operator==(const TVPlayUrlModel& other) const = default;
