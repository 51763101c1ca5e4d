#pragma once

#include <QLatin1String>
#include <QObject>
#include <QWidget>
#include <gtest/gtest.h>

namespace zrv::test {

// The control of that name below parent (a page, a control), as a test finds what a
// person sees; the test fails when there is none of that name and class.
template <class Control = QWidget> Control* control(const QObject& parent, const char* name)
{
    auto* found = parent.findChild<Control*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace zrv::test
