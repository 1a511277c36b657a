/*
 * Empty defaults, so a delegate need implement only didReloadData.
 */
#include "SBPageFlowViewDelegate.h"

SBPageFlowViewDelegate::~SBPageFlowViewDelegate() = default;

void SBPageFlowViewDelegate::didScrollToPage(qint64, SBPageFlowView*) {}

void SBPageFlowViewDelegate::didSelectItemAtIndex(qint64, SBPageFlowView*) {}
