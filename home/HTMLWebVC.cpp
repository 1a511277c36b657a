/*
 * A PortalWebPageVC whose only addition is the object name "HTMLWebVC".
 */
#include "HTMLWebVC.h"

HTMLWebVC::HTMLWebVC(QWidget* parent)
    : PortalWebPageVC(parent)
{
    setObjectName("HTMLWebVC");
}

HTMLWebVC::~HTMLWebVC() = default;
