#pragma once

#include "SkinnedButton.h"

namespace zrv {

// The yellow call-to-action button of the account-type and offer pages.
class vinkButtonYellow : public SkinnedButton
{
    Q_OBJECT

public:
    explicit vinkButtonYellow(QWidget* parent = nullptr);
};

} // namespace zrv
