#pragma once

namespace zrv {
class SkinnedButton;
}

namespace zrv::setup {

class Page;

// Puts the button's left edge at page width - button width - margin (twips). The
// pages use a margin of 300; the language page 400.
void alignNextButton(const Page& page, SkinnedButton& button, int marginTwips = 300);

} // namespace zrv::setup
