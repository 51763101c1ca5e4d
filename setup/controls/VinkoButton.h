#pragma once

#include "SkinnedButton.h"

namespace zrv {

// The ordinary button of the wizard's pages (Next, Back, Cancel...): a light face.
class VinkoButton : public SkinnedButton
{
    Q_OBJECT

public:
    explicit VinkoButton(QWidget* parent = nullptr);
};

} // namespace zrv
