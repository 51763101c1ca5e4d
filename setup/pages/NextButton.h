#pragma once

namespace zrv {
class SkinnedButton;
}

namespace zrv::setup {

class Page;

// Puts the button at the right end of the page's row: its left edge at page width -
// button width - margin (twips); 300 on the check, offer and registration pages, 400 on
// the language page and the pages that set up the account. Returns that edge (twips),
// for a button that stands before it.
int alignNextButton(const Page& page, SkinnedButton& button, int marginTwips = 300);

// Puts the button before the one whose left edge is nextLeftTwips, gapTwips apart.
void alignBeforeNext(SkinnedButton& button, int nextLeftTwips, int gapTwips);

} // namespace zrv::setup
