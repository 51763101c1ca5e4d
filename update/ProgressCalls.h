#pragma once

#include "com/ComPtr.h"

namespace zrv {

// The caller's progress bar, reached by name: init(steps), NextStep, Reset. A missing
// bar fails the call with an object error.
class ProgressCalls
{
public:
    explicit ProgressCalls(ComPtr<IDispatch> bar) : m_bar(std::move(bar)) {}

    void init(int steps) const;
    void NextStep() const;
    void Reset() const;

private:
    void call(const char* name, const QVariantList& args = {}) const;

    ComPtr<IDispatch> m_bar;
};

} // namespace zrv
