#pragma once

namespace zrv::setup {

// The most the sign-up page's fields take, counted as QLineEdit counts (UTF-16 units).
// Unattended answers are held to them too, so a long value is refused rather than cut.
inline constexpr int AddressMaxLength = 50;  // Text1
inline constexpr int PasswordMaxLength = 35; // Text2

} // namespace zrv::setup
