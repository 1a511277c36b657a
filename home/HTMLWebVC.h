#pragma once

#include "PortalWebPageVC.h"

// The landscape portal page, opened on the live entrance's event link.
class HTMLWebVC : public PortalWebPageVC
{
    Q_OBJECT
public:
    explicit HTMLWebVC(QWidget* parent = nullptr);
    ~HTMLWebVC() override;
};
