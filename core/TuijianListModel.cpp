/*
 * Holds the defaulted equality of the list record.
 */
#include "TuijianListModel.h"

// Compares the five optional fields in turn; two absent fields count as equal.
bool TuijianListModel::operator==(const TuijianListModel& other) const = default;
