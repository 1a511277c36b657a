/*
 * Defines the data source interface's empty virtual destructor, out of line.
 */
#include "SBPageFlowViewDataSource.h"

SBPageFlowViewDataSource::~SBPageFlowViewDataSource() = default;
