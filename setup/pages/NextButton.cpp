#include "pages/NextButton.h"

#include "pages/Page.h"
#include "SkinnedButton.h"
#include "Twips.h"

namespace zrv::setup {

void alignNextButton(const Page& page, SkinnedButton& button, int marginTwips)
{
    button.move(twipsToPixels(page.twipsWidth() - button.twipsWidth() - marginTwips), button.y());
}

} // namespace zrv::setup
