/*
 * Defaulted memberwise equality: equal when all seven optional fields match.
 */
#include "MovieListModel.h"

bool MovieListModel::operator==(const MovieListModel& other) const = default;
