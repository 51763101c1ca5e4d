/*
 * Places skinned buttons along a page's bottom-right row: alignNextButton fixes the rightmost
 * button and returns its left edge, and alignBeforeNext steps leftward from that edge.
 */
#include "pages/NextButton.h"

#include "SkinnedButton.h"
#include "Twips.h"
#include "pages/Page.h"

namespace zrv::setup {

int alignNextButton(const Page& page, SkinnedButton& button, int marginTwips)
{
    // For example, a 6000-twip page, a 1200-twip button and a 300 margin give a left edge of 4500
    // twips.
    const int left = page.twipsWidth() - button.twipsWidth() - marginTwips;
    button.move(twipsToPixels(left), button.y());
    return left;
}

void alignBeforeNext(SkinnedButton& button, int nextLeftTwips, int gapTwips)
{
    button.move(twipsToPixels(nextLeftTwips - gapTwips - button.twipsWidth()), button.y());
}

} // namespace zrv::setup
